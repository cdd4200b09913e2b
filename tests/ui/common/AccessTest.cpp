// Every operator can use it: what screen readers get, what the keyboard reaches, and colours that
// can be read in the light and the dark scheme.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include "support/Contrast.h"
#include "support/MainFixture.h"
#include "ui/chart/ChartPlot.h"
#include "ui/chart/ChartSettingsDialog.h"
#include "ui/chart/ChartWindow.h"
#include "ui/common/ColorScheme.h"
#include "ui/common/RangeSpinBox.h"
#include "ui/dialogs/RadioListDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/meter/LevelMeter.h"
#include "ui/meter/MeterPanel.h"
#include "ui/meter/MeterWindow.h"
#include "ui/reports/OpNotesWindow.h"
#include "ui/reports/SnapshotWindow.h"

namespace {
QAccessibleInterface *Accessible(QObject *o) {
    return QAccessible::queryAccessibleInterface(o);
}

// The labels of a control, as screen readers find them (on Linux a list's name is its current
// item; its caption comes as its label).
QStringList LabelledBy(QObject *control) {
    QStringList out;
    for (const auto &r : Accessible(control)->relations(QAccessible::Label))
        out << r.first->text(QAccessible::Name);
    return out;
}

}  // namespace

TEST(Access, EveryControlTellsScreenReadersWhatItIs) {
    MeterShown f;
    TMain &m = *f.main;
    m.Chart1Click();
    struct Expect {
        QObject *object;
        QAccessible::Role role;
        QString name;
    };
    const Expect table[] = {
        {&m, QAccessible::Window, m.windowTitle()},
        {m.SourceCombo, QAccessible::ComboBox, "TX"},
        {m.NameCombo, QAccessible::ComboBox, "FWDPWR"},
        {m.NumberCombo, QAccessible::ComboBox, "1"},
        // Toggles: screen readers say whether they are down.
        {m.DeltaBtn, QAccessible::CheckBox, "Delta"},
        {m.MinBtn, QAccessible::CheckBox, "Min"},
        {m.MaxBtn, QAccessible::CheckBox, "Max"},
        {m.LevelMeterGauge, QAccessible::ProgressBar, "RF Power Forward gauge"},
        {m.SnapShot, QAccessible::Window, "Dorv Meter Snapshot"},
        {m.OpNotes, QAccessible::Window, m.OpNotes->windowTitle()},
        {m.SetupDlg, QAccessible::Dialog, "Dorv Meter Settings"},
        {m.SetupDlg->ColoursCombo, QAccessible::ComboBox, "System"},
        {m.Discover, QAccessible::Dialog, "Available Radios"},
        {m.Discover->RadioListBox, QAccessible::List, "Available radios"},
        {m.Plot.get(), QAccessible::Window, m.Plot->windowTitle()},
        {m.Plot->XYplot, QAccessible::Chart, "RF Power Forward chart"},
        {m.Plot->PlotDlg->RamEdit, QAccessible::SpinBox, "Buffer MB"},
        {m.Plot->PlotDlg->TraceClrEdit, QAccessible::Button, "Trace Color"},
    };
    for (const Expect &e : table) {
        QAccessibleInterface *a = Accessible(e.object);
        ASSERT_NE(a, nullptr) << e.name.toStdString();
        EXPECT_EQ(a->role(), e.role) << e.name.toStdString();
        EXPECT_EQ(a->text(QAccessible::Name), e.name) << e.object->metaObject()->className();
    }
    // The lists are labelled by their captions.
    EXPECT_EQ(LabelledBy(m.SourceCombo), QStringList{"Source"});
    EXPECT_EQ(LabelledBy(m.NameCombo), QStringList{"Name"});
    EXPECT_EQ(LabelledBy(m.NumberCombo), QStringList{"Number"});
    EXPECT_EQ(LabelledBy(m.SetupDlg->ColoursCombo), QStringList{"Colours:"});
    // The gauge is a value with its range; its description is the readout with units.
    QAccessibleValueInterface *value = Accessible(m.LevelMeterGauge)->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 40.0);
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 53.0);
    EXPECT_TRUE(WaitUntil([&] {
        return Accessible(m.LevelMeterGauge)->text(QAccessible::Description) == "40.0 dBm 10.0 W";
    }));
}

