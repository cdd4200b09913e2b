/*
 * Tests CommandChannel's handling of the radio's line protocol, both by feeding bytes straight
 * into OnTcpData with no socket and over loopback against a ScriptedRadio. Incoming lines end at
 * line feeds. Lines starting with R are replies and lines starting with V are version lines, while
 * lines the HandleMeterStatus callback accepts go to it. Commands are numbered and sent as
 * "C<n>|text\n". Each ends through its continuation: ok only on "R<n>|0|" before its own deadline,
 * NoSuccess at the deadline, NotSent without a connection. Send records the outcome and fails the
 * test if a continuation runs twice.
 */
#include <gtest/gtest.h>

#if defined(__linux__)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>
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
    // Waits for both sides: one Connected signal and the radio's own view of a client, so tests
    // never send before the radio can receive.
    explicit Connected(int timeoutMs = 300) {
        channel.ReplyTimeoutMs = timeoutMs;
        QSignalSpy up(&channel, &CommandChannel::Connected);
        channel.ConnectToRadio(QStringLiteral("127.0.0.1"), radio.Port());
        EXPECT_TRUE(WaitUntil([&] { return up.count() == 1 && radio.HasClient(); }));
    }
    // Answers every command with the given code once its line arrives.
    void AnswerAll(const QByteArray &code = "0") {
        // Replaces any earlier handler. code is captured by value because the lambda outlives this
        // call. For "C3|info\n" it sends "R3|0|\n" with the default code, while lines without a
        // command number give n below zero and get no answer.
        radio.OnLine = [this, code](const QByteArray &line) {
            const int n = ScriptedRadio::CommandNumber(line);
            if (n >= 0) radio.Send("R" + QByteArray::number(n) + "|" + code + "|\n");
        };
    }
};

// A command's outcome, once it has come, and how long after sending.
struct Sent {
    bool done = false;
    CommandResult result;
    // Stays -1 until the continuation has run.
    qint64 tookMs = -1;
};

// The result and clock are shared with the continuation, which may run long after Send returns.
// The clock starts before SendCommand, so tookMs includes any time spent inside it. No owner
// object is passed.
std::shared_ptr<Sent> Send(CommandChannel &c, QByteArrayView cmd) {
    auto sent = std::make_shared<Sent>();
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    c.SendCommand(cmd, nullptr, [sent, clock](const CommandResult &r) {
        EXPECT_FALSE(sent->done) << "ended twice";
        sent->done = true;
        sent->result = r;
        sent->tookMs = clock->elapsed();
    });
    return sent;
}

bool Done(const std::shared_ptr<Sent> &sent, int timeoutMs = 5000) {
    return WaitUntil([&] { return sent->done; }, timeoutMs);
}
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
    // The reply is stored without its CR LF, while status lines keep theirs.
    EXPECT_EQ(c.LastReply, "R5|0|");
    EXPECT_TRUE(c.ReceiveBuffer.isEmpty());

    // "R" first is a reply even with "|meter"; "V" with "|meter" is a status line.
    c.OnTcpData("R9|0|x|meter\nV1|meter 4.nam=D#\nM10000001|Client connected\nH0B86CBBE\n");
    EXPECT_EQ(c.LastReply, "R9|0|x|meter");
    ASSERT_EQ(l.status.size(), 4);
    EXPECT_EQ(l.status[3], "V1|meter 4.nam=D#\n");
    // The V line holding |meter went to the status handler, so no version was taken from it.
    EXPECT_TRUE(c.ApiVersionText.isEmpty());

    // Byte by byte.
    for (const char ch : QByteArray("V1.4.0.0\n"))
        c.OnTcpData(QByteArrayView(&ch, 1));
    // Pieces of a single byte still build the line, and the version text is stored without its
    // line feed.
    EXPECT_EQ(c.ApiVersionText, "V1.4.0.0");
}

