// The program from discovery to live readings and back to close, on loopback.
#include <gtest/gtest.h>

#include <algorithm>

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include "base/IniFile.h"
#include "chart/StripChart.h"
#include "support/ScriptedRadio.h"
#include "support/TestSupport.h"
#include "ui/app/MainWindow.h"
#include "ui/chart/ChartWindow.h"
#include "ui/dialogs/RadioListDialog.h"
#include "ui/meter/LevelMeter.h"
#include "ui/meter/MeterPanel.h"
#include "ui/meter/MeterWindow.h"

namespace {
// The real answer to "sub meter all" (one status line per meter) and its 43 meter datagrams.
QList<QByteArray> Lines(const char *prefix) {
    QList<QByteArray> out;
    for (const QByteArray &l : ReadFileBytes(FixturePath("status_lines.txt")).split('\n'))
        if (l.startsWith(prefix)) out.append(l + '\n');
    return out;
}
QList<QByteArray> MeterDatagrams() {
    QList<QByteArray> out;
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

std::unique_ptr<TMain> StartMain(const QString &settingsPath, int firstMeterPort = 4994,
                                 int replyTimeoutMs = 3000) {
    TMainOptions o;
    o.settingsPath = settingsPath;
    o.discoveryPort = 0;  // any free port; the test sends its announcement there
    o.firstMeterPort = firstMeterPort;
    o.maxMeterPort = 65535;  // the tests' free port bases lie above the program's range
    o.replyTimeoutMs = replyTimeoutMs;
    auto main = std::make_unique<TMain>(o);
    main->show();
    EXPECT_TRUE(WaitUntil([&] { return main->Session.DiscoveryUDPport.Active(); }));
    return main;
}

quint16 FreePort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0);
    return probe.localPort();
}

void Announce(TMain &main, quint16 radioPort, const QByteArray &serial = "1111-2222-3333-4444") {
    QUdpSocket air;
    air.writeDatagram(LoopbackAnnouncement(radioPort, serial), QHostAddress::LocalHost,
                      main.Session.DiscoveryUDPport.LocalPort());
}

// Closes the main window and waits until closing has ended; false when it never does.
bool CloseAndWait(TMain &main, int timeoutMs) {
    main.close();
    return WaitUntil([&] { return main.Finished(); }, timeoutMs);
}

// Answers every command with success, and "sub meter all" with the real catalogue first.
void AnswerLikeARadio(ScriptedRadio &radio) {
    radio.Catalogue = CatalogueLines();
    radio.AnswerLikeARadio();
}
}  // namespace

