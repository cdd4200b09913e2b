/*
 * Tests the settings dialog of the main window. A fixture starts a main window on a settings file
 * in a fresh temporary directory and opens the dialog through the Setup1 menu action. The tests
 * check the dialog's fixed layout, captions and tab order, that opening it loads the settings
 * without writing them, and that each change is applied to the main window and written to disk at
 * once. They also check how the spin boxes limit typed and stepped values, how the response choice
 * stays in step with the popup menu, and where the dialog is placed. Stored reads the file afresh,
 * so it shows what is on disk, not the settings held in memory.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "base/IniFile.h"
#include "support/AppFont.h"
#include "support/TestSupport.h"
#include "ui/app/MainWindow.h"
#include "ui/common/Fonts.h"
#include "ui/common/RangeSpinBox.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/reports/SnapshotWindow.h"

namespace {

// Each test gets a new directory, so the main window starts from default settings. The declaration
// order matters: the face is set before the window is built, and dir exists before settingsPath is
// taken from it. Destruction runs in reverse, so the window is gone before the directory is
// removed.
class SetupDlgTest : public ::testing::Test {
protected:
    // The design's geometry is the one for its small face.
    ScopedAppFont face{TahomaFont()};
    QTemporaryDir dir;
    QString settingsPath = dir.filePath(QStringLiteral("dorvmeter.ini"));
    std::unique_ptr<TMain> main;
    TSetupDlg *dlg = nullptr;

    void SetUp() override { Start(); }

    // The wait on FirstShown ensures the main window has built its SetupDlg. dlg is that dialog,
    // owned by the window and not by the test.
    void Start() {
        TMainOptions o;
        o.settingsPath = settingsPath;
        main = std::make_unique<TMain>(o);
        main->show();
        ASSERT_TRUE(WaitUntil([&] { return main->FirstShown; }));
        dlg = main->SetupDlg;
        ASSERT_NE(dlg, nullptr);
    }
    void OpenFromMenu() {
        QAction *setup = main->findChild<QAction *>(QStringLiteral("Setup1"));
        ASSERT_NE(setup, nullptr);
        setup->trigger();
        // The check runs right after trigger, which requires the action to show the dialog without
        // going through the event loop.
        ASSERT_TRUE(dlg->isVisible());
    }
    // The value of a key as the settings file on disk holds it; "" when missing.
    QByteArray Stored(const char *key) {
        // A new IniFile on the path reads the file as it is now on disk.
        IniFile fresh(settingsPath);
        return fresh.ReadString("Config", key, QByteArray());
    }
    // Clears the box and types key by key, as a user would, so the text can hold a value outside
    // the box's limits until the focus leaves.
    static void Type(RangeSpinBox *box, const QString &text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    // Sends only the focus-out event, without moving the real focus, which is enough for the box
    // to act on the end of editing.
    static void LoseFocus(QWidget *w) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }
};

TEST_F(SetupDlgTest, LayoutCaptionsAndRanges) {
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Dorv Meter Settings"));
    // Fixed size: the design's, taller by the row of the colour choice.
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
    EXPECT_EQ(dlg->width(), 424);
    EXPECT_GE(dlg->height(), 144);
    EXPECT_TRUE(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(dlg->isModal());
    EXPECT_EQ(dlg->MeterResponseGrp->title(), QStringLiteral("Meter "));
    EXPECT_EQ(dlg->MeterResponseGrp->geometry(), QRect(8, 8, 265, 125));
    EXPECT_EQ(dlg->ResponseGrp->title(), QStringLiteral("Response"));
    EXPECT_EQ(dlg->ResponseGrp->geometry(), QRect(13, 18, 83, 77));
    EXPECT_EQ(dlg->RadioDiscoveryGrp->title(), QStringLiteral("Radio Discovery"));
    EXPECT_EQ(dlg->RadioDiscoveryGrp->geometry(), QRect(279, 8, 138, 49));
    EXPECT_EQ(dlg->AutoRunSingleChk->text(), QStringLiteral("Connect First Found"));
    // The box lies inside its group's frame, below the title.
    EXPECT_TRUE(dlg->RadioDiscoveryGrp->contentsRect().contains(dlg->AutoRunSingleChk->geometry()))
        << dlg->AutoRunSingleChk->geometry().y();
    EXPECT_EQ(dlg->StayOnTopChk->text(), QStringLiteral("Always On Top"));
    EXPECT_EQ(dlg->StayOnTopChk->pos(), QPoint(294, 63));
    EXPECT_EQ(dlg->PlotEnableChk->text(), QStringLiteral("Enable Strip Chart"));
    EXPECT_EQ(dlg->PlotEnableChk->pos(), QPoint(294, 86));
    EXPECT_EQ(dlg->OKBtn->text(), QStringLiteral("OK"));
    // The OK button is placed from the dialog's bottom edge (33 pixels up), so it moves down with
    // the added row.
    EXPECT_EQ(dlg->OKBtn->geometry(), QRect(341, dlg->height() - 33, 75, 25));
    EXPECT_TRUE(dlg->OKBtn->isDefault());
    EXPECT_EQ(dlg->ColoursLbl->text(), QStringLiteral("&Colours:"));
    ASSERT_EQ(dlg->ColoursCombo->count(), 3);
    EXPECT_EQ(dlg->ColoursCombo->itemText(0), QStringLiteral("System"));
    EXPECT_EQ(dlg->ColoursCombo->itemText(1), QStringLiteral("Light"));
    EXPECT_EQ(dlg->ColoursCombo->itemText(2), QStringLiteral("Dark"));
    // Nothing overlaps anything else, and everything lies inside the dialog.
    const QList<QWidget *> placed = {
        dlg->MeterResponseGrp, dlg->RadioDiscoveryGrp, dlg->StayOnTopChk, dlg->PlotEnableChk,
        dlg->ColoursLbl,       dlg->ColoursCombo,      dlg->OKBtn};
    // Each widget is checked against the dialog's rectangle and then against every later widget,
    // so each pair is compared once.
    for (int i = 0; i < placed.size(); ++i) {
        EXPECT_TRUE(dlg->rect().contains(placed[i]->geometry())) << i;
        for (int k = i + 1; k < placed.size(); ++k)
            EXPECT_FALSE(placed[i]->geometry().intersects(placed[k]->geometry())) << i << k;
    }
    const QStringList items{QStringLiteral("Normal"), QStringLiteral("Averaged"),
                            QStringLiteral("Peak Hold")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dlg->ResponseButtons->button(i)->text(), items[i]);

    struct Box {
        RangeSpinBox *box;
        int top, lowest, highest;
        const char *label;
    };
    // Each box sits at x 200 in the group, 27 pixels below the one before (14, 41, 68, 95), and is
    // found through its label's buddy.
    const Box boxes[] = {{dlg->AverageCntEdit, 14, 0, 500, "Average Points:"},
                         {dlg->PeakHoldEdit, 41, 0, 100, "Peak Hold Sec: "},
                         {dlg->DpEdit, 68, 0, 2, "Decimal Points:"},
                         {dlg->FontSizeEdit, 95, 0, 100, "Meter Font Size:"}};
    for (const Box &b : boxes) {
        EXPECT_EQ(b.box->parentWidget(), dlg->MeterResponseGrp) << b.label;
        EXPECT_EQ(b.box->geometry().topLeft(), QPoint(200, b.top)) << b.label;
        EXPECT_EQ(b.box->width(), 48) << b.label;
        EXPECT_EQ(b.box->Lowest(), b.lowest) << b.label;
        EXPECT_EQ(b.box->Highest(), b.highest) << b.label;
        bool labelled = false;
        for (QLabel *l : dlg->MeterResponseGrp->findChildren<QLabel *>()) {
            if (l->buddy() == b.box) {
                labelled = true;
                EXPECT_EQ(l->text(), QString::fromLatin1(b.label));
                // The label's right edge at or before x 200 keeps it clear of its box.
                EXPECT_LE(l->geometry().right(), 200);
            }
        }
        EXPECT_TRUE(labelled) << b.label;
    }
}

// Only the order of the listed widgets is checked; labels, groups and the colour combo in the
// chain are ignored.
TEST_F(SetupDlgTest, TabOrderStartsAtOk) {
    const QList<QWidget *> expected{dlg->OKBtn,
                                    dlg->ResponseButtons->button(0),
                                    dlg->ResponseButtons->button(1),
                                    dlg->ResponseButtons->button(2),
                                    dlg->AverageCntEdit,
                                    dlg->PeakHoldEdit,
                                    dlg->DpEdit,
                                    dlg->FontSizeEdit,
                                    dlg->AutoRunSingleChk,
                                    dlg->StayOnTopChk,
                                    dlg->PlotEnableChk};
    QList<QWidget *> seen;
    QWidget *w = dlg->OKBtn;
    // The guard stops the walk after 200 steps in case the chain never reaches some of the
    // expected widgets.
    for (int guard = 0; guard < 200 && seen.size() < expected.size(); ++guard) {
        if (expected.contains(w) && !seen.contains(w)) seen.append(w);
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(SetupDlgTest, ShowLoadsTheSettingsWithoutWritingThem) {
    const QByteArray before = ReadFileBytes(settingsPath);
    OpenFromMenu();
    // These are the defaults, since the settings file is new.
    EXPECT_EQ(dlg->AverageCntEdit->value(), 100);
    EXPECT_EQ(dlg->PeakHoldEdit->value(), 3);
    EXPECT_TRUE(dlg->AutoRunSingleChk->isChecked());
    EXPECT_FALSE(dlg->StayOnTopChk->isChecked());
    EXPECT_EQ(dlg->FontSizeEdit->value(), 20);
    EXPECT_EQ(dlg->DpEdit->value(), 1);
    EXPECT_TRUE(dlg->PlotEnableChk->isChecked());
    EXPECT_EQ(dlg->ResponseButtons->checkedId(), 0);
    EXPECT_EQ(ReadFileBytes(settingsPath), before);

    // Choosing "Settings" again while open only raises it: the controls are not reloaded.
    main->Config.Set(SettingKey::AvgSize, 42);
    OpenFromMenu();
    EXPECT_EQ(dlg->AverageCntEdit->value(), 100);
    // Closed and reopened: reloaded.
    dlg->OKBtn->click();
    EXPECT_FALSE(dlg->isVisible());
    OpenFromMenu();
    EXPECT_EQ(dlg->AverageCntEdit->value(), 42);
}

TEST_F(SetupDlgTest, EveryChangeIsAppliedAndWrittenAtOnce) {
    OpenFromMenu();

    // AverageRestart is cleared first, so its turning true shows the new size caused it.
    main->View.Reading.AverageRestart = false;
    dlg->AverageCntEdit->setValue(250);
    EXPECT_EQ(main->Config->AvgSize, 250);
    EXPECT_EQ(Stored("AvgSize"), "250");
    EXPECT_TRUE(main->View.Reading.AverageRestart);

    dlg->PeakHoldEdit->setValue(5);
    EXPECT_EQ(main->Config->HoldTime, 5);
    EXPECT_EQ(Stored("HoldTime"), "5");
    EXPECT_TRUE(main->View.Peaktimer.isActive());
    // The hold period in seconds becomes the timer interval in milliseconds: 5 gives 5000. More
    // than 4000 ms remaining shows the timer was restarted, not left running.
    EXPECT_EQ(main->View.Peaktimer.interval(), 5000);
    EXPECT_GT(main->View.Peaktimer.remainingTime(), 4000);  // the period restarted

    dlg->PeakHoldEdit->setValue(0);  // no period: the hold is never released
    EXPECT_FALSE(main->View.Peaktimer.isActive());
    EXPECT_EQ(Stored("HoldTime"), "0");

    // The width is set to 7 first, so its becoming 0 shows the decimal-points change reset it.
    main->View.Reading.ReadoutWidth = 7;
    dlg->DpEdit->setValue(0);
    EXPECT_EQ(main->Config->DecimalPoints, 0);
    EXPECT_EQ(Stored("DecimalPoints"), "0");
    EXPECT_EQ(main->View.Reading.ReadoutWidth, 0);

    dlg->FontSizeEdit->setValue(30);
    EXPECT_EQ(main->Config->FontSize, 30);
    EXPECT_EQ(Stored("FontSize"), "30");
    // In points at the desktop's usual size, scaled to the desktop's (here the design's face).
    EXPECT_DOUBLE_EQ(main->LevelLbl->font().pointSizeF(), 30 * DesktopFontScale());

    dlg->AutoRunSingleChk->click();
    EXPECT_FALSE(main->Config->AutoRun);
    EXPECT_EQ(Stored("AutoRun"), "0");

    // Title-bar close does what OK does: everything is already applied and stored.
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    // A Settings loaded from the file shows that every value reached the disk.
    Settings reloaded;
    reloaded.Load(settingsPath);
    EXPECT_EQ(reloaded->AvgSize, 250);
    EXPECT_EQ(reloaded->HoldTime, 0);
    EXPECT_EQ(reloaded->DecimalPoints, 0);
    EXPECT_EQ(reloaded->FontSize, 30);
    EXPECT_FALSE(reloaded->AutoRun);
}

TEST_F(SetupDlgTest, AveragePointsNeverLeave0To500) {
    OpenFromMenu();
    // Above the limit, the box shows 500 at once, and the setting and the file get 500 too.
    Type(dlg->AverageCntEdit, QStringLiteral("750"));
    EXPECT_EQ(dlg->AverageCntEdit->value(), 500);
    EXPECT_EQ(dlg->AverageCntEdit->text(), QStringLiteral("500"));
    EXPECT_EQ(main->Config->AvgSize, 500);
    EXPECT_EQ(Stored("AvgSize"), "500");

    dlg->AverageCntEdit->stepBy(1);  // the arrows stop at the limit
    EXPECT_EQ(main->Config->AvgSize, 500);

    // Below the limit, the box still shows -5, but the setting and the file already hold 0.
    Type(dlg->AverageCntEdit, QStringLiteral("-5"));
    EXPECT_EQ(dlg->AverageCntEdit->value(), -5);  // shown as typed until the focus leaves
    EXPECT_EQ(main->Config->AvgSize, 0);
    EXPECT_EQ(Stored("AvgSize"), "0");
    LoseFocus(dlg->AverageCntEdit);
    EXPECT_EQ(dlg->AverageCntEdit->value(), 0);
    EXPECT_EQ(main->Config->AvgSize, 0);
}

// These boxes pass a typed value on unchanged while editing, and limit it only when the focus
// leaves: a hold of 150 gives a 150000 ms timer, then 100.
TEST_F(SetupDlgTest, OtherTypedValuesCountUntilTheFocusLeaves) {
    OpenFromMenu();
    Type(dlg->PeakHoldEdit, QStringLiteral("150"));
    EXPECT_EQ(main->Config->HoldTime, 150);
    EXPECT_EQ(main->View.Peaktimer.interval(), 150000);
    LoseFocus(dlg->PeakHoldEdit);
    EXPECT_EQ(main->Config->HoldTime, 100);
    EXPECT_EQ(Stored("HoldTime"), "100");

    // A size typed past the limit is stored as typed but shown at the limit.
    Type(dlg->FontSizeEdit, QStringLiteral("9999"));
    EXPECT_EQ(main->Config->FontSize, 9999);
    EXPECT_DOUBLE_EQ(main->LevelLbl->font().pointSizeF(), 100 * DesktopFontScale());
    LoseFocus(dlg->FontSizeEdit);
    EXPECT_EQ(Stored("FontSize"), "100");

    // Stepping stays within the boxes' limits.
    dlg->DpEdit->setValue(2);
    dlg->DpEdit->stepBy(1);
    EXPECT_EQ(dlg->DpEdit->value(), 2);
    dlg->FontSizeEdit->setValue(0);
    dlg->FontSizeEdit->stepBy(-1);
    EXPECT_EQ(dlg->FontSizeEdit->value(), 0);
    // The check of the lower limit (0) also shows that a readout of size 0 is hidden.
    EXPECT_FALSE(main->LevelLbl->isVisible());  // a readout of size 0 is hidden
}

TEST_F(SetupDlgTest, ResponseChoiceFollowsThePopupMenuAndDrivesIt) {
    OpenFromMenu();
    // The popup's Fast1, Average1 and Peak1 items match the buttons 0, 1 and 2, and each side
    // updates the other.
    main->Average1->trigger();
    EXPECT_EQ(dlg->ResponseButtons->checkedId(), 1);

    dlg->ResponseButtons->button(2)->click();
    EXPECT_TRUE(main->Peak1->isChecked());
    EXPECT_EQ(main->Config->Response, 2);
    EXPECT_EQ(Stored("Response"), "2");

    main->Fast1->trigger();
    EXPECT_EQ(dlg->ResponseButtons->checkedId(), 0);
    EXPECT_EQ(Stored("Response"), "0");
}

TEST_F(SetupDlgTest, StripChartSwitchShowsOrHidesTheChartMenuItem) {
    OpenFromMenu();
    ASSERT_TRUE(main->Chart1->isVisible());
    // Each click flips ChartEnabled; the Chart1 menu item follows it, and the file stores it as
    // "0" or "1".
    dlg->PlotEnableChk->click();
    EXPECT_FALSE(main->Config->ChartEnabled);
    EXPECT_FALSE(main->Chart1->isVisible());
    EXPECT_EQ(Stored("ChartEnabled"), "0");
    dlg->PlotEnableChk->click();
    EXPECT_TRUE(main->Config->ChartEnabled);
    EXPECT_TRUE(main->Chart1->isVisible());
    EXPECT_EQ(Stored("ChartEnabled"), "1");
}

TEST_F(SetupDlgTest, AlwaysOnTopChangesTheMainWindowAtOnceAndTheSnapshotAtItsNextShow) {
    // The snapshot is shown and fully built first, so its flags are those from a finished show.
    main->SnapShot->ShowReport();
    ASSERT_TRUE(WaitUntil([&] { return !main->SnapShot->Building(); }));
    OpenFromMenu();

    dlg->StayOnTopChk->click();
    EXPECT_TRUE(main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Changing window flags hides a visible Qt window, so this checks that the main window is
    // shown again.
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->Config->StayOnTop);
    EXPECT_EQ(Stored("StayOnTop"), "1");
    EXPECT_FALSE(main->SnapShot->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The snapshot takes the flag only from its next ShowReport.
    main->SnapShot->close();
    main->SnapShot->ShowReport();
    EXPECT_TRUE(main->SnapShot->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    dlg->StayOnTopChk->click();
    EXPECT_FALSE(main->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(Stored("StayOnTop"), "0");
}

TEST_F(SetupDlgTest, CentredOnTheMainWindowUntilItsPositionIsSaved) {
    main->move(150, 120);
    OpenFromMenu();
    const QPoint centre = main->frameGeometry().center();
    // Until a position is saved, the dialog is centred on the main window's frame, within 2
    // pixels.
    EXPECT_LE((dlg->geometry().center() - centre).manhattanLength(), 2);
    EXPECT_FALSE(IniFile(settingsPath).HasKey("Setup", "Left"));

    dlg->move(40, 60);
    dlg->OKBtn->click();
    IniFile saved(settingsPath);
    EXPECT_TRUE(saved.HasKey("Setup", "Left"));
    // OK saves the position under "Setup", but not the size of this fixed-size dialog.
    EXPECT_FALSE(saved.HasKey("Setup", "Width"));  // a fixed-size dialog keeps its size

    // Moved while closed, the dialog goes back to the saved position when it is next opened.
    dlg->move(300, 300);
    OpenFromMenu();
    EXPECT_EQ(dlg->pos(), QPoint(40, 60));
}

TEST_F(SetupDlgTest, OverAMainWindowAtTheScreensEdgeItStaysOnTheScreen) {
    const QRect area = main->screen()->availableGeometry();
    // Centred on a main window at the top-left corner, the dialog would stick out past the screen,
    // so it is kept inside the available area.
    main->move(area.topLeft());
    OpenFromMenu();
    EXPECT_TRUE(area.contains(dlg->frameGeometry())) << dlg->frameGeometry().x();
}

TEST_F(SetupDlgTest, EnterPressesOk) {
    OpenFromMenu();
    // Return in a spin box presses OK, the default button, which closes the dialog.
    QTest::keyClick(dlg->AverageCntEdit, Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());
}

}  // namespace