TEST(CommandChannel, StatusLinesWithoutAParserNeverReachTheVersionHandler) {
    CommandChannel c;
    // With no HandleMeterStatus set, a V line holding |meter is still not taken as a version, but
    // the next plain V line is.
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
    // These pieces continue the dropped line up to its line feed and are discarded with it. The
    // only status line counted afterwards is meter 1.
    c.OnTcpData("more|meter of the same line");
    c.OnTcpData("|meter still\nR1|0|\nS1|meter 1.nam=A#\n");
    EXPECT_EQ(c.LastReply, "R1|0|");
    ASSERT_EQ(l.status.size(), 1);
    EXPECT_EQ(l.status[0], "S1|meter 1.nam=A#\n");

    // Whole in one piece: dropped too. A line of exactly the cap is kept.
    c.OnTcpData(longStatus + "\nS1|meter 2.nam=B#\n");
    ASSERT_EQ(l.status.size(), 2);
    EXPECT_EQ(l.status[1], "S1|meter 2.nam=B#\n");
    // The 9-byte prefix plus MaxLineBytes - 9 bytes makes exactly MaxLineBytes before the line
    // feed, so the stored line, feed included, is MaxLineBytes + 1 bytes. The cap counts the bytes
    // before the feed.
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
        // Throws on the first line, and the channel must carry on regardless.
        if (line.contains("hi=x")) throw std::runtime_error("HI is not a number");
        return true;
    };
    c.OnTcpData("S1|meter 1.hi=x#\nS1|meter 2.nam=B#\nR4|0|\nV1.3\n");
    // Both status lines reached the handler, and the reply and the version after them were still
    // handled.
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
    // Characters 2 to 4 are parsed as the number: "V2.10.5" gives "2.1", "V1" gives "1", "V 1.2"
    // gives " 1." read as 1.0, and "Vx.y.z" gives 0. The number starts at 9, so every case shows
    // it being overwritten, even by 0.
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
    // A long time-out, so ending within 1 s shows the refusal is immediate.
    c.ReplyTimeoutMs = 60000;
    const auto sent = Send(c, "info");
    ASSERT_TRUE(Done(sent, 1000));  // at once, not at the deadline
    EXPECT_EQ(sent->result.outcome, CommandResult::NotSent);
    EXPECT_TRUE(sent->result.reply.isEmpty());
    // CommandSeq is not advanced for a command that was never sent.
    EXPECT_EQ(c.CommandSeq, 0);
    // The overload without a continuation reports the refusal as -1.
    EXPECT_EQ(c.SendCommand("info"), -1);
}

TEST(CommandChannel, CommandsAreNumberedTrimmedAndCompletedByTheirSuccessReply) {
    Connected t;
    t.AnswerAll();
    // The leading space and trailing CR are trimmed and numbering starts at 1, so the radio
    // receives "C1|info".
    auto sent = Send(t.channel, " info\r");
    ASSERT_TRUE(Done(sent));
    EXPECT_TRUE(sent->result.ok());
    EXPECT_EQ(sent->result.reply, "R1|0|");
    sent = Send(t.channel, "sub meter all");
    ASSERT_TRUE(Done(sent));
    EXPECT_TRUE(sent->result.ok());
    EXPECT_EQ(t.radio.Received, "C1|info\nC2|sub meter all\n");
    // ReplyOf keeps each command's reply by number after completion, and PendingCount 0 shows that
    // no command is still waiting.
    EXPECT_EQ(t.channel.ReplyOf(2), "R2|0|");
    EXPECT_EQ(t.channel.PendingCount(), 0);

    // Reply with a body, CR LF ended, split over pieces and behind a status line.
    t.radio.OnLine = [&](const QByteArray &line) {
        const QByteArray n = QByteArray::number(ScriptedRadio::CommandNumber(line));
        t.radio.Send("S1|meter 1.nam=A#\r\nR" + n + "|0|RADIOSW-MB=3.2");
        t.radio.SendLater("9.3374\r\n", 20);
    };
    sent = Send(t.channel, "version");
    ASSERT_TRUE(Done(sent));
    EXPECT_TRUE(sent->result.ok());
    EXPECT_EQ(sent->result.reply, "R3|0|RADIOSW-MB=3.29.3374");
    EXPECT_EQ(t.channel.LastReply, sent->result.reply);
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
    // Each case gets a fresh connection, so the command is always number 1.
    for (const char *answer : answers) {
        Connected t(200);
        t.radio.OnLine = [&](const QByteArray &) { t.radio.Send(answer); };
        const auto sent = Send(t.channel, "info");
        ASSERT_TRUE(Done(sent)) << answer;
        EXPECT_EQ(sent->result.outcome, CommandResult::NoSuccess) << answer;
        // 190 rather than 200 allows for timer granularity. The command must run until its
        // deadline.
        EXPECT_GE(sent->tookMs, 190) << answer;
        // Only a line starting "R1|" is recorded as command 1's reply, trimmed. "R1|50000015|\n"
        // and "R1|0\n" are recorded although they fail, while "R01|0|\n" and "R17|0|\n" leave
        // ReplyOf(1) empty.
        const QByteArray recorded =
            QByteArray(answer).startsWith("R1|") ? QByteArray(answer).trimmed() : QByteArray();
        EXPECT_EQ(t.channel.ReplyOf(1), recorded) << answer;
        EXPECT_EQ(sent->result.reply, recorded) << answer;
    }
}