TEST(EndToEnd, DiscoversConnectsSubscribesShowsReadingsAndUnsubscribes) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("dorvmeter.ini");
    RememberForwardPower(settings);

    // The exact first command needs port 4994 free; otherwise the search starts elsewhere.
    QUdpSocket probe;
    const bool free4994 = probe.bind(QHostAddress::AnyIPv4, 4994);
    probe.close();
    const int firstPort = free4994 ? 4994 : 47000;

    ScriptedRadio radio;
    QByteArray meterPort;
    radio.OnLine = [&](const QByteArray &line) {
        const int n = ScriptedRadio::CommandNumber(line);
        if (line.contains("client udpport ")) {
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
    air.writeDatagram(LoopbackAnnouncement(radio.Port()), QHostAddress::LocalHost,
                      main->Session.DiscoveryUDPport.LocalPort());
    ASSERT_TRUE(WaitUntil([&] { return main->CurrentMeter() == 19; }, 10000));
    ASSERT_GE(radio.Lines.size(), 2);
    const QByteArray port = QByteArray::number(firstPort);
    EXPECT_EQ(radio.Lines[0], "C1|client udpport " + port + "\n");
    EXPECT_EQ(radio.Lines[1], QByteArray("C2|sub meter all\n"));
    EXPECT_EQ(main->Session.Radios.count(), 1);
    EXPECT_FALSE(main->Session.DiscoveryUDPport.Active());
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
    EXPECT_EQ(main->Session.Stream.RadioAddress, "127.0.0.1");

    // The real meter stream, from the radio's address, reaches the readout.
    QUdpSocket stream;
    for (const QByteArray &d : MeterDatagrams())
        stream.writeDatagram(d, QHostAddress::LocalHost, quint16(meterPort.trimmed().toUInt()));
    ASSERT_TRUE(WaitUntil([&] { return main->Session.Stream.SampleCount >= 43; }));
    // The capture's meter 19 is idle at 0 dBm.
    EXPECT_EQ(main->LevelLbl->text(), QStringLiteral("0.0 dBm  0.0 W"));

    // Closing unsubscribes once and ends at the reply.
    ASSERT_TRUE(CloseAndWait(*main, 2000));
    EXPECT_EQ(radio.Lines.size(), 3);
    EXPECT_EQ(radio.Lines.last(), QByteArray("C3|unsub meter all\n"));
}

TEST(EndToEnd, ALostRadioIsHeardAndConnectedAgain) {
    QTemporaryDir dir;
    ScriptedRadio radio;
    radio.OnLine = [&](const QByteArray &line) {
        radio.Send("R" + QByteArray::number(ScriptedRadio::CommandNumber(line)) + "|0|\n");
    };
    const quint16 first = FreePort();
    std::unique_ptr<TMain> main = StartMain(dir.filePath("a.ini"), first);
    EXPECT_EQ(main->statusBar()->currentMessage(), QStringLiteral("Searching for radios..."));
    Announce(*main, radio.Port());
    ASSERT_TRUE(WaitUntil([&] { return radio.Lines.size() == 2; }));
    EXPECT_EQ(main->statusBar()->currentMessage(),
              QStringLiteral("Connected. Choose a meter with Source, Name and Number."));

    radio.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return main->Session.DiscoveryUDPport.Active(); }));
    EXPECT_FALSE(main->Session.Channel.IsConnected());
    EXPECT_FALSE(main->Session.MeterUDPport.Active());
    EXPECT_EQ(main->statusBar()->currentMessage(),
              QStringLiteral("Connection lost; waiting for the radio..."));
    Announce(*main, radio.Port());
    ASSERT_TRUE(WaitUntil([&] { return radio.Lines.size() == 4; }));
    // The meter port is searched afresh: the same first port again.
    EXPECT_EQ(radio.Lines[2], "C3|client udpport " + QByteArray::number(first) + "\n");
    // Nothing is sent on close without a connection.
    radio.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return !main->Session.Channel.IsConnected(); }));
    ASSERT_TRUE(CloseAndWait(*main, 1000));
    EXPECT_EQ(radio.Lines.size(), 4);
}

TEST(EndToEnd, TwentyReconnectionsAllUseTheFirstMeterPort) {
    QTemporaryDir dir;
    ScriptedRadio radio;
    AnswerLikeARadio(radio);
    const quint16 first = FreePort();
    std::unique_ptr<TMain> main = StartMain(dir.filePath("a.ini"), first);
    const QByteArray announced = "|client udpport " + QByteArray::number(first) + "\n";
    for (int round = 0; round < 20; ++round) {
        const int before = int(radio.Lines.size());
        Announce(*main, radio.Port());
        ASSERT_TRUE(WaitUntil([&] { return radio.Lines.size() == before + 2; })) << round;
        EXPECT_TRUE(radio.Lines[before].endsWith(announced)) << round;
        EXPECT_TRUE(radio.Lines[before + 1].endsWith("|sub meter all\n")) << round;
        radio.DropClient();
        ASSERT_TRUE(WaitUntil([&] { return main->State() == RadioSession::State::Lost; })) << round;
    }
}