TEST(Access, AChangingReadingIsAnnouncedAtMostOnceASecond) {
    MeterShown f;
    TMain &m = *f.main;
    ASSERT_TRUE(WaitUntil([&] { return m.Panel->AnnouncedReading() == "40.0 dBm 10.0 W"; }));
    // A burst of readings: the screen reader keeps the last announced text until its turn.
    QElapsedTimer clock;
    clock.start();
    QStringList heard{m.Panel->AnnouncedReading()};
    for (int i = 1; i <= 30; ++i) {
        f.Reading(19, (41 + i % 5) * 128);
        if (heard.last() != m.Panel->AnnouncedReading()) heard << m.Panel->AnnouncedReading();
    }
    EXPECT_EQ(heard.size(), 1);  // all within the same second
    // The newest reading is announced when its turn comes.
    ASSERT_TRUE(WaitUntil([&] { return m.Panel->AnnouncedReading() != heard.last(); }, 2000));
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(m.Panel->AnnouncedReading(), QString(m.LevelLbl->text()).simplified());
}

TEST(Access, EveryCommandOfTheMainWindowIsReachedFromTheKeyboard) {
    MeterShown f;
    TMain &m = *f.main;
    m.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &m; }));
    // Each entry of the menu bar has an access key of its own.
    QSet<QChar> keys;
    for (QAction *a : m.menuBar()->actions()) {
        const QString text = a->text();
        const qsizetype amp = text.indexOf('&');
        ASSERT_GE(amp, 0) << text.toStdString();
        keys.insert(text.at(amp + 1).toLower());
    }
    EXPECT_EQ(keys.size(), m.menuBar()->actions().size());
    // The buttons take the focus and answer their access keys.
    for (QToolButton *b : {m.DeltaBtn, m.MinBtn, m.MaxBtn}) {
        EXPECT_NE(b->focusPolicy() & Qt::TabFocus, 0) << b->text().toStdString();
        EXPECT_FALSE(b->shortcut().isEmpty()) << b->text().toStdString();
    }
    QTest::keyClick(&m, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([&] { return m.MaxBtn->isChecked(); }, 1000));  // a short press
    EXPECT_TRUE(m.View.Reading.MaxDown);
    // Tab walks the lists, the buttons and the gauge.
    m.SourceCombo->setFocus();
    QList<QWidget *> walked{QApplication::focusWidget()};
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << QApplication::focusWidget();
    }
    const QList<QWidget *> order{m.SourceCombo, m.NameCombo, m.NumberCombo,    m.DeltaBtn,
                                 m.MinBtn,      m.MaxBtn,    m.LevelMeterGauge};
    EXPECT_EQ(walked, order);
    // The Menu key and Shift+F10 open the response menu at the focus.
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        ASSERT_TRUE(WaitUntil([&] { return m.MainPop->isVisible(); }, 1000));
        m.MainPop->close();
    }
    // Ctrl+N opens a meter window.
    QTest::keyClick(&m, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(m.MeterWindows.size(), 1);
}

TEST(Access, TheChartsMenuOpensFromTheKeyboard) {
    MeterShown f;
    TPlot &plot = *f.main->Plot;
    f.main->Chart1Click();
    ASSERT_TRUE(WaitUntil([&] { return plot.isVisible(); }));
    plot.activateWindow();  // as when the user works in it
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &plot; }));
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
        QTest::keyClick(plot.XYplot, key.key(), key.keyboardModifiers());
        ASSERT_TRUE(WaitUntil([&] { return plot.image->isVisible(); }, 1000));
        plot.image->close();
    }
}