TEST(CommandChannel, AReplyAfterTheDeadlineDoesNotCount) {
    Connected t(150);
    // The reply comes at 400 ms, well after the 150 ms deadline.
    t.radio.OnLine = [&](const QByteArray &) { t.radio.SendLater("R1|0|\n", 400); };
    auto sent = Send(t.channel, "info");
    ASSERT_TRUE(Done(sent));
    EXPECT_EQ(sent->result.outcome, CommandResult::NoSuccess);
    // It is still recorded when it comes, and the next command is not confused by it.
    ASSERT_TRUE(WaitUntil([&] { return t.channel.ReplyOf(1) == "R1|0|"; }));
    // The late reply did not turn the result into a success, and running the continuation again
    // would also fail Send's check.
    EXPECT_EQ(sent->result.outcome, CommandResult::NoSuccess);
    t.AnswerAll();
    sent = Send(t.channel, "info");
    ASSERT_TRUE(Done(sent));
    EXPECT_TRUE(sent->result.ok());
    // The next command is number 2 and succeeds on its own reply.
    EXPECT_EQ(t.radio.Lines.last(), "C2|info\n");
}

TEST(CommandChannel, InterleavedCommandsKeepTheirOwnRepliesAndDeadlines) {
    // Command 1 waits; 50 ms later command 2 is sent. The radio answers only as the case says,
    // in the order given, once both have arrived.
    const struct {
        const char *name;
        QByteArrayList answers;
        bool first, second;
    } cases[] = {
        {"both, out of order", {"R2|0|\n", "R1|0|\n"}, true, true},
        {"both, in order", {"R1|0|\n", "R2|0|\n"}, true, true},
        {"first only", {"R1|0|\n"}, true, false},
        {"second only", {"R2|0|\n"}, false, true},
        {"second fails", {"R2|5000002C|\n", "R1|0|\n"}, true, false},
    };
    for (const auto &tc : cases) {
        Connected t(400);
        // Nothing is answered until command 2 arrives. Then every answer of the case is sent at
        // once.
        t.radio.OnLine = [&](const QByteArray &line) {
            if (ScriptedRadio::CommandNumber(line) != 2) return;
            for (const QByteArray &a : tc.answers)
                t.radio.Send(a);
        };
        const auto first = Send(t.channel, "version");
        std::shared_ptr<Sent> second;
        // Sent from the event loop 50 ms later, so both commands are pending together.
        QTimer::singleShot(50, [&] { second = Send(t.channel, "info"); });
        ASSERT_TRUE(WaitUntil([&] { return first->done && second && second->done; }));
        EXPECT_EQ(first->result.ok(), tc.first) << tc.name;
        EXPECT_EQ(second->result.ok(), tc.second) << tc.name;
        // A command that failed ran its own full time, neither ended nor stretched by the other.
        for (const auto &s : {first, second}) {
            if (s->result.ok()) continue;
            // A failed command must wait out the 400 ms from its own send, allowing 10 ms for
            // timer granularity. The upper bound leaves room for slow scheduling.
            EXPECT_GE(s->tookMs, 390) << tc.name;
            EXPECT_LT(s->tookMs, 1400) << tc.name;
        }
    }
}

TEST(CommandChannel, EveryDeadlineEndsItsOwnCommandHoweverCommandsInterleave) {
    // A radio that answers nothing; commands go out while others wait, as the snapshot opened
    // during start-up does. Each ends at its own deadline: none waits for another.
    Connected t(300);
    QList<std::shared_ptr<Sent>> sent;
    sent.append(Send(t.channel, "client udpport 4994"));
    // Sends at 100, 200 and 350 ms. The last goes out after the first command has already timed
    // out at 300 ms.
    for (int delay : {100, 200, 350}) {
        QTimer::singleShot(delay, [&] { sent.append(Send(t.channel, "info")); });
    }
    ASSERT_TRUE(WaitUntil([&] {
        return sent.size() == 4 &&
               std::all_of(sent.begin(), sent.end(), [](auto &s) { return s->done; });
    }));
    for (const auto &s : sent) {
        EXPECT_EQ(s->result.outcome, CommandResult::NoSuccess);
        // Each waited at least its own 300 ms, less 10 ms for timer granularity.
        EXPECT_GE(s->tookMs, 290);
        EXPECT_LT(s->tookMs, 1000);  // never the sum of the waits before it
    }
}