TEST(EndToEnd, TheSameRadioIsConnectedAgainAndAnotherOnlyWhenChosen) {
    QTemporaryDir dir;
    ScriptedRadio home, other;
    AnswerLikeARadio(home);
    other.OnLine = [&](const QByteArray &line) {
        // Another model: one meter of its own.
        const QByteArray n = QByteArray::number(ScriptedRadio::CommandNumber(line));
        if (line.endsWith("|sub meter all"))
            other.Send("S1|meter 7.src=AMP#7.num=1#7.nam=TEMP#7.unit=degC#7.low=0#7.hi=100#\n");
        other.Send("R" + n + "|0|\n");
    };
    std::unique_ptr<TMain> main = StartMain(dir.filePath("a.ini"), FreePort());
    Announce(*main, home.Port(), "HOME-1");
    ASSERT_TRUE(WaitUntil([&] { return main->SourceCombo->count() > 0; }));
    const int homeSources = main->SourceCombo->count();

    // Lost: the other radio is heard first, but only listed; the same radio comes back.
    home.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return main->State() == RadioSession::State::Lost; }));
    Announce(*main, other.Port(), "OTHER-2");
    // Listed beside the radio connected before.
    ASSERT_TRUE(WaitUntil([&] { return main->Session.Radios.rowCount() == 2; }));
    EXPECT_TRUE(other.Lines.isEmpty());
    Announce(*main, home.Port(), "HOME-1");
    ASSERT_TRUE(WaitUntil([&] { return main->State() == RadioSession::State::Connected; }));
    EXPECT_TRUE(other.Lines.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return home.Lines.size() >= 4; }));
    EXPECT_EQ(main->SourceCombo->count(), homeSources);

    // Lost again; the user picks the other radio: its catalogue replaces the old one.
    home.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return main->State() == RadioSession::State::Lost; }));
    Announce(*main, other.Port(), "OTHER-2");
    ASSERT_EQ(main->Session.Radios.rowCount(), 2);
    main->Discover->SelectEntry(1);
    main->Discover->ConnectBtn->click();
    ASSERT_TRUE(WaitUntil([&] { return other.Lines.size() >= 2; }));
    ASSERT_TRUE(WaitUntil([&] { return main->SourceCombo->count() == 1; }));
    EXPECT_EQ(main->SourceCombo->itemText(0), QStringLiteral("AMP"));
    EXPECT_EQ(main->Session.Meters.lastIndex(), 7);  // nothing left of the first radio's table
}

TEST(EndToEnd, ASilentRadioIsNoticedAndTheReadingShownStale) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("dorvmeter.ini");
    RememberForwardPower(settings);
    ScriptedRadio radio;
    AnswerLikeARadio(radio);
    TMainOptions o;
    o.settingsPath = settings;
    o.discoveryPort = 0;
    o.firstMeterPort = FreePort();
    o.maxMeterPort = 65535;
    o.silenceTimeoutMs = 1500;
    auto main = std::make_unique<TMain>(o);
    qint64 now = 0;
    main->ReadingFreshness().Clock = [&] { return now; };
    main->ReadingFreshness().WallClock = [] { return QTime(12, 0, 0); };
    main->show();
    ASSERT_TRUE(WaitUntil([&] { return main->Session.DiscoveryUDPport.Active(); }));
    Announce(*main, radio.Port());
    ASSERT_TRUE(WaitUntil([&] { return main->CurrentMeter() == 19; }));
    QUdpSocket stream;
    const auto send = [&](int meter, int raw) {
        stream.writeDatagram(MakeMeterDatagram({{meter, raw}}), QHostAddress::LocalHost,
                             quint16(main->Session.MeterPort));
    };
    send(19, 1280);
    ASSERT_TRUE(WaitUntil([&] { return main->LevelLbl->text().startsWith("10.0 dBm"); }));

    // Forward power (20 a second) gets no value for 2 s while other meters go on: stale. The
    // watch's clock runs 50 ms each time the test looks.
    send(20, 0);
    ASSERT_TRUE(WaitUntil([&] {
        now += 50;
        return main->ReadingStale();
    }));
    EXPECT_GT(now, 2000);
    EXPECT_FALSE(main->LevelLbl->isEnabled());
    EXPECT_FALSE(main->LevelMeterGauge->isEnabled());
    // The time of its last value: stale at 12:00:00, just over 2 s after it was seen.
    EXPECT_EQ(main->statusBar()->currentMessage(), "No data since 11:59:57");
    // The next value of its own brings it back.
    send(19, 1408);
    ASSERT_TRUE(WaitUntil([&] { return !main->ReadingStale(); }));
    EXPECT_TRUE(main->LevelLbl->isEnabled());
    EXPECT_TRUE(main->LevelLbl->text().startsWith("11.0 dBm"));
    EXPECT_TRUE(main->statusBar()->currentMessage().isEmpty());

    // Then the radio says nothing at all, its connection still open: lost after the time-out.
    ASSERT_TRUE(WaitUntil([&] { return main->State() == RadioSession::State::Lost; }, 5000));
    EXPECT_FALSE(main->Session.Channel.IsConnected());
    EXPECT_TRUE(main->Session.DiscoveryUDPport.Active());
    // The lost connection is what the status bar tells, more than the stale reading.
    EXPECT_EQ(main->statusBar()->currentMessage(),
              QStringLiteral("Connection lost; waiting for the radio..."));
}