TEST(Access, TheReportWindowsCloseWithEsc) {
    MeterShown f;
    f.main->Snapshot1Click();
    f.main->OpNotes1Click();
    for (QWidget *w :
         {static_cast<QWidget *>(f.main->SnapShot), static_cast<QWidget *>(f.main->OpNotes)}) {
        ASSERT_TRUE(w->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
    }
}

TEST(Access, TheSettingsDialogStartsAtOk) {
    MeterShown f;
    f.main->Setup1Click();
    ASSERT_TRUE(WaitUntil([&] { return f.main->SetupDlg->isVisible(); }));
    EXPECT_EQ(f.main->SetupDlg->focusWidget(), f.main->SetupDlg->OKBtn);
}

TEST(Access, TheWindowNeverGetsTooSmallForItsControls) {
    MeterShown f;
    TMain &m = *f.main;
    // The client area below the menu bar is the design's, or wider for the status hint.
    EXPECT_GE(m.width(), 326);
    EXPECT_EQ(m.height() - m.menuBar()->height(), 319);
    m.resize(200, 150);
    QCoreApplication::processEvents();
    EXPECT_GE(m.width(), 326);
    for (QWidget *c : std::initializer_list<QWidget *>{m.SourceCombo, m.NameCombo, m.NumberCombo,
                                                       m.DeltaBtn, m.MinBtn, m.MaxBtn})
        EXPECT_TRUE(m.Panel->rect().contains(c->geometry())) << c->objectName().toStdString();
    EXPECT_GE(m.LevelMeterGauge->height(), 60);
}

TEST(Access, TextAndNeedleStandOutInBothSchemes) {
    for (const int choice : {1, 2}) {
        SCOPED_TRACE(choice == 1 ? "light" : "dark");
        MeterShown f;
        TMain &m = *f.main;
        m.Config.Set(SettingKey::Colours, choice);
        const ColorScheme &s = m.Panel->Colours();
        EXPECT_EQ(s.dark, choice == 2);
        // The scheme itself: every text and the needle on their backgrounds.
        const std::pair<QColor, QColor> pairs[] = {{s.readoutText, s.readoutBackground},
                                                   {s.staleText, s.readoutBackground},
                                                   {s.gaugeInk, s.gaugeFace},
                                                   {s.needle, s.gaugeFace},
                                                   {s.captionText, s.gaugeRim},
                                                   {s.chartText, s.chartBackground},
                                                   {s.scrollOn, s.statusBackground},
                                                   {s.scrollOff, s.statusBackground},
                                                   // a meter in alarm: digits, needle, caption
                                                   // and the status bar's words
                                                   {s.alarm, s.readoutBackground},
                                                   {s.alarm, s.gaugeFace},
                                                   {s.alarm, s.gaugeRim},
                                                   {s.alarm, s.statusBackground}};
        for (const auto &p : pairs)
            EXPECT_GE(ContrastRatio(p.first, p.second), 4.5)
                << p.first.name().toStdString() << " on " << p.second.name().toStdString();
        // Lines and marks: the chart's axes and grid, the gauge's focus frame.
        const std::pair<QColor, QColor> graphics[] = {{s.chartAxis, s.chartBackground},
                                                      {s.chartGrid, s.chartBackground},
                                                      {s.focusMark, s.gaugeFace}};
        for (const auto &p : graphics)
            EXPECT_GE(ContrastRatio(p.first, p.second), 3.0)
                << p.first.name().toStdString() << " on " << p.second.name().toStdString();
        // And as drawn: the readout and the needle on the rendered window.
        const QImage img = m.Panel->grab().toImage();
        const QRect readout = m.LevelLbl->geometry().translated(m.Panel1->pos());
        EXPECT_GE(DrawnContrast(img, readout), 4.5);
        EXPECT_EQ(QColor(Colours(img, readout).first()), s.readoutBackground);
        const QRect gauge = m.LevelMeterGauge->geometry();
        EXPECT_GE(DrawnContrast(img, gauge.adjusted(12, 12, -12, -40)), 4.5);
        // The chart: its labels on its background, and the auto-scroll state on the status bar.
        m.Chart1Click();
        ASSERT_TRUE(WaitUntil([&] { return m.Plot->isVisible(); }));
        const QImage chart = m.Plot->grab().toImage();
        EXPECT_EQ(QColor(Colours(chart, m.Plot->XYplot->geometry()).first()), s.chartBackground);
        EXPECT_GE(DrawnContrast(chart, m.Plot->XYplot->geometry()), 4.5);
        const QRect scroll = m.Plot->ScrollPane->geometry().translated(m.Plot->StatusBar->pos());
        EXPECT_GE(DrawnContrast(chart, scroll.adjusted(2, 2, -2, -2)), 4.5);
        // A trace colour of the user's that does not read on the background is drawn in a
        // shade that does; one that reads is drawn as chosen.
        const QColor faint = choice == 1 ? QColor(250, 250, 120) : QColor(40, 40, 60);
        EXPECT_GE(ContrastRatio(ReadableShade(faint, s.chartBackground), s.chartBackground), 3.0);
        EXPECT_EQ(ReadableShade(Qt::red, Qt::white), QColor(Qt::red));
    }
}

// Every item of every menu of the main window has an access key of its own in its menu, and the
// report windows' text boxes say what they hold.
TEST(Access, EveryMenuItemHasAnAccessKeyAndTheReportsTheirNames) {
    MainFixture f;
    f.Start();
    for (QAction *entry : f.main->menuBar()->actions()) {
        QMenu *menu = entry->menu();
        if (!menu) continue;       // an entry that acts at once (its key is checked above)
        emit menu->aboutToShow();  // menus filled as they open
        QSet<QChar> keys;
        int items = 0;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            ++items;
            const QString text = a->text();
            const qsizetype amp = text.indexOf('&');
            ASSERT_GE(amp, 0) << menu->title().toStdString() << ": " << text.toStdString();
            ASSERT_LT(amp + 1, text.size()) << text.toStdString();
            keys.insert(text.at(amp + 1).toLower());
        }
        EXPECT_EQ(keys.size(), items) << menu->title().toStdString() << ": a key used twice";
    }
    // A window's title is shown as it is: an '&' in it is no access key.
    f.main->setWindowTitle(QStringLiteral("R&D - Dorv Meter"));
    emit f.main->WindowMenu->aboutToShow();
    EXPECT_EQ(f.main->WindowMenu->actions().value(0)->text(), "&0 R&&D - Dorv Meter");
    f.main->OpNotes1Click();
    ASSERT_NE(f.main->OpNotes, nullptr);
    EXPECT_FALSE(f.main->OpNotes->OpNotesEdit->accessibleName().isEmpty());
}