TEST(CommandChannel, ACommandSentFromALineHandlerGetsItsReply) {
    Connected t(5000);
    t.AnswerAll();
    std::shared_ptr<Sent> fromHandler;
    t.channel.HandleMeterStatus = [&](const QByteArray &line) {
        if (!line.contains("|meter")) return false;
        // Sends from inside the status handler while the channel is still dispatching incoming
        // data. Only the first status line sends, and the second is just collected.
        if (!fromHandler) fromHandler = Send(t.channel, "info");
        return true;
    };
    t.radio.Send("S1|meter 1.nam=A#\nS1|meter 2.nam=B#\n");
    ASSERT_TRUE(WaitUntil([&] { return fromHandler && fromHandler->done; }, 3000));
    EXPECT_TRUE(fromHandler->result.ok());
}

TEST(CommandChannel, ALostConnectionEndsEveryCommandAtOnce) {
    Connected t(60000);
    QSignalSpy lost(&t.channel, &CommandChannel::ConnectionLost);
    t.radio.OnLine = [&](const QByteArray &line) {
        // Drops the connection once command 2 arrives, while both commands are still waiting.
        if (ScriptedRadio::CommandNumber(line) == 2) t.radio.DropClient();
    };
    const auto first = Send(t.channel, "version");
    const auto second = Send(t.channel, "info");
    ASSERT_TRUE(WaitUntil([&] { return first->done && second->done; }, 10000));
    // Both end NotSent at the loss, long before their 60 s deadline.
    EXPECT_EQ(first->result.outcome, CommandResult::NotSent);
    EXPECT_EQ(second->result.outcome, CommandResult::NotSent);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(t.channel.IsConnected());
    EXPECT_EQ(t.channel.SendCommand("info"), -1);
    // The refused command after the loss took no number, so 2 is still the last one sent.
    EXPECT_EQ(t.channel.CommandSeq, 2);
}

TEST(CommandChannel, TheLastCommandCancelsTheRestAndNothingFollowsIt) {
    Connected t(5000);
    // The radio answers only the unsubscription.
    t.radio.OnLine = [&](const QByteArray &line) {
        if (line.endsWith("|unsub meter all"))
            t.radio.Send("R" + QByteArray::number(ScriptedRadio::CommandNumber(line)) + "|0|\n");
    };
    // A continuation that would go on sending when its command ends.
    std::shared_ptr<Sent> next;
    const auto waiting = std::make_shared<Sent>();
    // This continuation sends another command as soon as its own command ends. That command must
    // be refused, because the last command has been issued.
    t.channel.SendCommand("client udpport 4994", nullptr, [&, waiting](const CommandResult &r) {
        waiting->done = true;
        waiting->result = r;
        next = Send(t.channel, "sub meter all");
    });
    const auto last = std::make_shared<Sent>();
    t.channel.SendLastCommand("unsub meter all", nullptr, [last](const CommandResult &r) {
        last->done = true;
        last->result = r;
    });
    ASSERT_TRUE(WaitUntil([&] { return waiting->done && last->done && next && next->done; }));
    EXPECT_EQ(waiting->result.outcome, CommandResult::NotSent);
    EXPECT_EQ(next->result.outcome, CommandResult::NotSent);
    EXPECT_TRUE(last->result.ok());
    // Only these two lines reach the radio, so the continuation's sub meter all was never sent.
    EXPECT_EQ(t.radio.Lines, (QByteArrayList{"C1|client udpport 4994\n", "C2|unsub meter all\n"}));
}

TEST(CommandChannel, AContinuationWhoseOwnerIsGoneIsDropped) {
    Connected t(100);
    bool ran = false;
    {
        QObject owner;
        // The owner is destroyed before this command's deadline.
        t.channel.SendCommand("info", &owner, [&](const CommandResult &) { ran = true; });
    }
    // Same 100 ms time-out and sent later, so once it ends the first command's deadline has passed
    // and its continuation would already have run.
    const auto after = Send(t.channel, "info");  // ends later than the first
    ASSERT_TRUE(Done(after));
    EXPECT_FALSE(ran);
}

