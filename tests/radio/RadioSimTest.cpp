#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QUdpSocket>

#include "radio/Datagram.h"
#include "radio/RadioSession.h"
#include "support/TestSupport.h"

namespace {
// The program's radio session, finding the simulator by discovery and connecting to it.
struct Station {
    RadioSession session;
    CommandChannel &channel = session.Channel;
    QByteArrayList status;
    QProcess sim;

    Station() {
        // Every meter status line is kept as received, then applied as always.
        channel.HandleMeterStatus = [this](const QByteArray &line) {
            if (!session.HandleMeterStatus(line)) return false;
            status.append(line);
            return true;
        };
        RadioSession::Options o;
        o.discoveryPort = 0;
        o.maxMeterPort = 65535;
        QUdpSocket probe;  // a free base for the meter port search
        probe.bind(QHostAddress::AnyIPv4, 0);
        o.firstMeterPort = probe.localPort();
        session.SetOptions(o);
    }
    ~Station() {
        sim.kill();
        sim.waitForFinished(5000);
    }
    // Starts the simulator announcing itself to our discovery port.
    void Start(const QStringList &extra) {
        ASSERT_TRUE(session.StartDiscovery());
        // Listening again later binds the same port, where the simulator announces.
        const quint16 port = session.DiscoveryUDPport.LocalPort();
        session.DiscoveryUDPport.Port = port;
        QStringList args = {"--tcp-port",          "0",         "--discovery-port",
                            QString::number(port), "--seconds", "60"};
        sim.start(QStringLiteral(RADIOSIM_PATH), args + extra);
        ASSERT_TRUE(sim.waitForStarted(10000));
    }
};
}  // namespace

TEST(RadioSim, FoundByDiscoveryItStreamsMetersAfterTheSubscription) {
    Station s;
    s.channel.ReplyTimeoutMs = 5000;
    QSignalSpy heard(&s.session.DiscoveryUDPport, &DiscoveryListener::DatagramReceived);
    s.Start({"--split-lines", "--crlf", "--reorder-replies"});
    // Discovery finds it, AutoRun connects, the port is announced and meters subscribed.
    ASSERT_TRUE(WaitUntil([&] { return s.channel.ReplyOf(2) == "R2|0|"; }, 20000));
    // A real radio's announcement: discovery class, text ended by NUL and padded to words.
    ASSERT_GE(heard.count(), 1);
    const QByteArray announcement = heard.first().first().toByteArray();
    EXPECT_TRUE(IsDiscoveryPacket(announcement));
    EXPECT_EQ(announcement.size() % 4, 0);
    EXPECT_TRUE(announcement.endsWith('\0'));
    EXPECT_EQ(ReadWordBE(announcement, 3) * 4, announcement.size());  // size in words
    EXPECT_EQ(s.session.Radios.count(), 1);
    EXPECT_EQ(s.session.Radios.Radio(0).ip, "127.0.0.1");
    EXPECT_EQ(s.session.Radios.Radio(0).model, "RADIO-6500M");
    EXPECT_EQ(s.channel.ReplyOf(1), "R1|0|");
    EXPECT_EQ(s.channel.ApiVersionText, "V1.4.0.0");
    EXPECT_DOUBLE_EQ(s.channel.ApiVersionNumber, 1.4);
    EXPECT_EQ(s.status.size(), 31);
    for (const QByteArray &line : s.status) {
        EXPECT_TRUE(line.endsWith("#\r\n")) << line.constData();
    }

    // Meter datagrams from 127.0.0.1 at the real rate; idle transmit meters read -32000.
    ASSERT_TRUE(WaitUntil([&] { return s.session.Stream.SampleCount >= 20; }, 10000));
    ASSERT_GE(s.session.Meters.count(), 22);
    EXPECT_EQ(s.session.Meters[3].RawValue, -32000);  // CODEC, idle while receiving
    EXPECT_EQ(s.session.Meters[21].RawValue, 128);    // SWR 1.0 while receiving

    // The remaining commands of the program are answered too.
    const CommandResult info = SendAndWait(s.channel, "info");
    EXPECT_TRUE(info.ok());
    EXPECT_TRUE(info.reply.startsWith("R3|0|model=\"RADIO-6500\"")) << info.reply.constData();
    const CommandResult version = SendAndWait(s.channel, "version");
    EXPECT_TRUE(version.ok());
    EXPECT_TRUE(version.reply.startsWith("R4|0|RADIOSW-MB=")) << version.reply.constData();
    EXPECT_TRUE(SendAndWait(s.channel, "unsub meter all").ok());
}

