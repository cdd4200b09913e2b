// The desktop's font: the windows take it and grow to fit it, so that no word is cut off, and at
// the usual size the main window shows its whole status hint.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <functional>

#include "base/IniFile.h"
#include "support/AppFont.h"
#include "support/EveryWindow.h"
#include "support/MainFixture.h"
#include "ui/alarms/AlarmListWindow.h"
#include "ui/alarms/AlarmsDialog.h"
#include "ui/chart/ChartSettingsDialog.h"
#include "ui/chart/ChartWindow.h"
#include "ui/common/StatusText.h"
#include "ui/dialogs/MonitorDialog.h"
#include "ui/dialogs/RadioListDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/meter/MeterPanel.h"
#include "ui/meter/MeterWindow.h"
#include "ui/meter/ReadoutLabel.h"
#include "ui/reports/OpNotesWindow.h"
#include "ui/reports/SnapshotWindow.h"

namespace {
QString Shown(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Where a control's words would be cut off: wider or taller than the room it has for them.
QString Clipped(QWidget *w) {
    const QFontMetrics fm(w->font());
    int needW = 0;
    int room = w->width();
    if (auto *l = qobject_cast<QLabel *>(w)) {
        if (l->text().isEmpty() || l->wordWrap()) return {};
        needW =
            fm.horizontalAdvance(l->textFormat() == Qt::PlainText ? l->text() : Shown(l->text()));
        room = l->contentsRect().width();
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        if (b->text().isEmpty()) return {};
        needW = fm.horizontalAdvance(Shown(b->text()));
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
            needW += b->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, b);
    } else {
        return {};
    }
    if (needW <= room && fm.height() <= w->height()) return {};
    return QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
        .arg(needW)
        .arg(fm.height())
        .arg(room)
        .arg(w->height());
}

}  // namespace

// Under a 16-point desktop font every window takes that font, and every caption, button and
// box has room for its words.
TEST(Fonts, ALargeDesktopFontCutsNoWordOff) {
    QFont large = QApplication::font();
    large.setPointSize(16);
    const ScopedAppFont desktop(large);
    MainFixture f;
    f.Start();
    TMain &m = *f.main;
    for (const ProgramWindow &w : EveryWindow) {
        SCOPED_TRACE(w.name);
        QWidget *window = w.show(m);
        ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }));
        QCoreApplication::sendPostedEvents();  // the layouts of a window just opened
        EXPECT_EQ(window->font().pointSize(), 16);
        int checked = 0;
        for (QWidget *c : window->findChildren<QWidget *>()) {
            if (c->window() != window || !c->isVisibleTo(window)) continue;
            if (c->parentWidget() && qobject_cast<QStatusBar *>(c->parentWidget())) continue;
            const QString clipped = Clipped(c);
            EXPECT_TRUE(clipped.isEmpty()) << clipped.toStdString();
            ++checked;
        }
        EXPECT_GT(checked, 0);
        // Every control with words lies inside the window.
        for (QWidget *c : window->findChildren<QWidget *>()) {
            const bool words = qobject_cast<QLabel *>(c) || qobject_cast<QAbstractButton *>(c);
            if (words && c->window() == window && c->isVisibleTo(window) &&
                c->parentWidget() == window) {
                EXPECT_TRUE(window->rect().contains(c->geometry()))
                    << c->metaObject()->className() << " " << c->objectName().toStdString();
            }
        }
    }
    // The readout follows the desktop's size from its own setting (20 points at the usual 9).
    EXPECT_NEAR(m.LevelLbl->font().pointSizeF(), m.Config->FontSize * 16.0 / 9.0, 0.01);
}

// At the desktop's usual font the main window opens wide enough for its first hint.
TEST(Fonts, TheMainWindowShowsItsWholeStatusHint) {
    MainFixture f;
    f.Start();
    StatusLine hint;
    hint.kind = StatusLine::Kind::ChooseMeter;
    const QString text = StatusText(hint);
    ASSERT_EQ(text, "Connected. Choose a meter with Source, Name and Number.");
    f.main->statusBar()->showMessage(text);
    QStatusBar *bar = f.main->statusBar();
    // The bar's message starts 6 pixels in and ends at the size grip.
    const int grip = 16;
    EXPECT_GE(bar->width(), 6 + bar->fontMetrics().horizontalAdvance(text) + grip);
    EXPECT_GE(bar->height(), bar->fontMetrics().height());
}

// A width saved by an earlier version (the design's 326 pixels) does not cut the hint off.
TEST(Fonts, ASavedNarrowWidthGrowsToShowTheHint) {
    MainFixture f;
    {
        IniFile ini(f.settingsPath);
        ini.Hold();
        ini.WriteInteger("Main", "Left", 0);
        ini.WriteInteger("Main", "Top", 0);
        ini.WriteInteger("Main", "Width", 326);
        ini.WriteInteger("Main", "Height", 337);
        ini.WriteBool("Main", "Maximized", false);
        ASSERT_TRUE(ini.Release());
    }
    f.Start();
    StatusLine hint;
    hint.kind = StatusLine::Kind::ChooseMeter;
    QStatusBar *bar = f.main->statusBar();
    EXPECT_GE(bar->width(), 6 + bar->fontMetrics().horizontalAdvance(StatusText(hint)) + 16);
    EXPECT_EQ(f.main->height(), 337);  // only as wide as needed; the saved height stands
}
