/*
 * Tests FormState against a real IniFile in a temporary directory. One FormState saves a widget's
 * placement under a section, and a second one built on the same file and section restores it onto
 * another widget. The last constructor argument decides whether the saved size is applied or the
 * widget keeps its own. Restore reports false when the section holds nothing, and it brings a
 * placement that lies off every screen, or is larger than the primary screen's available area,
 * back inside. CentredWithin is checked on its own with chosen rectangles.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include "base/IniFile.h"
#include "ui/common/FormState.h"

TEST(FormState, SavesAndRestoresPlacement) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("dorvmeter.ini"));
    QWidget a;
    a.setGeometry(120, 80, 300, 200);
    FormState sa(ini, "Chart", &a, true);
    // Nothing has been saved under "Chart" yet, so Restore has nothing to apply.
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
    // With false, only the position is applied and the saved 300x200 is ignored.
    FormState sc(ini, "Chart", &c, false);
    ASSERT_TRUE(sc.Restore());
    EXPECT_EQ(c.size(), QSize(40, 30));
}

TEST(FormState, ACornerOffEveryScreenMovesToTheOrigin) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("dorvmeter.ini"));
    // Only Left and Top are written, yet Restore still succeeds and moves the corner to 0,0.
    ini.WriteInteger("Setup", "Left", 100000);
    ini.WriteInteger("Setup", "Top", -100000);
    QWidget w;
    FormState s(ini, "Setup", &w, false);
    ASSERT_TRUE(s.Restore());
    EXPECT_EQ(w.pos(), QPoint(0, 0));
}

TEST(FormState, CentredWithinKeepsTheWindowOnTheScreen) {
    const QRect area(0, 0, 1280, 720);
    struct Case {
        QRect owner;
        QSize size;
        QPoint expected;
    } cases[] = {
        {{400, 200, 326, 360}, {200, 100}, {462, 329}},   // room all round: centred
        {{0, 10, 326, 360}, {424, 170}, {0, 104}},        // owner at the left edge
        {{1000, 600, 326, 360}, {424, 170}, {856, 550}},  // owner past the bottom-right
        {{-300, -200, 326, 360}, {424, 170}, {0, 0}},     // owner partly off the screen
        {{100, 100, 326, 360}, {2000, 900}, {0, 0}},      // larger than the screen
    };
    // The expected corner is the owner's centre pixel less half the size, pushed back inside the
    // area. In the first case the centre is 562,379, the midpoint of 400..725 and 200..559, so
    // 562-100, 379-50 gives 462,329. In the third case 950,694 is pulled back to 1280-424,
    // 720-170.
    for (const Case &c : cases)
        EXPECT_EQ(CentredWithin(c.owner, c.size, area), c.expected) << c.owner.x();
    // Without a screen to keep to, plainly centred.
    EXPECT_EQ(CentredWithin({0, 10, 326, 360}, {424, 170}, QRect()), QPoint(-50, 104));
}

TEST(FormState, ASavedPlacementNeverOutgrowsOrLeavesTheScreen) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("dorvmeter.ini"));
    // The limits come from the machine's primary screen, so the cases are built relative to it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        int left, top, width, height;
    } cases[] = {
        {0, 0, 2147483647, 2147483647},                     // a hand-edited size
        {area.right() - 50, area.bottom() - 50, 400, 300},  // mostly off the bottom-right
        {-2147483647 - 1, 10, 300, 200},                    // a corner on no screen
    };
    // The values include the int extremes, so Restore must clip them without going out of range.
    for (const auto &c : cases) {
        ini.WriteInteger("Main", "Left", c.left);
        ini.WriteInteger("Main", "Top", c.top);
        ini.WriteInteger("Main", "Width", c.width);
        ini.WriteInteger("Main", "Height", c.height);
        QWidget w;
        FormState s(ini, "Main", &w, true);
        ASSERT_TRUE(s.Restore());
        EXPECT_LE(w.width(), area.width()) << c.width;
        EXPECT_LE(w.height(), area.height()) << c.height;
        EXPECT_TRUE(area.contains(QRect(w.pos(), w.size()))) << c.left << "," << c.top;
    }
}
