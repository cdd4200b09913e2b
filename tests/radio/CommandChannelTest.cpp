#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <limits>
#include <stdexcept>

#include "radio/CommandChannel.h"
#include "support/ScriptedRadio.h"
#include "support/TestSupport.h"

namespace {
// A channel whose meter status lines are collected instead of parsed.
struct Lines {
    CommandChannel channel;
    QByteArrayList status;
    Lines() {
        channel.HandleMeterStatus = [this](const QByteArray &line) {
            if (!line.contains("|meter")) return false;
            status.append(line);
            return true;
        };
    }
};

// A channel connected to a scripted radio, with a short reply time-out.
struct Connected : Lines {
    ScriptedRadio radio;
    explicit Connected(int timeoutMs = 300) {
        channel.ReplyTimeoutMs = timeoutMs;
        QSignalSpy up(&channel, &CommandChannel::Connected);
        channel.ConnectToRadio(QStringLiteral("127.0.0.1"), radio.Port());
        EXPECT_TRUE(WaitUntil([&] { return up.count() == 1 && radio.HasClient(); }));
    }
    // Answers command n with the given code once its line arrives.
    void AnswerAll(const QByteArray &code = "0") {
        radio.OnLine = [this, code](const QByteArray &line) {
            const int n = ScriptedRadio::CommandNumber(line);
            if (n >= 0) radio.Send("R" + QByteArray::number(n) + "|" + code + "|\n");
        };
    }
};
}  // namespace

TEST(CommandChannel, LinesAreAssembledFromAnyPiecesAndRoutedByKind) {
    Lines l;
    CommandChannel &c = l.channel;
    // Two lines in one piece, in order; a piece without a line feed is only buffered.
    c.OnTcpData("S1|meter 1.nam=A#\nS1|meter 2.nam=B#\nS1|met");
    ASSERT_EQ(l.status.size(), 2);
    EXPECT_EQ(l.status[0], "S1|meter 1.nam=A#\n");
    EXPECT_EQ(l.status[1], "S1|meter 2.nam=B#\n");
    EXPECT_EQ(c.ReceiveBuffer, "S1|met");
    // The rest of the line arrives in two more pieces; it is dispatched once, CR kept.
    c.OnTcpData("er 3.nam=C#\r");
    EXPECT_EQ(l.status.size(), 2);
    c.OnTcpData("\nR5|0|\r\n");
    ASSERT_EQ(l.status.size(), 3);
    EXPECT_EQ(l.status[2], "S1|meter 3.nam=C#\r\n");
    EXPECT_EQ(c.LastReply, "R5|0|");
    EXPECT_TRUE(c.ReceiveBuffer.isEmpty());

    // "R" first is a reply even with "|meter"; "V" with "|meter" is a status line.
    c.OnTcpData("R9|0|x|meter\nV1|meter 4.nam=D#\nM10000001|Client connected\nH0B86CBBE\n");
    EXPECT_EQ(c.LastReply, "R9|0|x|meter");
    ASSERT_EQ(l.status.size(), 4);
    EXPECT_EQ(l.status[3], "V1|meter 4.nam=D#\n");
    EXPECT_TRUE(c.ApiVersionText.isEmpty());

    // Byte by byte.
    for (const char ch : QByteArray("V1.4.0.0\n"))
        c.OnTcpData(QByteArrayView(&ch, 1));
    EXPECT_EQ(c.ApiVersionText, "V1.4.0.0");
}

TEST(CommandChannel, StatusLinesWithoutAParserNeverReachTheVersionHandler) {
    CommandChannel c;
    c.OnTcpData("V1|meter 1.nam=A#\n");
    EXPECT_TRUE(c.ApiVersionText.isEmpty());
    c.OnTcpData("V1.4.0.0\n");
    EXPECT_EQ(c.ApiVersionText, "V1.4.0.0");
}

