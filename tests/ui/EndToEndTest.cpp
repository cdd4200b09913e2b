// The program from discovery to live readings and back to close, on loopback.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "support/ScriptedRadio.h"
#include "support/TestSupport.h"
#include "ui/LevelMeter.h"
#include "ui/MainU.h"

namespace {
// A real discovery datagram of the fixtures, announcing a radio at 127.0.0.1:port.
QByteArray Announcement(quint16 port) {
    // Unlike LoopbackAnnouncement, the serial is left as captured.
    QByteArray hex;
    for (const QByteArray &line :
         ReadFileBytes(FixturePath("discovery_packet_hex.txt")).split('\n'))
        if (line.startsWith("3850008d")) hex = line;
    QByteArray d = FromHexText(hex);
    d.replace("ip=192.0.2.27", "ip=127.0.0.1");
    d.replace("port=4992", "port=" + QByteArray::number(port));
    return d;
}

// The real answer to "sub meter all" (one status line per meter) and its 43 meter datagrams.
QList<QByteArray> Lines(const char *prefix) {
    QList<QByteArray> out;
    for (const QByteArray &l : ReadFileBytes(FixturePath("status_lines.txt")).split('\n'))
        if (l.startsWith(prefix)) out.append(l + '\n');
    return out;
}
QList<QByteArray> MeterDatagrams() {
    QList<QByteArray> out;
    // Every fixture line starting with "38" is one datagram; the first test expects 43 of them.
    for (const QByteArray &l : ReadFileBytes(FixturePath("meter_packet_hex.txt")).split('\n'))
        if (l.startsWith("38")) out.append(FromHexText(l));
    return out;
}

// Settings whose last meter choice is the transmitter's forward power.
void RememberForwardPower(const QString &settingsPath) {
    IniFile ini(settingsPath);
    ini.WriteString("Config", "LastSource", "TX");
    ini.WriteString("Config", "LastName", "FWDPWR");
    ini.WriteString("Config", "LastNumber", "1");
}

std::unique_ptr<TMain> StartMain(const QString &settingsPath, int firstMeterPort = 4994) {
    TMainOptions o;
    o.settingsPath = settingsPath;
    o.discoveryPort = 0;  // any free port; the test sends its announcement there
    o.firstMeterPort = firstMeterPort;
    o.maxMeterPort = 65535;  // the tests' free port bases lie above the program's range
    o.replyTimeoutMs = 3000;
    auto main = std::make_unique<TMain>(o);
    main->show();
    // Tests read the discovery socket's LocalPort to aim their announcements, so it must be
    // listening before StartMain returns.
    EXPECT_TRUE(WaitUntil([&] { return main->Discovery.DiscoveryUDPport.Active(); }));
    return main;
}
}  // namespace

TEST(EndToEnd, DiscoversConnectsSubscribesShowsReadingsAndUnsubscribes) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("dorvmeter.ini");
    RememberForwardPower(settings);

    // The exact first command needs port 4994 free; otherwise the search starts elsewhere.
    QUdpSocket probe;
    // Binding 4994 is the check itself; on success the socket is closed at once so the program can
    // take the port.
    const bool free4994 = probe.bind(QHostAddress::AnyIPv4, 4994);
    probe.close();
    // With 47000 as the base, the first command still names a port the test knows in advance.
    const int firstPort = free4994 ? 4994 : 47000;

    ScriptedRadio radio;
    QByteArray meterPort;
    // Every command gets reply code 0. The script also keeps the meter port the client announces,
    // and for "sub meter all" it puts the version line and the catalogue lines ahead of the reply.
    radio.OnLine = [&](const QByteArray &line) {
        const int n = ScriptedRadio::CommandNumber(line);
        if (line.contains("client udpport ")) {
            // Takes everything after "udpport " (8 characters); it is trimmed before use below.
            meterPort = line.mid(line.indexOf("udpport ") + 8);
            radio.Send("R" + QByteArray::number(n) + "|0|\n");
        } else if (line.endsWith("|sub meter all")) {
            QByteArray answer = "V1.4.0.0\n";
            for (const QByteArray &l : Lines("S10C05077|meter "))
                answer += l;
            radio.Send(answer + "R" + QByteArray::number(n) + "|0|\n");
        } else if (n >= 0) {
            radio.Send("R" + QByteArray::number(n) + "|0|\n");
        }
    };
    std::unique_ptr<TMain> main = StartMain(settings, firstPort);

    QUdpSocket air;
    air.writeDatagram(Announcement(radio.Port()), QHostAddress::LocalHost,
                      main->Discovery.DiscoveryUDPport.LocalPort());
    // The remembered TX FWDPWR choice resolves to meter 19 in the fixtures' catalogue, not to the
    // stored number 1; reaching it shows that connecting, subscribing and the catalogue lookup all
    // ran.
    ASSERT_TRUE(WaitUntil([&] { return main->CurrentMeter() == 19; }, 10000));
    ASSERT_GE(radio.Lines.size(), 2);
    const QByteArray port = QByteArray::number(firstPort);
    EXPECT_EQ(radio.Lines[0], "C1|client udpport " + port + "\n");
    EXPECT_EQ(radio.Lines[1], QByteArray("C2|sub meter all\n"));
    EXPECT_EQ(main->Radios.RadioCount, 1);
    // Discovery stops listening once a radio is connected.
    EXPECT_FALSE(main->Discovery.DiscoveryUDPport.Active());
    EXPECT_EQ(main->SourceCombo->currentText(), QStringLiteral("TX"));
    EXPECT_EQ(main->LevelMeterGauge->Maximum(), 53.0);
    // Once connected, the status bar shows the meter's description, not "Connecting to".
    EXPECT_TRUE(WaitUntil([&] { return main->statusBar()->currentMessage().isEmpty(); }, 1000))
        << main->statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(main->DescriptionPane->isVisible());

    // Choosing a radio while connected starts nothing, and the status bar does not claim it.
    main->statusBar()->clearMessage();
    main->ConnectRadio("127.0.0.2", "4992");
    EXPECT_EQ(main->statusBar()->currentMessage(), QString());
    EXPECT_EQ(main->Stream.RadioAddress, "127.0.0.1");

    // The real meter stream, from the radio's address, reaches the readout.
    QUdpSocket stream;
    for (const QByteArray &d : MeterDatagrams())
        stream.writeDatagram(d, QHostAddress::LocalHost, quint16(meterPort.trimmed().toUInt()));
    // 43 is the number of datagrams in the capture.
    ASSERT_TRUE(WaitUntil([&] { return main->Stream.SampleCount >= 43; }));
    // The capture's meter 19 is idle at 0 dBm.
    EXPECT_EQ(main->LevelLbl->text(), QStringLiteral("0.0 dBm  0.0 W"));

    // Closing unsubscribes once and waits for the reply.
    main->close();
    // The count is checked right after close returns, with no WaitUntil.
    EXPECT_EQ(radio.Lines.size(), 3);
    EXPECT_EQ(radio.Lines.last(), QByteArray("C3|unsub meter all\n"));
}

