/*
 * Tests the snapshot window through a fixture that builds TSnapShot over filled meter and radio
 * tables and a settings file in a temporary directory. It also passes two callbacks: one returns
 * the API version, the other records each command and forwards it to a replaceable radio function.
 * Each test changes these inputs before showing the window, then waits for ReportBuilt and checks
 * the report's text and formatting, the caret, what reopening does, the stay-on-top flag, saved
 * placement, control layout and printing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include "base/IniFile.h"
#include "reports/ReportFixtures.h"
#include "support/PdfTools.h"
#include "support/TestSupport.h"
#include "ui/reports/SnapshotWindow.h"

namespace {

// The report text with the date-time of the title line replaced by the fixtures' one.
QString WithFixedDate(QString text) {
    // Only the text between the first tab and the first newline is replaced, e.g. "T\t1/1/24
    // 1:00:00 AM\nX" becomes "T\t3/5/24 2:07:09 PM\nX". Without a tab, or with no newline after it
    // (end is -1 or before the tab), the text is returned unchanged.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    if (tab < 0 || end < tab) return text;
    return text.replace(tab + 1, end - tab - 1, QStringLiteral("3/5/24 2:07:09 PM"));
}

class SnapshotWindowTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    IniFile ini{dir.filePath(QStringLiteral("dorvmeter.ini"))};
    MeterTable meters;
    RadioTable radios;
    // Read through the callback each time it is called, so a test can change or clear it before
    // showing the window.
    QByteArray apiVersion = "V1.4.0.0";
    // Every command passed to the command callback, in the order it was asked.
    QByteArrayList asked;
    // Replaces the answer to "info" for one test; by default both commands get a recorded reply.
    std::function<void(QByteArrayView, SnapshotReport::CommandDone)> radio;
    QWidget mainWindow;
    TSnapShot *snap = nullptr;

    void SetUp() override {
        FillReportMeters(meters);
        FillTwoRadios(radios);
        // The default answer is the first recorded reply for the command, and success is reported
        // only when that reply is not empty.
        radio = [](QByteArrayView cmd, SnapshotReport::CommandDone done) {
            const QString file = cmd == "info" ? QStringLiteral("info_replies.txt")
                                               : QStringLiteral("version_replies.txt");
            const QByteArray reply = FixtureReplies(file).value(0);
            done(!reply.isEmpty(), reply);
        };
        snap = new TSnapShot(
            meters, radios, [this] { return apiVersion; },
            [this](QByteArrayView cmd, SnapshotReport::CommandDone done) {
                asked.append(cmd.toByteArray());
                radio(cmd, std::move(done));
            },
            ini, &mainWindow);
        // Fixes the thousands separator, so values such as 123,456.79 in the print test come out
        // in one known form.
        snap->GroupSeparator = QStringLiteral(",");
    }

    bool ShowAndWaitForReport() {
        // The spy must exist before ShowReport in case the report is built before ShowReport
        // returns; the call returns false if 5000 ms pass without ReportBuilt.
        QSignalSpy built(snap, &TSnapShot::ReportBuilt);
        snap->ShowReport();
        return built.wait(5000);
    }
};

TEST_F(SnapshotWindowTest, ShowBuildsTheFormattedReportScrolledToItsTop) {
    EXPECT_EQ(snap->windowTitle(), QStringLiteral("Dorv Meter Snapshot"));
    ASSERT_TRUE(ShowAndWaitForReport());
    // The title line carries the time of the build, so it is replaced by the fixtures' date before
    // comparing.
    EXPECT_EQ(WithFixedDate(snap->RptMemo->toPlainText()).toStdString(),
              ExpectedFullReport().toStdString());
    EXPECT_EQ(asked, (QByteArrayList{"info", "version"}));
    EXPECT_EQ(snap->RptMemo->textCursor().position(), 0);  // radios listed: shown from the top
    EXPECT_FALSE(snap->RptMemo->isReadOnly());
    EXPECT_EQ(snap->RptMemo->lineWrapMode(), QTextEdit::NoWrap);

    // Title 14 pt bold, its date 10 pt bold; headings and everything after them 11 pt bold.
    const QTextDocument *doc = snap->RptMemo->document();
    QTextBlock title = doc->firstBlock();
    QList<QTextCharFormat> titleFormats;
    for (auto it = title.begin(); !it.atEnd(); ++it)
        titleFormats.append(it.fragment().charFormat());
    ASSERT_EQ(titleFormats.size(), 2);
    EXPECT_EQ(titleFormats[0].fontPointSize(), 14);
    EXPECT_EQ(titleFormats[1].fontPointSize(), 10);
    // Starts at the third block, skipping the title and the line after it.
    for (QTextBlock b = title.next().next(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            EXPECT_EQ(f.fontPointSize(), 11) << b.text().toStdString();
            EXPECT_EQ(f.fontWeight(), QFont::Bold) << b.text().toStdString();
        }
    }
    EXPECT_TRUE(QFontInfo(titleFormats[0].font()).fixedPitch());
    EXPECT_EQ(titleFormats[0].fontWeight(), QFont::Bold);
}

TEST_F(SnapshotWindowTest, WithoutRadiosTheCaretStaysAtTheEnd) {
    // No radios, every command fails and there is no API version: the report has only its empty
    // sections.
    radios = RadioTable();
    radio = [](QByteArrayView, SnapshotReport::CommandDone done) { done(false, {}); };
    apiVersion.clear();
    ASSERT_TRUE(ShowAndWaitForReport());
    EXPECT_EQ(WithFixedDate(snap->RptMemo->toPlainText()).toStdString(),
              ExpectedSilentReport().toStdString());
    // The last caret position is one less than characterCount, because the document's count
    // includes its final paragraph separator.
    EXPECT_EQ(snap->RptMemo->textCursor().position(),
              snap->RptMemo->document()->characterCount() - 1);
}

TEST_F(SnapshotWindowTest, ReopeningWhileShownRaisesWithoutRebuilding) {
    ASSERT_TRUE(ShowAndWaitForReport());
    snap->RptMemo->setPlainText(QStringLiteral("edited by the user"));
    QSignalSpy built(snap, &TSnapShot::ReportBuilt);
    snap->ShowReport();
    // After the second ShowReport, no new build has started and no commands were sent, since the
    // count stays at the two from the first show.
    QCoreApplication::processEvents();  // a queued build would run here
    EXPECT_EQ(built.count(), 0);
    EXPECT_EQ(snap->RptMemo->toPlainText(), QStringLiteral("edited by the user"));
    EXPECT_EQ(asked.size(), 2);

    // Closing and reopening builds afresh.
    snap->CloseBtn->click();
    EXPECT_FALSE(snap->isVisible());
    ASSERT_TRUE(ShowAndWaitForReport());
    EXPECT_TRUE(snap->RptMemo->toPlainText().startsWith(QStringLiteral("Dorv Meter V1.2")));
    EXPECT_EQ(asked.size(), 4);
}

TEST_F(SnapshotWindowTest, ReopeningWhileTheCommandsWaitDoesNotStartASecondReport) {
    // The radio answers "info" only when the test says so; meanwhile the window stays usable.
    SnapshotReport::CommandDone answerInfo;
    // The "info" reply is kept for the test to send later, while "version" would be answered at
    // once.
    radio = [&](QByteArrayView cmd, SnapshotReport::CommandDone done) {
        if (cmd == "info") {
            answerInfo = std::move(done);
            return;
        }
        done(true, "R2|0|RADIOSW-MB=1.2.3.4#FPGA-MB=5");
    };
    QSignalSpy built(snap, &TSnapShot::ReportBuilt);
    snap->ShowReport();
    ASSERT_TRUE(WaitUntil([&] { return bool(answerInfo); }));
    EXPECT_TRUE(snap->Building());
    // The user closes the window and asks for it twice while the reply is awaited.
    snap->close();
    snap->ShowReport();
    snap->ShowReport();
    QCoreApplication::processEvents();  // a second build would start here
    // Only "info" has been asked, so "version" waits for the "info" reply, and neither extra
    // ShowReport added a command.
    EXPECT_EQ(asked, (QByteArrayList{"info"}));
    answerInfo(true, "R1|0|model=\"X\",ip=127.0.0.1");
    // The single build finishes with the window shown, because the window was shown again after
    // the close while the build was waiting.
    ASSERT_TRUE(WaitUntil([&] { return built.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(built.count(), 1);
    EXPECT_EQ(asked, (QByteArrayList{"info", "version"}));
    EXPECT_TRUE(snap->isVisible());
    EXPECT_FALSE(snap->Building());
    const QString text = snap->RptMemo->toPlainText();
    // Each key from the replies is padded with spaces and followed by a tab before its value.
    EXPECT_TRUE(text.contains(QStringLiteral("model:          \t\"X\"\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("FPGA-MB:       \t5\n")));
    EXPECT_EQ(text.count(QStringLiteral("Meter Readings:")), 1);
}

TEST_F(SnapshotWindowTest, TakesTheMainWindowsStayOnTopAtEachShow) {
    // The flag is set on the parent before the first show, and the window takes it when it is
    // shown.
    mainWindow.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    ASSERT_TRUE(ShowAndWaitForReport());
    EXPECT_TRUE(snap->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    mainWindow.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    snap->ShowReport();  // already shown: keeps its style
    EXPECT_TRUE(snap->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    snap->close();
    ASSERT_TRUE(ShowAndWaitForReport());
    // After a close, the next show reads the parent's flag again, which is now cleared.
    EXPECT_FALSE(snap->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(SnapshotWindowTest, PlacementIsSavedInItsOwnSectionWhenClosed) {
    snap->close();  // never shown: nothing of its own to save
    EXPECT_FALSE(ini.HasKey("Snapshot", "Left"));

    ASSERT_TRUE(ShowAndWaitForReport());
    snap->resize(500, 300);
    snap->CloseBtn->click();
    EXPECT_TRUE(ini.HasKey("Snapshot", "Left"));
    EXPECT_EQ(ini.ReadInteger("Snapshot", "Width", 0), 500);
    EXPECT_EQ(ini.ReadInteger("Snapshot", "Height", 0), 300);

    // The size saved at the close is applied again at the next show, overriding this resize.
    snap->resize(200, 200);
    ASSERT_TRUE(ShowAndWaitForReport());
    EXPECT_EQ(snap->size(), QSize(500, 300));
}

TEST_F(SnapshotWindowTest, ControlsFollowTheWindowsBottomRightCorner) {
    snap->resize(423, 476);
    ASSERT_TRUE(ShowAndWaitForReport());
    // The controls keep fixed margins from the right and bottom edges. For a width of 423 the memo
    // is 8 px in from each side (423 - 16 = 407 wide), the Close button's left edge is at 423 - 86
    // = 337 and Print sits 81 px left of it. For a height of 476 the buttons are at y = 476 - 33 =
    // 443 and the memo is 476 - 47 = 429 high.
    EXPECT_EQ(snap->RptMemo->geometry(), QRect(8, 8, 407, 429));
    EXPECT_EQ(snap->PrintBtn->geometry(), QRect(256, 443, 75, 25));
    EXPECT_EQ(snap->CloseBtn->geometry(), QRect(337, 443, 75, 25));
    // Growing the window by 100 in each direction makes the memo 100 px larger and moves the Close
    // button 100 px right and down.
    snap->resize(523, 576);
    EXPECT_EQ(snap->RptMemo->geometry(), QRect(8, 8, 507, 529));
    EXPECT_EQ(snap->CloseBtn->geometry(), QRect(437, 543, 75, 25));
}

TEST_F(SnapshotWindowTest, PrintsTheWholeReportOverSeveralPages) {
    // Enough meters for more than one page.
    meters.GrowForStatus(150);
    // Meters 8 to 150 each get a raw value of i*1000 at scale 1.0, so the last one is expected as
    // 150,000.00 dB in the printed text.
    for (int i = 8; i <= 150; ++i) {
        meters[i].Source = "SLC";
        meters[i].Name = QByteArray("METER") + QByteArray::number(i);
        meters[i].Number = "0";
        meters[i].Scale = 1.0;
        meters[i].RawValue = i * 1000;
        meters[i].Units = "dB";
    }
    ASSERT_TRUE(ShowAndWaitForReport());
    snap->RptMemo->moveCursor(QTextCursor::End);
    // A line typed after the build must appear in the PDF, which shows that printing uses the
    // memo's current text.
    snap->RptMemo->insertPlainText(QStringLiteral("\nA note added by hand"));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("snapshot.pdf"));
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(snap->PrintReport(printer));

    // The added meters should fill at least three pages.
    EXPECT_GE(PdfInfo(pdf, QStringLiteral("Pages")).toInt(), 3);
    EXPECT_TRUE(
        PdfInfo(pdf, QStringLiteral("Title")).startsWith(QStringLiteral("Dorv Meter Report ")));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Dorv Meter V1.2 Snapshot")));
    EXPECT_TRUE(text.contains(QStringLiteral("123,456.79 dBFS")));
    EXPECT_TRUE(text.contains(QStringLiteral("150,000.00 dB")));
    EXPECT_TRUE(text.contains(QStringLiteral("Discovery Version:")));
    EXPECT_TRUE(text.contains(QStringLiteral("A note added by hand")));

    const QString png = dir.filePath(QStringLiteral("snapshot-page1.png"));
    // Page one is rendered to a PNG and kept as a sample.
    EXPECT_TRUE(RenderPdfPage(pdf, 1, png));
    KeepSample(png);
}

TEST_F(SnapshotWindowTest, PrintButtonPrintsOnlyWhenTheDialogIsAccepted) {
    ASSERT_TRUE(ShowAndWaitForReport());
    // Printer returns the window's own printer, so setting it to PDF output here decides where the
    // Print button's output goes.
    QPrinter &printer = snap->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("button.pdf"));
    printer.setOutputFileName(pdf);

    // The print dialog is modal to the window but waits without a loop of its own.
    const auto answerDialog = [](bool accept) {
        // The dialog is looked up right after the click returns, which only works because the
        // click does not block while the dialog is open.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        accept ? dialog->accept() : dialog->reject();
    };
    snap->PrintBtn->click();
    // A rejected dialog writes no file and leaves the window open.
    answerDialog(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(snap->isVisible());

    snap->PrintBtn->click();
    answerDialog(true);
    // After accepting, the file may appear later, so the test waits for it.
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(pdf); }));
    EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Meter Readings:")));
}

}  // namespace
