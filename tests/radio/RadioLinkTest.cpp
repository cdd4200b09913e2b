/*
 * Tests, over loopback, how RadioLink brings a radio's meter stream up and down around its command
 * connection. On connect it finds a free UDP port, announces it with "client udpport", then sends
 * "sub meter all", and datagrams on that port reach a MeterStreamReceiver that fills a MeterTable.
 * The scripted radio records each line it receives, and each test waits with WaitUntil for lines,
 * signals or counters.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QUdpSocket>

#include "radio/MeterStreamReceiver.h"
#include "radio/RadioLink.h"
#include "support/ScriptedRadio.h"
#include "support/TestSupport.h"

namespace {
struct Link {
    MeterTable table;
    // Members are built in declaration order, so the table exists before the receiver takes it and
    // the receiver before the link does.
    MeterStreamReceiver receiver{table};
    RadioLink link{receiver};
    ScriptedRadio radio;
    Link() {
        link.Channel.ReplyTimeoutMs = 300;
        link.MaxMeterPort = 65535;  // the held ports of the tests are ephemeral ones
    }
    void AnswerAll(const QByteArray &code = "0") {
        radio.OnLine = [this, code](const QByteArray &line) {
            // Lines without a command number give a negative n and get no reply; "C2|sub meter
            // all" is answered "R2|0|" by default.
            const int n = ScriptedRadio::CommandNumber(line);
            if (n >= 0) radio.Send("R" + QByteArray::number(n) + "|" + code + "|\n");
        };
    }
    void Connect() {
        link.ConnectRadio("127.0.0.1", QByteArray::number(radio.Port()));
        // Two lines mark a finished connect: the port announcement and the subscription.
        EXPECT_TRUE(WaitUntil([&] { return radio.Lines.size() >= 2; }));
    }
    // Where every connection's port search starts.
    void SearchFrom(int port) {
        link.FirstPort = port;
        // The counter sits one below the first port and steps up before each try, so FirstPort
        // 4994 starts at 4993 and the first bind tried is 4994.
        link.MeterPort = port - 1;
    }
};

bool PortFree(quint16 port) {
    QUdpSocket probe;
    // The probe socket is released when it goes out of scope, so a true result leaves the port
    // free again.
    return probe.bind(QHostAddress::AnyIPv4, port);
}

// A port held by a socket of the test, so the search must step over it.
struct HeldPort {
    QUdpSocket socket;
    quint16 port = 0;
    HeldPort() {
        // Port 0 lets the system pick an ephemeral port, which is why the fixture raises
        // MaxMeterPort to 65535.
        EXPECT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0));
        port = socket.localPort();
    }
};
}  // namespace

TEST(RadioLink, OnConnectTheMeterPortIsAnnouncedAndAllMetersSubscribed) {
    if (!PortFree(RadioLink::FirstMeterPort))
        GTEST_SKIP() << "port 4994 is in use on this machine; the injected-port tests cover this";
    Link t;
    t.AnswerAll();
    // 4993 is FirstMeterPort minus one, before any search has run.
    EXPECT_EQ(t.link.MeterPort, 4993);
    t.Connect();
    EXPECT_EQ(t.radio.Received, "C1|client udpport 4994\nC2|sub meter all\n");
    EXPECT_EQ(t.link.MeterPort, 4994);
    EXPECT_EQ(t.link.MeterUDPport.LocalPort(), 4994);
    EXPECT_EQ(t.receiver.RadioAddress, "127.0.0.1");
}

TEST(RadioLink, ThePortSearchStepsOverPortsInUse) {
    HeldPort held;
    Link t;
    t.AnswerAll();
    t.SearchFrom(held.port);
    t.Connect();
    ASSERT_GT(t.link.MeterPort, held.port);
    EXPECT_EQ(t.radio.Lines[0], "C1|client udpport " + QByteArray::number(t.link.MeterPort) + "\n");
    EXPECT_EQ(t.radio.Lines[1], "C2|sub meter all\n");
    EXPECT_EQ(t.link.MeterUDPport.LocalPort(), t.link.MeterPort);

    // The radio's meter datagrams now reach the receiver; status lines are answered meanwhile.
    QUdpSocket radioStream;
    const QByteArray d = MakeMeterDatagram({{19, 1234}});
    radioStream.writeDatagram(d, QHostAddress::LocalHost, static_cast<quint16>(t.link.MeterPort));
    ASSERT_TRUE(WaitUntil([&] { return t.receiver.SampleCount == 1; }));
    // Meter 19 carries raw value 1234 from the datagram into its table entry.
    EXPECT_EQ(t.table[19].RawValue, 1234);
}

TEST(RadioLink, TheSubscriptionFollowsWhateverTheFirstReply) {
    // One case answers every command with an error code, the other leaves AnswerAll unset so
    // nothing is answered.
    for (const QByteArray &code : {QByteArray("50000016"), QByteArray()}) {
        Link t;
        // The temporary HeldPort is destroyed at the end of this statement, so the search starts
        // at a port that has just been freed.
        t.SearchFrom(HeldPort().port);
        if (!code.isEmpty()) t.AnswerAll(code);
        t.Connect();
        ASSERT_EQ(t.radio.Lines.size(), 2);
        EXPECT_EQ(t.radio.Lines[1], "C2|sub meter all\n") << code.constData();
        EXPECT_TRUE(WaitUntil([&] { return t.link.Subscribed(); }));
    }
}

TEST(RadioLink, NoFreeMeterPortMeansNoCommandsAndIsReported) {
    HeldPort held;
    Link t;
    t.AnswerAll();
    t.SearchFrom(held.port);
    // The range is now the single held port, so the search fails after one step and leaves
    // MeterPort at held.port + 1.
    t.link.MaxMeterPort = held.port;
    EXPECT_FALSE(t.link.OpenMeterPort());
    EXPECT_EQ(t.link.MeterPort, held.port + 1);
    EXPECT_FALSE(t.link.MeterUDPport.Active());
    // Later searches on the same connection fail at once and leave the counter where it is.
    EXPECT_FALSE(t.link.OpenMeterPort());
    EXPECT_EQ(t.link.MeterPort, held.port + 1);

    QSignalSpy up(&t.link.Channel, &CommandChannel::Connected);
    QSignalSpy failed(&t.link, &RadioLink::MeterPortFailed);
    t.link.ConnectRadio("127.0.0.1", QByteArray::number(t.radio.Port()));
    ASSERT_TRUE(WaitUntil([&] { return up.count() == 1; }));
    ASSERT_EQ(failed.count(), 1);
    // Both signal values are held.port here, because the search started there and the range ends
    // there.
    EXPECT_EQ(failed.first().value(0).toInt(), held.port);
    EXPECT_EQ(failed.first().value(1).toInt(), held.port);
    // No line may arrive within 200 ms, yet the command connection stays up.
    EXPECT_FALSE(WaitUntil([&] { return !t.radio.Received.isEmpty(); }, 200));
    EXPECT_TRUE(t.link.Channel.IsConnected());
}

TEST(RadioLink, EveryConnectionSearchesFromTheFirstPortAgain) {
    Link t;
    t.AnswerAll();
    t.SearchFrom(HeldPort().port);
    const QByteArray announced = "client udpport " + QByteArray::number(t.link.FirstPort) + "\n";
    for (int round = 0; round < 3; ++round) {
        t.radio.Lines.clear();
        t.Connect();
        ASSERT_EQ(t.radio.Lines.size(), 2);
        EXPECT_TRUE(t.radio.Lines[0].endsWith(announced)) << t.radio.Lines[0].constData();
        QSignalSpy lost(&t.link.Channel, &CommandChannel::ConnectionLost);
        t.radio.DropClient();
        ASSERT_TRUE(WaitUntil([&] { return lost.count() == 1; }));
        // The port goes with the connection.
        EXPECT_FALSE(t.link.MeterUDPport.Active());
        // After a loss the counter is back at FirstPort - 1, so the next round announces FirstPort
        // again.
        EXPECT_EQ(t.link.MeterPort, t.link.FirstPort - 1);
    }
}

TEST(RadioLink, ConnectRadioTakesTheHostTextAndAnyPortText) {
    Link t;
    QSignalSpy failed(&t.link.Channel, &CommandChannel::ConnectFailed);
    // Not a number: port 0, which cannot connect; the address is still taken.
    EXPECT_TRUE(t.link.ConnectRadio("127.0.0.1", "49x2"));
    EXPECT_EQ(t.receiver.RadioAddress, "127.0.0.1");
    ASSERT_TRUE(WaitUntil([&] { return failed.count() == 1; }));

    // While connected, a second ConnectRadio changes nothing.
    t.AnswerAll();
    t.SearchFrom(HeldPort().port);
    t.Connect();
    // While connected, ConnectRadio returns false and keeps the first address.
    EXPECT_FALSE(t.link.ConnectRadio("127.0.0.2", "4992"));
    EXPECT_EQ(t.receiver.RadioAddress, "127.0.0.1");
    EXPECT_TRUE(t.link.Channel.IsConnected());
}

TEST(RadioLink, ASilentRadioIsLostAndATalkingOneIsNot) {
    Link t;
    t.AnswerAll();
    t.SearchFrom(HeldPort().port);
    t.link.SilenceTimeoutMs = 400;
    QSignalSpy lost(&t.link.Channel, &CommandChannel::ConnectionLost);
    t.Connect();
    ASSERT_TRUE(WaitUntil([&] { return t.link.Subscribed(); }));

    // Meter datagrams keep it alive, well past the time-out.
    QUdpSocket stream;
    QTimer talk;
    QObject::connect(&talk, &QTimer::timeout, [&] {
        stream.writeDatagram(MakeMeterDatagram({{1, 5}}), QHostAddress::LocalHost,
                             quint16(t.link.MeterPort));
    });
    talk.start(50);
    // Datagrams every 50 ms over 1200 ms, three time-outs long, keep the radio from being lost;
    // about 24 are sent, and more than 10 must be accepted.
    EXPECT_FALSE(WaitUntil([&] { return lost.count() > 0; }, 1200));
    EXPECT_GT(t.receiver.Accepted, 10u);

    // Then nothing at all, while the connection stays open: lost after the time-out.
    talk.stop();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(WaitUntil([&] { return lost.count() == 1; }, 3000));
    // 350 rather than 400 leaves room for timer slack.
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_FALSE(t.link.Channel.IsConnected());
    EXPECT_FALSE(t.link.MeterUDPport.Active());
    EXPECT_FALSE(t.link.Subscribed());
}

TEST(RadioLink, ShutdownUnsubscribesOnlyWhenConnectedAndSendsNothingAfter) {
    Link t;
    t.AnswerAll();
    bool done = false;
    t.link.Shutdown([&] { done = true; });
    ASSERT_TRUE(WaitUntil([&] { return done; }, 1000));
    // With no connection, Shutdown still calls back, and the zero sequence shows no command was
    // sent.
    EXPECT_EQ(t.link.Channel.CommandSeq, 0);

    Link u;
    u.AnswerAll();
    u.SearchFrom(HeldPort().port);
    u.Connect();
    done = false;
    u.link.Shutdown([&] { done = true; });
    ASSERT_TRUE(WaitUntil([&] { return done; }));
    ASSERT_EQ(u.radio.Lines.size(), 3);
    // The unsubscription is the third command, after C1 and C2 from connecting.
    EXPECT_EQ(u.radio.Lines[2], "C3|unsub meter all\n");
    EXPECT_FALSE(u.link.ConnectRadio("127.0.0.1", QByteArray::number(u.radio.Port())));
    // After Shutdown, no new connection is taken, and SendCommand returns -1.
    EXPECT_EQ(u.link.Channel.SendCommand("info"), -1);
}
