/*
 * Checks that a window's placement, saved in the settings store under a section name, is put back
 * on another widget. The position is always restored, the size only when the last constructor
 * argument is true, and a stored corner that lies off every screen is moved to the origin.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include "app/FormState.h"
#include "app/IniFile.h"

TEST(FormState, SavesAndRestoresPlacement) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("dorvmeter.ini"));
    QWidget a;
    a.setGeometry(120, 80, 300, 200);
    FormState sa(ini, "Chart", &a, true);
    // Nothing is stored under Chart yet, so Restore reports false.
    EXPECT_FALSE(sa.Restore());
    sa.Save();

    QWidget b;
    b.resize(10, 10);
    FormState sb(ini, "Chart", &b, true);
    ASSERT_TRUE(sb.Restore());
    EXPECT_EQ(b.pos(), a.pos());
    EXPECT_EQ(b.size(), QSize(300, 200));

    // A fixed-size window keeps its own size.
    QWidget c;
    c.resize(40, 30);
    // With false here, the saved 300 by 200 size is not applied.
    FormState sc(ini, "Chart", &c, false);
    ASSERT_TRUE(sc.Restore());
    EXPECT_EQ(c.size(), QSize(40, 30));
}

TEST(FormState, ACornerOffEveryScreenMovesToTheOrigin) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("dorvmeter.ini"));
    // Left 100000 and Top -100000 put the corner beyond any screen.
    ini.WriteInteger("Setup", "Left", 100000);
    ini.WriteInteger("Setup", "Top", -100000);
    QWidget w;
    FormState s(ini, "Setup", &w, false);
    ASSERT_TRUE(s.Restore());
    EXPECT_EQ(w.pos(), QPoint(0, 0));
}
