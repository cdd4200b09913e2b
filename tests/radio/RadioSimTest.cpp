#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QUdpSocket>

#include "radio/Datagram.h"
#include "radio/DiscoveryController.h"
#include "radio/MeterStreamReceiver.h"
#include "radio/RadioLink.h"
#include "support/TestSupport.h"

namespace {
// The program found by discovery and connected, as the main window does it.
struct Station {
    MeterTable table;
    MeterStreamReceiver receiver{table};
    RadioLink link{receiver};
    RadioTable radios;
    QByteArrayList tokens;
    DiscoveryController discovery{radios, tokens};
    QByteArrayList status;
    QProcess sim;

    Station() {
        link.Channel.HandleMeterStatus = [this](const QByteArray &line) {
            if (!line.contains("|meter")) return false;
            status.append(line);
            return true;
        };
        link.MaxMeterPort = 65535;
        QUdpSocket probe;  // a free base for the meter port search
        probe.bind(QHostAddress::AnyIPv4, 0);
        link.FirstPort = probe.localPort();
        link.MeterPort = link.FirstPort - 1;
        discovery.AutoRun = [] { return true; };
        discovery.ConnectRadio = [this](const QByteArray &ip, const QByteArray &port,
                                        const TRadioRec &) {
            link.ConnectRadio(ip, port);
            discovery.StopListening();
        };
        discovery.DiscoveryUDPport.Port = 0;
    }
    ~Station() {
        sim.kill();
        sim.waitForFinished(5000);
    }
    // Starts the simulator announcing itself to our discovery port.
    void Start(const QStringList &extra) {
        ASSERT_TRUE(discovery.StartDiscovery());
        // Listening again later binds the same port, where the simulator announces.
        discovery.DiscoveryUDPport.Port = discovery.DiscoveryUDPport.LocalPort();
        QStringList args = {
            "--tcp-port",       "0",
            "--discovery-port", QString::number(discovery.DiscoveryUDPport.LocalPort()),
            "--seconds",        "60"};
        sim.start(QStringLiteral(RADIOSIM_PATH), args + extra);
        ASSERT_TRUE(sim.waitForStarted(10000));
    }
};
}  // namespace

TEST(RadioSim, FoundByDiscoveryItStreamsMetersAfterTheSubscription) {
    Station s;
    s.link.Channel.ReplyTimeoutMs = 5000;
    QSignalSpy heard(&s.discovery.DiscoveryUDPport, &DiscoveryListener::DatagramReceived);
    s.Start({"--split-lines", "--crlf", "--reorder-replies"});
    // Discovery finds it, AutoRun connects, the port is announced and meters subscribed.
    ASSERT_TRUE(WaitUntil([&] { return s.link.Channel.ReplyOf(2) == "R2|0|"; }, 20000));
    // A real radio's announcement: discovery class, text ended by NUL and padded to words.
    ASSERT_GE(heard.count(), 1);
    const QByteArray announcement = heard.first().first().toByteArray();
    EXPECT_TRUE(IsDiscoveryPacket(announcement));
    EXPECT_EQ(announcement.size() % 4, 0);
    EXPECT_TRUE(announcement.endsWith('\0'));
    EXPECT_EQ(ReadWordBE(announcement, 3) * 4, announcement.size());  // size in words
    EXPECT_EQ(s.radios.RadioCount, 1);
    EXPECT_EQ(s.radios.radios[0].ip, "127.0.0.1");
    EXPECT_EQ(s.radios.radios[0].model, "RADIO-6500M");
    EXPECT_EQ(s.link.Channel.ReplyOf(1), "R1|0|");
    EXPECT_EQ(s.link.Channel.ApiVersionText, "V1.4.0.0");
    EXPECT_DOUBLE_EQ(s.link.Channel.ApiVersionNumber, 1.4);
    EXPECT_EQ(s.status.size(), 31);
    for (const QByteArray &line : s.status) {
        EXPECT_TRUE(line.endsWith("#\r\n")) << line.constData();
    }

    // Meter datagrams from 127.0.0.1 at the real rate; idle transmit meters read -32000.
    ASSERT_TRUE(WaitUntil([&] { return s.receiver.SampleCount >= 20; }, 10000));
    ASSERT_GE(s.table.count(), 22);
    EXPECT_EQ(s.table[3].RawValue, -32000);  // CODEC, idle while receiving
    EXPECT_EQ(s.table[21].RawValue, 128);    // SWR 1.0 while receiving

    // The remaining commands of the program are answered too.
    const CommandResult info = SendAndWait(s.link.Channel, "info");
    EXPECT_TRUE(info.ok());
    EXPECT_TRUE(info.reply.startsWith("R3|0|model=\"RADIO-6500\"")) << info.reply.constData();
    const CommandResult version = SendAndWait(s.link.Channel, "version");
    EXPECT_TRUE(version.ok());
    EXPECT_TRUE(version.reply.startsWith("R4|0|RADIOSW-MB=")) << version.reply.constData();
    EXPECT_TRUE(SendAndWait(s.link.Channel, "unsub meter all").ok());
}

