// The report asking a scripted radio on loopback through the real command channel.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "radio/CommandChannel.h"
#include "reports/ReportFixtures.h"
#include "reports/SnapshotReport.h"
#include "support/ScriptedRadio.h"
#include "support/TestSupport.h"

namespace {

// The part of a recorded reply after "R<n>|<code>|".
QByteArray ReplyBodyOf(const QByteArray &recorded) {
    // The first bar ends "R<n>" and the second ends the code, so the body starts one past the
    // second: for "R6|0|model=X" the bars sit at 2 and 4, and mid(5) gives "model=X". Without a
    // second bar, indexOf gives -1 and mid(0) returns the whole line.
    const qsizetype bar = recorded.indexOf('|');
    return recorded.mid(recorded.indexOf('|', bar + 1) + 1);
}

// Members are built in declaration order, so meters and radios exist before the report that is
// handed them.
class SnapshotOverChannel : public ::testing::Test {
protected:
    ScriptedRadio radio;
    CommandChannel channel;
    MeterTable meters;
    RadioTable radios;
    SnapshotReport report{meters, radios};
    // The line handler reads this through this at each command, so a test may change it before or
    // after installing the handler.
    QByteArray code = "0";  // the code the radio answers with

    void SetUp() override {
        FillReportMeters(meters);
        // Fixing the date and separator keeps the text equal to the fixtures whatever the
        // desktop's locale.
        report.DateTimeText = QStringLiteral("3/5/24 2:07:09 PM");
        report.GroupSeparator = QStringLiteral(",");
        // Adapts the channel's CommandResult to the report's two-argument callback: success flag
        // and reply.
        report.SendCommand = [this](QByteArrayView cmd, SnapshotReport::CommandDone done) {
            channel.SendCommand(cmd, nullptr,
                                [done](const CommandResult &r) { done(r.ok(), r.reply); });
        };
        // A silent radio costs one time-out per command, one after the other, so about 600 ms for
        // info and version.
        channel.ReplyTimeoutMs = 300;
        QSignalSpy up(&channel, &CommandChannel::Connected);
        channel.ConnectToRadio(QStringLiteral("127.0.0.1"), radio.Port());
        // Both sides must see the connection before any command is sent: the channel's Connected
        // signal and the radio's client.
        ASSERT_TRUE(WaitUntil([&] { return up.count() == 1 && radio.HasClient(); }));
    }

    // Builds the report and waits until it is complete.
    void Build() {
        bool done = false;
        report.Build([&] { done = true; });
        ASSERT_TRUE(WaitUntil([&] { return done; }));
    }

    // Answers "info" and "version" with the first recorded replies, renumbered.
    void AnswerWithRecordedReplies() {
        const QByteArray info =
            ReplyBodyOf(FixtureReplies(QStringLiteral("info_replies.txt")).value(0));
        const QByteArray version =
            ReplyBodyOf(FixtureReplies(QStringLiteral("version_replies.txt")).value(0));
        ASSERT_FALSE(info.isEmpty());
        ASSERT_FALSE(version.isEmpty());
        // Each answer reuses the incoming command's number, so the channel can match the reply to
        // its command; info ends in CRLF and version in LF, so both endings are exercised.
        radio.OnLine = [this, info, version](const QByteArray &line) {
            const int n = ScriptedRadio::CommandNumber(line);
            const QByteArray head = "R" + QByteArray::number(n) + "|" + code + "|";
            if (line.endsWith("|info")) radio.Send(head + info + "\r\n");
            if (line.endsWith("|version")) radio.Send(head + version + "\n");
        };
    }
};

TEST_F(SnapshotOverChannel, RecordedRepliesMakeTheWholeReport) {
    AnswerWithRecordedReplies();
    // The API line is sent unasked; the test waits until the channel has recorded it, then copies
    // it into the report.
    radio.Send("V1.4.0.0\n");
    ASSERT_TRUE(WaitUntil([&] { return !channel.ApiVersionText.isEmpty(); }));
    FillTwoRadios(radios);
    report.ApiVersionText = channel.ApiVersionText;

    Build();

    EXPECT_EQ(report.PlainText().toStdString(), ExpectedFullReport().toStdString());
    // Commands are numbered from 1 in the order sent, so version goes out only after info.
    EXPECT_EQ(radio.Lines, (QByteArrayList{"C1|info\n", "C2|version\n"}));
}

TEST_F(SnapshotOverChannel, ARadioThatNeverAnswersLeavesBothSectionsEmpty) {
    Build();  // each command waits out its time-out, one after the other
    EXPECT_EQ(report.PlainText().toStdString(), ExpectedSilentReport().toStdString());
    EXPECT_EQ(radio.Lines, (QByteArrayList{"C1|info\n", "C2|version\n"}));
}

TEST_F(SnapshotOverChannel, AnErrorReplyLeavesItsSectionEmpty) {
    // The radio still answers, but not with a success code, so neither section gets a body and the
    // text equals the silent report.
    code = "50000015";
    AnswerWithRecordedReplies();
    Build();
    EXPECT_EQ(report.PlainText().toStdString(), ExpectedSilentReport().toStdString());
}

}  // namespace