TEST(EndToEnd, NoCommandWaitsLongerThanItsDeadline) {
    // A radio that answers nothing, and the snapshot opened while the start-up commands wait:
    // every command ends at its own deadline, so the subscription follows the first command's.
    QTemporaryDir dir;
    ScriptedRadio radio;
    constexpr int Timeout = 600;
    std::unique_ptr<TMain> main = StartMain(dir.filePath("a.ini"), FreePort(), Timeout);
    radio.OnLine = [&](const QByteArray &line) {
        if (line.contains("client udpport"))
            QTimer::singleShot(150, main.get(), [&] { main->Snapshot1Click(); });
    };
    Announce(*main, radio.Port());
    ASSERT_TRUE(WaitUntil([&] { return radio.Lines.size() == 4; }, 5000));
    const auto at = [&](const char *text) {
        for (int i = 0; i < radio.Lines.size(); ++i)
            if (radio.Lines[i].contains(text)) return radio.LineTimesMs[i];
        return qint64(-1);
    };
    const qint64 udpport = at("client udpport"), info = at("|info"), sub = at("sub meter all"),
                 version = at("|version");
    ASSERT_TRUE(udpport >= 0 && info >= 0 && sub >= 0 && version >= 0);
    EXPECT_LT(info, sub);  // the snapshot's command went out while the first one waited
    EXPECT_GE(sub - udpport, Timeout - 20);
    EXPECT_LT(sub - udpport, Timeout + 400);  // not after the snapshot's waits as well
    EXPECT_GE(version - info, Timeout - 20);
    EXPECT_LT(version - info, Timeout + 400);
    ASSERT_TRUE(CloseAndWait(*main, 3 * Timeout));
}