TEST(CommandChannel, AnAbandonedConnectionIsLostLikeAClosedOne) {
    Connected t(60000);
    QSignalSpy lost(&t.channel, &CommandChannel::ConnectionLost);
    const auto sent = Send(t.channel, "info");
    // The reason given here is passed on as the ConnectionLost argument.
    t.channel.Abandon(QStringLiteral("silent"));
    ASSERT_TRUE(Done(sent));
    EXPECT_EQ(sent->result.outcome, CommandResult::NotSent);
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost.first().first().toString(), QStringLiteral("silent"));
    EXPECT_FALSE(t.channel.IsConnected());
    // The radio sees the connection end too.
    EXPECT_TRUE(WaitUntil([&] { return !t.radio.HasClient(); }));
}

TEST(CommandChannel, AFailedConnectIsReportedWithItsReason) {
    quint16 closedPort = 0;
    {
        // Listening on port 0 and closing at once leaves a port that nothing listens on.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    CommandChannel c;
    QSignalSpy failed(&c, &CommandChannel::ConnectFailed);
    QSignalSpy up(&c, &CommandChannel::Connected);
    c.ConnectToRadio(QStringLiteral("127.0.0.1"), closedPort);
    ASSERT_TRUE(WaitUntil([&] { return failed.count() > 0; }));
    // The reason text must not be empty.
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    EXPECT_EQ(up.count(), 0);
    EXPECT_FALSE(c.IsConnected());
    // Reported once.
    EXPECT_FALSE(WaitUntil([&] { return failed.count() > 1; }, 100));
}

TEST(CommandChannel, CommandNumbersWrapToZero) {
    Connected t;
    t.AnswerAll();
    // CommandSeq holds the last number used. From max - 1, a gets 2147483647, b wraps to 0 and c
    // gets 1, which leaves CommandSeq at 1.
    t.channel.CommandSeq = std::numeric_limits<qint32>::max() - 1;
    for (const char *cmd : {"a", "b", "c"}) {
        const auto sent = Send(t.channel, cmd);
        ASSERT_TRUE(Done(sent));
        EXPECT_TRUE(sent->result.ok()) << cmd;
    }
    EXPECT_EQ(t.radio.Received, "C2147483647|a\nC0|b\nC1|c\n");
    EXPECT_EQ(t.channel.CommandSeq, 1);
}

TEST(CommandChannel, KeepAliveIsOnAndANewConnectionStartsWithAnEmptyBuffer) {
    Connected t;
    EXPECT_EQ(t.channel.Socket().socketOption(QAbstractSocket::KeepAliveOption).toInt(), 1);
#if defined(Q_OS_LINUX)
    // A dead peer is found within about 15 s: idle 5 s, then 5 probes 2 s apart.
    const int fd = int(t.channel.Socket().socketDescriptor());
    int idle = 0, interval = 0, probes = 0;
    socklen_t len = sizeof(int);
    ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &len);
    ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, &len);
    ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, &len);
    // Only the sum is bounded, so any settings totalling 15 s or less pass.
    EXPECT_LE(idle + interval * probes, 15);
    EXPECT_GT(idle, 0);
#endif
    // A partial line is left in the buffer when the radio drops the client.
    t.radio.Send("S1|meter 1.nam=");
    ASSERT_TRUE(WaitUntil([&] { return !t.channel.ReceiveBuffer.isEmpty(); }));
    QSignalSpy lost(&t.channel, &CommandChannel::ConnectionLost);
    t.radio.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return lost.count() == 1; }));

    QSignalSpy up(&t.channel, &CommandChannel::Connected);
    t.channel.ConnectToRadio(QStringLiteral("127.0.0.1"), t.radio.Port());
    ASSERT_TRUE(WaitUntil([&] { return up.count() == 1 && t.radio.HasClient(); }));
    // Had the old partial line still been buffered, this would have joined it into one status
    // line. The version being read and status staying empty show that the buffer was emptied.
    t.radio.Send("V1.4.0.0\n");
    ASSERT_TRUE(WaitUntil([&] { return !t.channel.ApiVersionText.isEmpty(); }));
    EXPECT_EQ(t.channel.ApiVersionText, "V1.4.0.0");
    EXPECT_TRUE(t.status.isEmpty());
}