TEST(RadioSim, MisbehavingRadios) {
    {
        Station s;
        s.link.Channel.ReplyTimeoutMs = 300;
        s.Start({"--no-reply"});
        ASSERT_TRUE(WaitUntil([&] { return s.link.Channel.CommandSeq == 2; }, 20000));
        EXPECT_EQ(SendAndWait(s.link.Channel, "info").outcome, CommandResult::NoSuccess);
        EXPECT_TRUE(s.link.Channel.ReplyOf(1).isEmpty());
    }
    {
        Station s;
        s.link.Channel.ReplyTimeoutMs = 300;
        s.Start({"--fail-commands"});
        ASSERT_TRUE(WaitUntil([&] { return s.link.Channel.ReplyOf(2).startsWith("R2|5"); }, 20000));
        EXPECT_EQ(SendAndWait(s.link.Channel, "info").outcome, CommandResult::NoSuccess);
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
        QSignalSpy lost(&s.link.Channel, &CommandChannel::ConnectionLost);
        s.Start({"--drop-after", "1"});
        ASSERT_TRUE(WaitUntil([&] { return lost.count() == 1; }, 20000));
        EXPECT_FALSE(s.link.Channel.IsConnected());
    }
}

TEST(RadioSim, ASimulatedRadioThatFallsSilentIsLostAndFoundAgainWhenItReturns) {
    Station s;
    s.link.SilenceTimeoutMs = 1000;
    s.discovery.ConnectRadio = [&s](const QByteArray &ip, const QByteArray &port,
                                    const TRadioRec &radio) {
        s.link.ConnectRadio(ip, port);
        s.discovery.StopListening();
        s.discovery.PreferredSerial = radio.serial.bytes();
    };
    QObject::connect(&s.link.Channel, &CommandChannel::ConnectionLost, &s.link,
                     [&s] { s.discovery.Reopen(); });
    QSignalSpy lost(&s.link.Channel, &CommandChannel::ConnectionLost);
    QSignalSpy up(&s.link.Channel, &CommandChannel::Connected);
    s.Start({"--silent-after", "2", "--silent-for", "3", "--serial", "SIM-7"});
    ASSERT_TRUE(WaitUntil([&] { return s.link.Subscribed(); }, 20000));
    // Silent with its connection open: lost about a second later; announced again on return.
    ASSERT_TRUE(WaitUntil([&] { return lost.count() == 1; }, 8000));
    EXPECT_FALSE(s.link.Channel.IsConnected());
    const bool back = WaitUntil([&] { return up.count() == 2 && s.link.Subscribed(); }, 10000);
    ASSERT_TRUE(back) << s.sim.readAllStandardOutput().constData();
    EXPECT_EQ(s.radios.radios[0].serial, "SIM-7");
}