TEST(CommandChannel, OverlongLinesAreDroppedAndTheNextLinesHandled) {
    Lines l;
    CommandChannel &c = l.channel;
    const QByteArray longStatus = "S1|meter " + QByteArray(CommandChannel::MaxLineBytes, 'x');
    // Grows past the cap over several pieces: dropped, also the part after the cap.
    c.OnTcpData(longStatus.left(40000));
    c.OnTcpData(longStatus.mid(40000));
    EXPECT_TRUE(c.ReceiveBuffer.isEmpty());
    c.OnTcpData("more|meter of the same line");
    c.OnTcpData("|meter still\nR1|0|\nS1|meter 1.nam=A#\n");
    EXPECT_EQ(c.LastReply, "R1|0|");
    ASSERT_EQ(l.status.size(), 1);
    EXPECT_EQ(l.status[0], "S1|meter 1.nam=A#\n");

    // Whole in one piece: dropped too. A line of exactly the cap is kept.
    c.OnTcpData(longStatus + "\nS1|meter 2.nam=B#\n");
    ASSERT_EQ(l.status.size(), 2);
    EXPECT_EQ(l.status[1], "S1|meter 2.nam=B#\n");
    const QByteArray atCap = "S1|meter " + QByteArray(CommandChannel::MaxLineBytes - 9, 'y');
    c.OnTcpData(atCap + "\n");
    ASSERT_EQ(l.status.size(), 3);
    EXPECT_EQ(l.status[2].size(), CommandChannel::MaxLineBytes + 1);
}

TEST(CommandChannel, AFailingStatusLineHoldsBackNothingBehindIt) {
    CommandChannel c;
    QByteArrayList seen;
    c.HandleMeterStatus = [&](const QByteArray &line) {
        if (!line.contains("|meter")) return false;
        seen.append(line);
        if (line.contains("hi=x")) throw std::runtime_error("HI is not a number");
        return true;
    };
    c.OnTcpData("S1|meter 1.hi=x#\nS1|meter 2.nam=B#\nR4|0|\nV1.3\n");
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(c.LastReply, "R4|0|");
    EXPECT_EQ(c.ApiVersionNumber, 1.3);
    EXPECT_TRUE(c.ReceiveBuffer.isEmpty());
}

TEST(CommandChannel, VersionLineNumberComesFromItsSecondToFourthCharacters) {
    const struct {
        const char *line;
        const char *text;
        double number;
    } cases[] = {
        {"V1.4.0.0\n", "V1.4.0.0", 1.4},
        {"V2.10.5\r\n", "V2.10.5", 2.1},
        {"V\n", "V", 0.0},
        {"V1\n", "V1", 1.0},
        {"Vx.y.z\n", "Vx.y.z", 0.0},
        {"V1.0.0.0\n", "V1.0.0.0", 1.0},
        {"V 1.2\n", "V 1.2", 1.0},
    };
    for (const auto &t : cases) {
        CommandChannel c;
        c.ApiVersionNumber = 9;
        c.OnTcpData(t.line);
        EXPECT_EQ(c.ApiVersionText, t.text) << t.line;
        EXPECT_DOUBLE_EQ(c.ApiVersionNumber, t.number) << t.line;
    }
}

TEST(CommandChannel, NothingIsSentWithoutAConnection) {
    CommandChannel c;
    c.ReplyTimeoutMs = 60000;
    QElapsedTimer clock;
    clock.start();
    QByteArray reply = "stale";
    EXPECT_FALSE(c.SendCommand("info", &reply));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_EQ(c.CommandSeq, 0);
}

TEST(CommandChannel, CommandsAreNumberedTrimmedAndCompletedByTheirSuccessReply) {
    Connected t;
    t.AnswerAll();
    QByteArray reply;
    EXPECT_TRUE(t.channel.SendCommand(" info\r", &reply));
    EXPECT_EQ(reply, "R1|0|");
    EXPECT_TRUE(t.channel.SendCommand("sub meter all"));
    EXPECT_EQ(t.radio.Received, "C1|info\nC2|sub meter all\n");
    EXPECT_EQ(t.channel.ReplyOf(2), "R2|0|");

    // Reply with a body, CR LF ended, split over pieces and behind a status line.
    t.radio.OnLine = [&](const QByteArray &line) {
        const QByteArray n = QByteArray::number(ScriptedRadio::CommandNumber(line));
        t.radio.Send("S1|meter 1.nam=A#\r\nR" + n + "|0|RADIOSW-MB=3.2");
        t.radio.SendLater("9.3374\r\n", 20);
    };
    EXPECT_TRUE(t.channel.SendCommand("version", &reply));
    EXPECT_EQ(reply, "R3|0|RADIOSW-MB=3.29.3374");
    EXPECT_EQ(t.channel.LastReply, reply);
    EXPECT_EQ(t.status.size(), 1);
}

