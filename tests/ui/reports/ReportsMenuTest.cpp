/*
 * Checks that the main window's menu opens the snapshot and notes windows, which start hidden, and
 * that closing the main window hides the snapshot and stores its placement. The window runs on a
 * settings file in an empty temporary directory, and the test waits for its first show before
 * using the menu.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

#include "base/IniFile.h"
#include "support/TestSupport.h"
#include "ui/app/MainWindow.h"
#include "ui/reports/OpNotesWindow.h"
#include "ui/reports/SnapshotWindow.h"

namespace {

TEST(ReportsMenu, MainMenuOpensTheSnapshotAndTheNotes) {
    QTemporaryDir dir;
    TMainOptions o;
    // A fresh temporary directory means no saved placement exists before the test, so the key
    // checked at the end can only come from this run's close.
    o.settingsPath = dir.filePath(QStringLiteral("dorvmeter.ini"));
    TMain main(o);
    main.show();
    ASSERT_TRUE(WaitUntil([&] { return main.FirstShown; }));
    ASSERT_FALSE(main.SnapShot->isVisible());
    ASSERT_FALSE(main.OpNotes->isVisible());

    // The spy is made before the action is triggered so that a ReportBuilt emitted during the
    // trigger is still counted; wait gives up after 5000 ms.
    QSignalSpy built(main.SnapShot, &TSnapShot::ReportBuilt);
    main.findChild<QAction *>(QStringLiteral("SnapShot1"))->trigger();
    ASSERT_TRUE(built.wait(5000));
    EXPECT_TRUE(main.SnapShot->isVisible());
    // Nothing known yet: no meters, no radio to ask, no radios heard.
    const QString text = main.SnapShot->RptMemo->toPlainText();
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("Meter Readings:\n\nRadio Info:\n\nFirmware "
                                     "Versions:\n\nAPI Version:\n\n\nDiscovered Radios:")))
        << text.toStdString();

    main.findChild<QAction *>(QStringLiteral("OpNotes1"))->trigger();
    EXPECT_TRUE(main.OpNotes->isVisible());
    EXPECT_EQ(main.OpNotes->OpNotesEdit->toPlainText(), TOpNotes::NotesText());

    // Closing the main window closes the snapshot, which keeps its placement.
    main.close();
    EXPECT_FALSE(main.SnapShot->isVisible());
    EXPECT_TRUE(IniFile(o.settingsPath).HasKey("Snapshot", "Left"));
}

}  // namespace