TEST(EndToEnd, ClosingAlwaysEnds) {
    constexpr int Timeout = 500;
    const struct {
        const char *name;
        bool radio;
        bool snapshot;
    } cases[] = {
        {"no radio", false, false},
        {"during the start-up wait, radio never answers", true, false},
        {"with the snapshot waiting", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ScriptedRadio radio;
        if (c.snapshot) {
            // Start-up is answered; the snapshot's "info" never is.
            radio.OnLine = [&](const QByteArray &line) {
                if (!line.endsWith("|info"))
                    radio.Send("R" + QByteArray::number(ScriptedRadio::CommandNumber(line)) +
                               "|0|\n");
            };
        }
        std::unique_ptr<TMain> main = StartMain(dir.filePath("a.ini"), FreePort(), Timeout);
        if (c.radio) {
            Announce(*main, radio.Port());
            ASSERT_TRUE(WaitUntil([&] { return !radio.Lines.isEmpty(); }));
        }
        if (c.snapshot) {
            ASSERT_TRUE(WaitUntil([&] { return radio.Lines.size() == 2; }));
            main->Snapshot1Click();
            ASSERT_TRUE(WaitUntil([&] { return radio.Lines.size() == 3; }));
        }
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(CloseAndWait(*main, 3 * Timeout));
        EXPECT_LT(clock.elapsed(), Timeout + 400);
        if (!c.radio) {
            EXPECT_TRUE(radio.Lines.isEmpty());
            continue;
        }
        // The unsubscription is the last thing on the wire: the interrupted start-up and the
        // snapshot send nothing more, also after their own deadlines would have passed.
        EXPECT_FALSE(WaitUntil([&] { return !radio.Lines.last().contains("unsub meter all"); },
                               Timeout + 200));
        ASSERT_FALSE(radio.Lines.isEmpty());
        EXPECT_TRUE(radio.Lines.last().endsWith("|unsub meter all\n"));
        for (const QByteArray &line : radio.Lines) {
            EXPECT_FALSE(line.contains("version")) << line.constData();
            // The interrupted start-up never went on to subscribe.
            if (!c.snapshot) {
                EXPECT_FALSE(line.contains("sub meter all\n") && !line.contains("unsub"))
                    << line.constData();
            }
        }
    }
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
    sim.start(QStringLiteral(RADIOSIM_PATH),
              {"--tcp-port", "0", "--discovery-port",
               QString::number(main->Session.DiscoveryUDPport.LocalPort()), "--seconds", "30"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&] { return main->CurrentMeter() > 0; }, 15000));
    EXPECT_EQ(main->NameCombo->currentText(), QStringLiteral("FWDPWR"));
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
    closed.close();
    std::unique_ptr<TMain> main = StartMain(dir.filePath("a.ini"));
    QUdpSocket air;
    air.writeDatagram(LoopbackAnnouncement(refused), QHostAddress::LocalHost,
                      main->Session.DiscoveryUDPport.LocalPort());
    ASSERT_TRUE(WaitUntil([&] {
        return main->statusBar()->currentMessage().startsWith("Cannot connect to the radio");
    }));
    EXPECT_TRUE(main->Session.Listening());
    EXPECT_TRUE(main->Session.DiscoveryUDPport.Active());
}

namespace {
// Picks an item of a meter list as the user does.
void Pick(QComboBox *c, const QString &text) {
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
    Q_EMIT c->activated(i);
}

// The program connected to a radio of the test's own that answers with the real catalogue.
struct ConnectedProgram {
    QTemporaryDir dir;
    QString settings = dir.filePath("dorvmeter.ini");
    ScriptedRadio radio;
    quint16 first = FreePort();
    std::unique_ptr<TMain> main;
    ConnectedProgram() { AnswerLikeARadio(radio); }
    // Starts the program on the settings written so far; the radio is heard and describes
    // its meters.
    void Start() {
        main = StartMain(settings, first);
        Announce(*main, radio.Port());
        ASSERT_TRUE(WaitUntil([&] { return main->Session.CatalogueComplete(); }));
    }
    // File > New Meter Window, with a meter picked as the user does.
    TMeterWindow *Window(const QString &source, const QString &name) {
        TMeterWindow *w = main->NewMeterWindow();
        if (!w) return nullptr;
        Pick(w->Panel->SourceCombo, source);
        Pick(w->Panel->NameCombo, name);
        return w;
    }
};
}  // namespace