TEST(EndToEnd, ALostRadioIsHeardAndConnectedAgain) {
    QTemporaryDir dir;
    ScriptedRadio radio;
    radio.OnLine = [&](const QByteArray &line) {
        // Every line is answered with code 0 under its command number, even a line without one
        // (number -1).
        radio.Send("R" + QByteArray::number(ScriptedRadio::CommandNumber(line)) + "|0|\n");
    };
    QUdpSocket probe;
    // Port 0 lets the system pick a free UDP port as the meter port base; it is released before
    // the program binds it.
    probe.bind(QHostAddress::AnyIPv4, 0);
    std::unique_ptr<TMain> main = StartMain(dir.filePath("a.ini"), probe.localPort());
    probe.close();
    QUdpSocket air;
    const quint16 discoveryPort = main->Discovery.DiscoveryUDPport.LocalPort();
    air.writeDatagram(Announcement(radio.Port()), QHostAddress::LocalHost, discoveryPort);
    // Two lines: the udpport command and the subscription.
    ASSERT_TRUE(WaitUntil([&] { return radio.Lines.size() == 2; }));

    radio.DropClient();
    // Losing the TCP connection reopens discovery, and that is what this wait detects.
    ASSERT_TRUE(WaitUntil([&] { return main->Discovery.DiscoveryUDPport.Active(); }));
    EXPECT_FALSE(main->Link.Channel.IsConnected());
    EXPECT_FALSE(main->Link.MeterUDPport.Active());
    EXPECT_TRUE(main->statusBar()->currentMessage().startsWith("Radio connection lost"));
    air.writeDatagram(Announcement(radio.Port()), QHostAddress::LocalHost,
                      main->Discovery.DiscoveryUDPport.LocalPort());
    // Reconnecting sends the same two commands again, numbered on from 3, so the numbering is not
    // reset.
    ASSERT_TRUE(WaitUntil([&] { return radio.Lines.size() == 4; }));
    EXPECT_TRUE(radio.Lines[2].startsWith("C3|client udpport "));
    // Nothing is sent on close without a connection.
    radio.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return !main->Link.Channel.IsConnected(); }));
    main->close();
    EXPECT_EQ(radio.Lines.size(), 4);
}

TEST(EndToEnd, LiveReadingsFromTheSimulatedRadio) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("dorvmeter.ini");
    RememberForwardPower(settings);
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    std::unique_ptr<TMain> main = StartMain(settings, probe.localPort());
    probe.close();

    QProcess sim;
    // The simulator gets port 0 for its command server and is pointed at the program's discovery
    // port, so it announces itself there; it stops after 30 seconds unless killed first.
    sim.start(QStringLiteral(RADIOSIM_PATH),
              {"--tcp-port", "0", "--discovery-port",
               QString::number(main->Discovery.DiscoveryUDPport.LocalPort()), "--seconds", "30"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    // Only a positive meter number is required; which number the simulator's catalogue yields is
    // not checked.
    ASSERT_TRUE(WaitUntil([&] { return main->CurrentMeter() > 0; }, 15000));
    EXPECT_EQ(main->NameCombo->currentText(), QStringLiteral("FWDPWR"));
    // The unit text appears only once readings reach the readout.
    ASSERT_TRUE(WaitUntil([&] { return main->LevelLbl->text().contains("dBm"); }, 5000));
    EXPECT_TRUE(main->LevelLbl->text().endsWith(" W"));
    main->close();
    sim.kill();
    sim.waitForFinished(5000);
}

TEST(EndToEnd, AFailedConnectIsShownAndListeningGoesOn) {
    QTemporaryDir dir;
    QTcpServer closed;  // a port that refuses: bound, then closed again
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 refused = closed.serverPort();
    // With the server closed, the port has no listener, so the program's TCP connect is refused.
    closed.close();
    std::unique_ptr<TMain> main = StartMain(dir.filePath("a.ini"));
    QUdpSocket air;
    air.writeDatagram(Announcement(refused), QHostAddress::LocalHost,
                      main->Discovery.DiscoveryUDPport.LocalPort());
    ASSERT_TRUE(WaitUntil([&] {
        return main->statusBar()->currentMessage().startsWith("Cannot connect to the radio");
    }));
    EXPECT_TRUE(main->Discovery.DiscoveryOpen);
    EXPECT_TRUE(main->Discovery.DiscoveryUDPport.Active());
}