// The number boxes take a few digits beyond their limits so that such a value can be typed;
// screen readers are told the limits, and can still read and edit the text and step the value.
TEST(Access, NumberBoxesTellTheirLimitsNotTheirTypingRange) {
    MeterShown f;
    TMain &m = *f.main;
    m.Chart1Click();
    QList<RangeSpinBox *> boxes = m.SetupDlg->findChildren<RangeSpinBox *>();
    boxes << m.Plot->PlotDlg->RamEdit;
    ASSERT_GE(boxes.size(), 5);
    for (RangeSpinBox *box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        QAccessibleInterface *a = Accessible(box);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::SpinBox);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty());
        QAccessibleValueInterface *value = a->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->minimumValue().toInt(), box->Lowest());
        EXPECT_EQ(value->maximumValue().toInt(), box->Highest());
        EXPECT_NE(value->maximumValue().toInt(), RangeSpinBox::TypedLimit);
        EXPECT_EQ(value->currentValue().toInt(), box->value());
        ASSERT_NE(a->textInterface(), nullptr);
        EXPECT_EQ(a->textInterface()->text(0, a->textInterface()->characterCount()), box->text());
        EXPECT_NE(a->editableTextInterface(), nullptr);
    }
    // Typed through the interface as through the keyboard: the box's own checks apply.
    RangeSpinBox *dp = m.SetupDlg->DpEdit;
    QAccessibleInterface *d = Accessible(dp);
    d->editableTextInterface()->replaceText(0, d->textInterface()->characterCount(), "2");
    EXPECT_EQ(dp->text(), "2");
    d->editableTextInterface()->insertText(1, "x");  // not a number: refused
    EXPECT_EQ(dp->text(), "2");
    // Set or stepped by a screen reader, the value stays within the limits.
    RangeSpinBox *ram = m.Plot->PlotDlg->RamEdit;
    QAccessibleInterface *a = Accessible(ram);
    a->valueInterface()->setCurrentValue(ram->Highest() + 1000);
    EXPECT_EQ(ram->value(), ram->Highest());
    a->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(ram->value(), ram->Highest());
    a->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(ram->value(), ram->Highest() - 1);
}