TEST(EndToEnd, MeterWindowsShareOneStreamAndComeBackAfterARestart) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("dorvmeter.ini");
    RememberForwardPower(settings);
    ScriptedRadio radio;
    AnswerLikeARadio(radio);
    const quint16 first = FreePort();
    std::unique_ptr<TMain> main = StartMain(settings, first);
    Announce(*main, radio.Port());
    ASSERT_TRUE(WaitUntil([&] { return main->CurrentMeter() == 19; }));

    // Two meter windows, each with a meter of its own (Ctrl+N as from the keyboard).
    TMeterWindow *swr = main->NewMeterWindow();
    ASSERT_NE(swr, nullptr);
    Pick(swr->Panel->SourceCombo, "TX");
    Pick(swr->Panel->NameCombo, "SWR");
    main->NewMeterWindow1->trigger();
    ASSERT_EQ(main->MeterWindows.size(), 2);
    TMeterWindow *volts = main->MeterWindows[1];
    Pick(volts->Panel->SourceCombo, "RAD");
    Pick(volts->Panel->NameCombo, "+13.8A");
    EXPECT_EQ(swr->CurrentMeter(), 21);
    EXPECT_EQ(volts->CurrentMeter(), 16);
    EXPECT_TRUE(swr->windowTitle().contains("SWR"));
    EXPECT_TRUE(volts->windowTitle().contains("+13.8A"));

    // One stream: a datagram carrying power and SWR updates those two, not the supply voltage.
    QUdpSocket stream;
    const auto send = [&](const QList<QPair<int, int>> &pairs) {
        stream.writeDatagram(MakeMeterDatagram(pairs), QHostAddress::LocalHost, first);
    };
    send({{19, 1280}, {21, 192}});
    ASSERT_TRUE(WaitUntil([&] { return swr->Panel->LevelLbl->text().startsWith("1.5 SWR"); }));
    EXPECT_TRUE(main->LevelLbl->text().startsWith("10.0 dBm"));
    // No value of its meter yet: no number, rather than a made-up one.
    EXPECT_EQ(volts->Panel->LevelLbl->text(), MeterView::NoNumber);
    EXPECT_FALSE(volts->Panel->LevelLbl->isEnabled());
    send({{16, 3544}});
    ASSERT_TRUE(WaitUntil([&] { return volts->Panel->LevelLbl->text().startsWith("13.8 Volts"); }));
    EXPECT_TRUE(swr->Panel->LevelLbl->text().startsWith("1.5 SWR"));

    // Each window has its own chart of its meter, with the main chart's settings.
    swr->ShowChart();
    ASSERT_NE(swr->Plot(), nullptr);
    EXPECT_TRUE(swr->Plot()->isVisible());
    EXPECT_EQ(swr->Chart()->CurrentMeter(), 21);
    EXPECT_EQ(swr->Chart()->Interval1(), main->Chart().Interval1());
    EXPECT_EQ(swr->Chart()->YAxis.Title, QStringLiteral("SWR"));
    EXPECT_TRUE(swr->Plot()->windowTitle().contains("SWR"));
    swr->Chart()->PlotTimerTimer2();  // a rate tick: the datagrams that carried its meter
    EXPECT_EQ(swr->Plot()->RatePane->text(), QStringLiteral("Samples/Sec: 1"));

    // Each window has its own response and extremes.
    swr->Panel->Average1->trigger();
    EXPECT_EQ(swr->View.Reading.Response, ResponseMode::Averaged);
    EXPECT_EQ(main->View.Reading.Response, ResponseMode::Normal);
    EXPECT_EQ(swr->Panel->LevelMeterGauge->Caption(), QStringLiteral("Averaging On"));
    EXPECT_EQ(main->LevelMeterGauge->Caption(), QString());

    // A third is opened and closed again: it goes, the program stays.
    TMeterWindow *third = main->NewMeterWindow();
    ASSERT_EQ(main->MeterWindows.size(), 3);
    QPointer<TMeterWindow> gone(third);
    third->close();
    EXPECT_EQ(main->MeterWindows.size(), 2);
    EXPECT_TRUE(WaitUntil([&] { return gone.isNull(); }));
    EXPECT_FALSE(main->Finished());

    // Whatever the number of windows, the radio saw one subscription.
    EXPECT_EQ(std::count_if(radio.Lines.begin(), radio.Lines.end(),
                            [](const QByteArray &l) { return l.endsWith("|sub meter all\n"); }),
              1);
    ASSERT_TRUE(CloseAndWait(*main, 2000));
    main.reset();

    // The next start reopens both with their meters and responses, once the radio describes
    // them; the main window's sections are as before.
    IniFile ini(settings);
    EXPECT_EQ(ini.ReadString("MeterWindow1", "Name", {}), "SWR");
    EXPECT_EQ(ini.ReadString("MeterWindow2", "Name", {}), "+13.8A");
    EXPECT_FALSE(ini.HasSection("MeterWindow3"));
    EXPECT_TRUE(ini.ReadBool("MeterWindow1", "ChartOpen", false));
    EXPECT_TRUE(ini.HasSection("MeterWindow1Chart"));
    EXPECT_EQ(ini.ReadString("Config", "LastName", {}), "FWDPWR");
    ScriptedRadio again;
    AnswerLikeARadio(again);
    main = StartMain(settings, FreePort());
    ASSERT_EQ(main->MeterWindows.size(), 2);
    EXPECT_TRUE(main->MeterWindows[0]->isVisible());
    EXPECT_EQ(main->MeterWindows[0]->CurrentMeter(), -1);  // waiting for its meter
    Announce(*main, again.Port());
    ASSERT_TRUE(WaitUntil([&] { return main->MeterWindows[1]->CurrentMeter() == 16; }));
    EXPECT_EQ(main->MeterWindows[0]->CurrentMeter(), 21);
    EXPECT_EQ(main->MeterWindows[0]->View.Reading.Response, ResponseMode::Averaged);
    EXPECT_EQ(main->CurrentMeter(), 19);
    // Its chart was open: it opens again with its meter; the other window had none open.
    ASSERT_NE(main->MeterWindows[0]->Plot(), nullptr);
    EXPECT_TRUE(main->MeterWindows[0]->Plot()->isVisible());
    EXPECT_EQ(main->MeterWindows[1]->Plot(), nullptr);
}