TEST(CommandChannel, RepliesThatAreNotTheSuccessOfThisCommandTimeOut) {
    const char *const answers[] = {
        "R17|0|\n",        // another command's success
        "R1|50000015|\n",  // an error code
        "R1|0\n",          // no "|0|"
        "R01|0|\n",        // not the number as sent
        "",                // nothing at all
    };
    for (const char *answer : answers) {
        Connected t(200);
        t.radio.OnLine = [&](const QByteArray &) { t.radio.Send(answer); };
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(t.channel.SendCommand("info")) << answer;
        EXPECT_GE(clock.elapsed(), 190) << answer;
        EXPECT_EQ(t.channel.ReplyOf(1), QByteArray(answer).startsWith("R1|")
                                            ? QByteArray(answer).trimmed()
                                            : QByteArray())
            << answer;
    }
}

TEST(CommandChannel, AReplyAfterTheTimeOutDoesNotCount) {
    Connected t(150);
    t.radio.OnLine = [&](const QByteArray &) { t.radio.SendLater("R1|0|\n", 400); };
    EXPECT_FALSE(t.channel.SendCommand("info"));
    // It is still recorded when it comes, and the next command is not confused by it.
    ASSERT_TRUE(WaitUntil([&] { return t.channel.ReplyOf(1) == "R1|0|"; }));
    t.AnswerAll();
    EXPECT_TRUE(t.channel.SendCommand("info"));
    EXPECT_EQ(t.radio.Lines.last(), "C2|info\n");
}

TEST(CommandChannel, NestedCommandsKeepTheirOwnRepliesAndTimeOuts) {
    // Outer command 1 waits; while it waits a handler sends command 2. The radio answers
    // only the command named by the case, in the order given, once both have arrived.
    const struct {
        const char *name;
        QByteArrayList answers;
        bool outer, inner;
    } cases[] = {
        {"both, out of order", {"R2|0|\n", "R1|0|\n"}, true, true},
        {"both, in order", {"R1|0|\n", "R2|0|\n"}, true, true},
        {"outer only", {"R1|0|\n"}, true, false},
        {"inner only", {"R2|0|\n"}, false, true},
        {"inner fails", {"R2|5000002C|\n", "R1|0|\n"}, true, false},
    };
    for (const auto &tc : cases) {
        Connected t(400);
        t.radio.OnLine = [&](const QByteArray &line) {
            if (ScriptedRadio::CommandNumber(line) != 2) return;
            for (const QByteArray &a : tc.answers)
                t.radio.Send(a);
        };
        bool inner = !tc.inner;
        QElapsedTimer innerClock;
        qint64 innerTook = -1;
        QTimer::singleShot(50, [&] {
            innerClock.start();
            inner = t.channel.SendCommand("info");
            innerTook = innerClock.elapsed();
        });
        QElapsedTimer clock;
        clock.start();
        const bool outer = t.channel.SendCommand("version");
        const qint64 outerTook = clock.elapsed();
        EXPECT_EQ(outer, tc.outer) << tc.name;
        EXPECT_EQ(inner, tc.inner) << tc.name;
        // A wait that failed ran its own full time-out: the other's success did not end it.
        if (!tc.outer) {
            EXPECT_GE(outerTook, 390) << tc.name;
        }
        if (!tc.inner) {
            EXPECT_GE(innerTook, 390) << tc.name;
        }
    }
}

TEST(CommandChannel, AnInnerWaitDoesNotExtendTheOuterTimeOut) {
    Connected t(300);
    // The outer reply comes after the outer time-out but while the inner command still waits.
    t.radio.OnLine = [&](const QByteArray &line) {
        if (ScriptedRadio::CommandNumber(line) == 2) t.radio.SendLater("R1|0|\n", 250);
    };
    bool inner = true;
    QTimer::singleShot(150, [&] { inner = t.channel.SendCommand("info"); });
    EXPECT_FALSE(t.channel.SendCommand("version"));
    EXPECT_FALSE(inner);
    EXPECT_EQ(t.channel.ReplyOf(1), "R1|0|");
}