TEST(RadioSim, MisbehavingRadios) {
    {
        Station s;
        s.channel.ReplyTimeoutMs = 300;
        s.Start({"--no-reply"});
        ASSERT_TRUE(WaitUntil([&] { return s.channel.CommandSeq == 2; }, 20000));
        EXPECT_EQ(SendAndWait(s.channel, "info").outcome, CommandResult::NoSuccess);
        EXPECT_TRUE(s.channel.ReplyOf(1).isEmpty());
    }
    {
        Station s;
        s.channel.ReplyTimeoutMs = 300;
        s.Start({"--fail-commands"});
        ASSERT_TRUE(WaitUntil([&] { return s.channel.ReplyOf(2).startsWith("R2|5"); }, 20000));
        EXPECT_EQ(SendAndWait(s.channel, "info").outcome, CommandResult::NoSuccess);
        EXPECT_TRUE(s.status.isEmpty());
    }
    {
        Station s;
        s.Start({"--churn"});
        const auto has = [&](const QByteArray &text) {
            return std::any_of(s.status.begin(), s.status.end(),
                               [&](const QByteArray &l) { return l.contains(text); });
        };
        ASSERT_TRUE(WaitUntil([&] { return has("S0|meter 25 removed"); }, 20000));
        ASSERT_TRUE(WaitUntil([&] { return has("S0|meter 25.src=SLC#"); }, 20000));
    }
    {
        Station s;
        QSignalSpy lost(&s.channel, &CommandChannel::ConnectionLost);
        s.Start({"--drop-after", "1"});
        ASSERT_TRUE(WaitUntil([&] { return lost.count() == 1; }, 20000));
        EXPECT_FALSE(s.channel.IsConnected());
    }
}

TEST(RadioSim, ASimulatedRadioThatFallsSilentIsLostAndFoundAgainWhenItReturns) {
    Station s;
    s.session.SilenceTimeoutMs = 1000;
    QSignalSpy lost(&s.channel, &CommandChannel::ConnectionLost);
    QSignalSpy up(&s.channel, &CommandChannel::Connected);
    s.Start({"--silent-after", "2", "--silent-for", "3", "--serial", "SIM-7"});
    ASSERT_TRUE(WaitUntil([&] { return s.session.Subscribed(); }, 20000));
    // Silent with its connection open: lost about a second later; announced again on return.
    ASSERT_TRUE(WaitUntil([&] { return lost.count() == 1; }, 8000));
    EXPECT_FALSE(s.channel.IsConnected());
    const bool back = WaitUntil([&] { return up.count() == 2 && s.session.Subscribed(); }, 10000);
    ASSERT_TRUE(back) << s.sim.readAllStandardOutput().constData();
    EXPECT_EQ(s.session.Radios.Radio(0).serial, "SIM-7");
}

TEST(RadioSim, ARestlessRadioMovesEveryMeterInEveryDatagramAtTheRateAsked) {
    // Told of every datagram carrying forward power, and of whether its value moved.
    struct Watcher : MeterWatcher {
        const MeterTable *table = nullptr;
        int told = 0, moved = 0;
        qint32 last = 0;
        void MeterUpdated(int meter) override {
            const qint32 raw = (*table)[meter].RawValue;
            moved += told > 0 && raw != last;
            last = raw;
            ++told;
        }
    };
    for (const int rate : {28, 40}) {
        SCOPED_TRACE(rate);
        Station s;
        Watcher power;
        power.table = &s.session.Meters;
        s.session.Stream.Watch(19, &power);
        s.Start({"--restless", "--rate", QString::number(rate)});
        ASSERT_TRUE(WaitUntil([&] { return s.session.Stream.Accepted >= 3; }, 20000));
        const quint64 from = s.session.Stream.Accepted;
        power.told = power.moved = 0;
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(WaitUntil([&] { return s.session.Stream.Accepted >= from + quint64(rate); }));
        const quint64 datagrams = s.session.Stream.Accepted - from;
        // Every datagram carried it, each time with another value.
        EXPECT_EQ(quint64(power.told), datagrams);
        EXPECT_EQ(power.moved, power.told - 1);
        // Every meter of the radio is in every datagram.
        for (int meter = 1; meter <= 31; ++meter)
            EXPECT_GE(s.session.Meters[meter].Arrivals, datagrams) << meter;
        // About the rate asked (a loaded machine may deliver later, never much sooner).
        EXPECT_GE(clock.elapsed(), 1000 * int(datagrams) / (rate * 3 / 2));
        s.session.Stream.Unwatch(&power);
    }
}