TEST(EndToEnd, AMeterWindowWhoseMeterIsRemovedBehavesAsTheMainWindowAndSaysSo) {
    ConnectedProgram p;
    p.Start();
    TMeterWindow *w = p.Window("TX", "SWR");
    ASSERT_EQ(w->CurrentMeter(), 21);
    p.radio.Send("S10C05077|meter 21 removed\n");
    ASSERT_TRUE(WaitUntil([&] { return w->Panel->NameCombo->findText("SWR") < 0; }));
    // The lists no longer offer it and show no choice; the meter stays current, cleared.
    EXPECT_EQ(w->Panel->NameCombo->currentIndex(), -1);
    EXPECT_EQ(w->CurrentMeter(), 21);
    EXPECT_TRUE(p.main->Session.Meters[21].Name.isEmpty());
    // What it shows says so, rather than a reading of a meter that is gone.
    EXPECT_EQ(w->statusBar()->currentMessage(), "TX SWR 3 is not offered by this radio");
    EXPECT_EQ(w->Panel->LevelLbl->text(), MeterView::NoNumber);
    EXPECT_FALSE(w->Panel->LevelMeterGauge->isEnabled());
    // Described again under its number: the window shows it again, unasked.
    for (const QByteArray &l : CatalogueLines())
        if (l.contains("meter 21.")) p.radio.Send(l);
    ASSERT_TRUE(WaitUntil([&] { return w->statusBar()->currentMessage().isEmpty(); }));
    EXPECT_EQ(w->CurrentMeter(), 21);
    EXPECT_EQ(w->Panel->NameCombo->currentText(), "SWR");
}