TEST(CommandChannel, ACommandSentFromALineHandlerGetsItsReply) {
    Connected t(5000);
    t.AnswerAll();
    bool fromHandler = false;
    bool once = false;
    t.channel.HandleMeterStatus = [&](const QByteArray &line) {
        if (!line.contains("|meter")) return false;
        if (!once) {
            once = true;
            fromHandler = t.channel.SendCommand("info");
        }
        return true;
    };
    t.radio.Send("S1|meter 1.nam=A#\nS1|meter 2.nam=B#\n");
    ASSERT_TRUE(WaitUntil([&] { return once && t.channel.ReplyOf(1) == "R1|0|"; }, 3000));
    ASSERT_TRUE(WaitUntil([&] { return fromHandler; }, 3000));
}

TEST(CommandChannel, ALostConnectionEndsEveryWaitAtOnce) {
    Connected t(60000);
    QSignalSpy lost(&t.channel, &CommandChannel::ConnectionLost);
    t.radio.OnLine = [&](const QByteArray &line) {
        if (ScriptedRadio::CommandNumber(line) == 2) t.radio.DropClient();
    };
    bool inner = true;
    QTimer::singleShot(20, [&] { inner = t.channel.SendCommand("info"); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(t.channel.SendCommand("version"));
    EXPECT_FALSE(inner);
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(t.channel.IsConnected());
    EXPECT_FALSE(t.channel.SendCommand("info"));
    EXPECT_EQ(t.channel.CommandSeq, 2);
}

TEST(CommandChannel, AFailedConnectIsReportedWithItsReason) {
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    CommandChannel c;
    QSignalSpy failed(&c, &CommandChannel::ConnectFailed);
    QSignalSpy up(&c, &CommandChannel::Connected);
    c.ConnectToRadio(QStringLiteral("127.0.0.1"), closedPort);
    ASSERT_TRUE(WaitUntil([&] { return failed.count() > 0; }));
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    EXPECT_EQ(up.count(), 0);
    EXPECT_FALSE(c.IsConnected());
    // Reported once.
    EXPECT_FALSE(WaitUntil([&] { return failed.count() > 1; }, 100));
}

TEST(CommandChannel, CommandNumbersWrapToZero) {
    Connected t;
    t.AnswerAll();
    t.channel.CommandSeq = std::numeric_limits<qint32>::max() - 1;
    EXPECT_TRUE(t.channel.SendCommand("a"));
    EXPECT_TRUE(t.channel.SendCommand("b"));
    EXPECT_TRUE(t.channel.SendCommand("c"));
    EXPECT_EQ(t.radio.Received, "C2147483647|a\nC0|b\nC1|c\n");
    EXPECT_EQ(t.channel.CommandSeq, 1);
}

TEST(CommandChannel, KeepAliveIsOnAndANewConnectionStartsWithAnEmptyBuffer) {
    Connected t;
    EXPECT_EQ(t.channel.Socket().socketOption(QAbstractSocket::KeepAliveOption).toInt(), 1);
    t.radio.Send("S1|meter 1.nam=");
    ASSERT_TRUE(WaitUntil([&] { return !t.channel.ReceiveBuffer.isEmpty(); }));
    QSignalSpy lost(&t.channel, &CommandChannel::ConnectionLost);
    t.radio.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return lost.count() == 1; }));

    QSignalSpy up(&t.channel, &CommandChannel::Connected);
    t.channel.ConnectToRadio(QStringLiteral("127.0.0.1"), t.radio.Port());
    ASSERT_TRUE(WaitUntil([&] { return up.count() == 1 && t.radio.HasClient(); }));
    t.radio.Send("V1.4.0.0\n");
    ASSERT_TRUE(WaitUntil([&] { return !t.channel.ApiVersionText.isEmpty(); }));
    EXPECT_EQ(t.channel.ApiVersionText, "V1.4.0.0");
    EXPECT_TRUE(t.status.isEmpty());
}