// The popup's "Meter Response" heading does nothing: the arrows pass over it, round both ends.
TEST(Access, ThePopupsArrowsStepOverItsHeading) {
    MeterShown f;
    TMain &m = *f.main;
    m.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &m; }));
    m.LevelMeterGauge->setFocus();
    m.Panel->PopupAtFocus();
    ASSERT_TRUE(WaitUntil([&] { return m.MainPop->isVisible(); }, 1000));
    ASSERT_EQ(m.MainPop->activeAction(), nullptr);
    const struct {
        Qt::Key key;
        QAction *lands;
    } steps[] = {
        {Qt::Key_Down, m.Fast1}, {Qt::Key_Down, m.Average1},
        {Qt::Key_Down, m.Peak1}, {Qt::Key_Down, m.Panel->AlarmOnMeter1},
        {Qt::Key_Down, m.Fast1}, {Qt::Key_Up, m.Panel->AlarmOnMeter1},
        {Qt::Key_Up, m.Peak1},
    };
    for (const auto &s : steps) {
        QTest::keyClick(m.MainPop, s.key);
        ASSERT_NE(m.MainPop->activeAction(), nullptr);
        EXPECT_EQ(m.MainPop->activeAction(), s.lands)
            << m.MainPop->activeAction()->text().toStdString();
    }
    // Enter takes the item the arrows reached.
    QTest::keyClick(m.MainPop, Qt::Key_Return);
    EXPECT_EQ(m.View.Response(), ResponseMode::PeakHold);
    EXPECT_FALSE(m.MainPop->isVisible());
}

// A reading that stops is said in the gauge's description, with the time of its last value, and
// no longer once values come again.
TEST(Access, TheGaugeSaysWhenItsReadingIsStale) {
    MeterShown f;
    TMain &m = *f.main;
    const auto description = [&] {
        return Accessible(m.LevelMeterGauge)->text(QAccessible::Description);
    };
    ASSERT_TRUE(WaitUntil([&] { return description() == "40.0 dBm 10.0 W"; }));
    qint64 now = 0;
    Freshness &fresh = m.View.ReadingFreshness();
    fresh.Clock = [&] { return now; };
    fresh.WallClock = [] { return QTime(14, 2, 11); };
    fresh.Restart(m.View.CurrentMeterRec());
    now = 60000;
    ASSERT_TRUE(WaitUntil([&] { return m.View.Stale(); }));
    // The last value came a minute before the clock's 14:02:11.
    EXPECT_EQ(description(), "40.0 dBm 10.0 W, no data since 14:01:11");
    f.Reading(19, 41 * 128);
    EXPECT_FALSE(m.View.Stale());
    EXPECT_TRUE(WaitUntil([&] { return description() == "41.0 dBm 12.6 W"; }, 2000))
        << description().toStdString();
}