TEST(EndToEnd, ANewMeterWindowShowsNoNumberAndAsksForAMeter) {
    ConnectedProgram p;
    p.Start();
    TMeterWindow *w = p.main->NewMeterWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CurrentMeter(), -1);
    EXPECT_EQ(w->Panel->LevelLbl->text(), MeterView::NoNumber);
    EXPECT_FALSE(w->Panel->LevelLbl->isEnabled());
    EXPECT_EQ(w->Panel->AnnouncedReading(), "No reading");  // not "dash dash"
    EXPECT_EQ(w->statusBar()->currentMessage(),
              "Connected. Choose a meter with Source, Name and Number.");
    EXPECT_TRUE(WaitUntil([&] { return w->focusWidget() == w->Panel->SourceCombo; }));
    EXPECT_GT(w->Panel->SourceCombo->count(), 0);
    // Two windows without a meter yet are told apart by their titles; a freed number is taken
    // again by the next window.
    TMeterWindow *second = p.main->NewMeterWindow();
    EXPECT_EQ(w->windowTitle(), "Meter Window 1 - Dorv Meter");
    EXPECT_EQ(second->windowTitle(), "Meter Window 2 - Dorv Meter");
    w->close();
    ASSERT_TRUE(WaitUntil([&] { return p.main->MeterWindows.size() == 1; }));
    EXPECT_EQ(p.main->NewMeterWindow()->windowTitle(), "Meter Window 1 - Dorv Meter");
}

TEST(EndToEnd, AWindowWhoseMeterTheRadioDoesNotOfferSaysSo) {
    ConnectedProgram p;
    {
        IniFile ini(p.settings);
        ini.WriteString("MeterWindow1", "Source", "TX");
        ini.WriteString("MeterWindow1", "Name", "REFPWR");
        ini.WriteString("MeterWindow1", "Number", "7");  // this radio has only REFPWR 2
    }
    p.Start();
    ASSERT_EQ(p.main->MeterWindows.size(), 1);
    TMeterWindow *w = p.main->MeterWindows[0];
    EXPECT_EQ(w->statusBar()->currentMessage(), "TX REFPWR 7 is not offered by this radio");
    EXPECT_EQ(w->Panel->LevelLbl->text(), MeterView::NoNumber);
    EXPECT_TRUE(w->windowTitle().startsWith("TX REFPWR 7"));
}

TEST(EndToEnd, EveryWindowIsLiveAgainWhenTheRadioComesBackWithItsMetersNumberedAnew) {
    ConnectedProgram p;
    RememberForwardPower(p.settings);
    p.Start();
    TMain *main = p.main.get();
    ScriptedRadio &radio = p.radio;
    ASSERT_EQ(main->CurrentMeter(), 19);
    TMeterWindow *swr = p.Window("TX", "SWR");
    ASSERT_EQ(swr->CurrentMeter(), 21);

    // The radio restarts after a software update: the same meters, numbered 100 higher.
    radio.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return main->State() == RadioSession::State::Lost; }));
    radio.Catalogue = Renumbered(CatalogueLines(), 100);
    Announce(*main, radio.Port());
    ASSERT_TRUE(WaitUntil([&] { return main->CurrentMeter() == 119; }));
    ASSERT_TRUE(WaitUntil([&] { return swr->CurrentMeter() == 121; }));

    // Readings under the new numbers reach both windows; nothing waits on the old ones.
    QUdpSocket stream;
    const auto send = [&](int power, int ratio) {
        stream.writeDatagram(MakeMeterDatagram({{119, power}, {121, ratio}}),
                             QHostAddress::LocalHost, quint16(main->Session.MeterPort));
    };
    send(1280, 192);
    ASSERT_TRUE(WaitUntil([&] { return main->LevelLbl->text().startsWith("10.0 dBm"); }));
    ASSERT_TRUE(WaitUntil([&] { return swr->Panel->LevelLbl->text().startsWith("1.5 SWR"); }));
    EXPECT_TRUE(main->statusBar()->currentMessage().isEmpty())
        << main->statusBar()->currentMessage().toStdString();
    EXPECT_TRUE(swr->statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(main->SourceCombo->currentText(), "TX");
    EXPECT_EQ(main->NameCombo->currentText(), "FWDPWR");
    // The old numbers are gone from the table.
    EXPECT_TRUE(main->Session.Meters[19].Name.isEmpty());
}
