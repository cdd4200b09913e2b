// The radio session headless, on loopback: discovery and the radios heard, connecting, the
// meter port and subscription, a lost radio coming back, switching radios, closing.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QUdpSocket>

#include "radio/RadioSession.h"
#include "support/ScriptedRadio.h"
#include "support/TestSupport.h"

namespace {
using State = RadioSession::State;

bool PortFree(quint16 port) {
    QUdpSocket probe;
    return probe.bind(QHostAddress::AnyIPv4, port);
}

// A port held by a socket of the test, so the search must step over it.
struct HeldPort {
    QUdpSocket socket;
    quint16 port = 0;
    HeldPort() {
        EXPECT_TRUE(socket.bind(QHostAddress::AnyIPv4, 0));
        port = socket.localPort();
    }
};

QByteArray Announcement(const QByteArray &nickname, const QByteArray &serial, quint16 port,
                        const QByteArray &portText = {}) {
    QByteArray d = MakeClassDatagram(28, 0xFFFF);
    d += "discovery_protocol_version=3.0.0.1 model=RADIO-6500M serial=" + serial +
         " version=3.2.39.3374 nickname=" + nickname + " callsign=N0CALL ip=127.0.0.1 port=" +
         (portText.isEmpty() ? QByteArray::number(port) : portText) +
         " status=Available inuse_ip= inuse_host=";
    d.append('\0');
    return d;
}

// A radio of the test's own that answers every command, "sub meter all" with its catalogue.
struct Radio {
    ScriptedRadio radio;
    QByteArrayList &catalogue = radio.Catalogue;
    Radio() { radio.AnswerLikeARadio(); }
    quint16 Port() const { return radio.Port(); }
    int Count(const QByteArray &command) const {
        return int(std::count_if(radio.Lines.begin(), radio.Lines.end(),
                                 [&](const QByteArray &l) { return l.endsWith(command + "\n"); }));
    }
};

struct Session {
    RadioSession s;
    QList<State> states;
    QList<bool> resets;  // CatalogueReset's anotherRadio, in turn
    bool autoRun = true;
    Session() {
        RadioSession::Options o;
        o.discoveryPort = 0;
        o.replyTimeoutMs = 300;
        o.maxMeterPort = 65535;  // the held ports of the tests are ephemeral ones
        o.firstMeterPort = HeldPort().port;
        s.SetOptions(o);
        s.AutoRun = [this] { return autoRun; };
        QObject::connect(&s, &RadioSession::StateChanged, [this](State st) { states.append(st); });
        QObject::connect(&s, &RadioSession::CatalogueReset,
                         [this](bool another) { resets.append(another); });
    }
    void SearchFrom(int port) {
        s.FirstPort = port;
        s.MeterPort = port - 1;
    }
    bool WaitFor(State st, int ms = 5000) {
        return WaitUntil([&] { return s.state() == st; }, ms);
    }
    bool WaitForCatalogueLines() {
        return WaitUntil([&] { return s.CatalogueComplete(); });
    }
};
}  // namespace

// --- The link: meter port, subscription, silence, close ---

TEST(RadioSession, OnConnectTheMeterPortIsAnnouncedAndAllMetersSubscribed) {
    if (!PortFree(RadioSession::FirstMeterPort))
        GTEST_SKIP() << "port 4994 is in use on this machine; the injected-port tests cover this";
    Session t;
    t.SearchFrom(RadioSession::FirstMeterPort);
    Radio r;
    EXPECT_EQ(t.s.MeterPort, 4993);
    ASSERT_TRUE(t.s.ConnectRadio("127.0.0.1", QByteArray::number(r.Port())));
    ASSERT_TRUE(WaitUntil([&] { return r.radio.Lines.size() >= 2; }));
    EXPECT_EQ(r.radio.Received, "C1|client udpport 4994\nC2|sub meter all\n");
    EXPECT_EQ(t.s.MeterPort, 4994);
    EXPECT_EQ(t.s.MeterUDPport.LocalPort(), 4994);
    EXPECT_EQ(t.s.Stream.RadioAddress, "127.0.0.1");
    t.s.Close();
    ASSERT_TRUE(t.WaitFor(State::Closed));
}

TEST(RadioSession, ThePortSearchStepsOverPortsInUseAndTheStreamFillsTheTable) {
    HeldPort held;
    Session t;
    t.SearchFrom(held.port);
    Radio r;
    r.catalogue = CatalogueLines();
    ASSERT_TRUE(t.s.ConnectRadio("127.0.0.1", QByteArray::number(r.Port())));
    ASSERT_TRUE(t.WaitForCatalogueLines());
    ASSERT_GT(t.s.MeterPort, held.port);
    EXPECT_EQ(r.radio.Lines[0], "C1|client udpport " + QByteArray::number(t.s.MeterPort) + "\n");
    EXPECT_EQ(r.radio.Lines[1], "C2|sub meter all\n");
    EXPECT_EQ(t.s.Meters[19].Name, "FWDPWR");

    QUdpSocket stream;
    stream.writeDatagram(MakeMeterDatagram({{19, 1234}}), QHostAddress::LocalHost,
                         quint16(t.s.MeterPort));
    ASSERT_TRUE(WaitUntil([&] { return t.s.Stream.SampleCount == 1; }));
    EXPECT_EQ(t.s.Meters[19].RawValue, 1234);
}

TEST(RadioSession, TheSubscriptionFollowsWhateverTheFirstReply) {
    for (const QByteArray &code : {QByteArray("50000016"), QByteArray()}) {
        Session t;
        ScriptedRadio silent;  // answers nothing at all
        Radio failing;
        failing.radio.ReplyCode = code;
        const quint16 port = code.isEmpty() ? silent.Port() : failing.Port();
        ASSERT_TRUE(t.s.ConnectRadio("127.0.0.1", QByteArray::number(port)));
        const ScriptedRadio &radio = code.isEmpty() ? silent : failing.radio;
        ASSERT_TRUE(WaitUntil([&] { return radio.Lines.size() == 2; }));
        EXPECT_EQ(radio.Lines[1], "C2|sub meter all\n") << code.constData();
        EXPECT_TRUE(WaitUntil([&] { return t.s.Subscribed(); }));
        // The catalogue counts as complete at the reply, or at its deadline without one.
        EXPECT_TRUE(t.WaitForCatalogueLines());
    }
}

TEST(RadioSession, NoFreeMeterPortMeansNoCommandsAndIsReported) {
    HeldPort held;
    Session t;
    t.SearchFrom(held.port);
    t.s.MaxMeterPort = held.port;
    EXPECT_FALSE(t.s.OpenMeterPort());
    EXPECT_EQ(t.s.MeterPort, held.port + 1);
    EXPECT_FALSE(t.s.MeterUDPport.Active());
    // Later searches fail at once and leave the counter where it is.
    EXPECT_FALSE(t.s.OpenMeterPort());
    EXPECT_EQ(t.s.MeterPort, held.port + 1);

    Radio r;
    QSignalSpy failed(&t.s, &RadioSession::MeterPortFailed);
    ASSERT_TRUE(t.s.ConnectRadio("127.0.0.1", QByteArray::number(r.Port())));
    ASSERT_TRUE(WaitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.first().value(0).toInt(), held.port);
    EXPECT_EQ(failed.first().value(1).toInt(), held.port);
    EXPECT_EQ(t.s.state(), State::Connected);
    EXPECT_EQ(t.s.status().problem, RadioSession::Problem::NoMeterPort);
    EXPECT_FALSE(WaitUntil([&] { return !r.radio.Received.isEmpty(); }, 200));
    EXPECT_TRUE(t.s.Channel.IsConnected());
}

TEST(RadioSession, EveryConnectionSearchesFromTheFirstPortAgain) {
    Session t;
    t.SearchFrom(HeldPort().port);
    Radio r;
    const QByteArray announced = "client udpport " + QByteArray::number(t.s.FirstPort) + "\n";
    for (int round = 0; round < 3; ++round) {
        r.radio.Lines.clear();
        // Lost, the radio is connected again by hand (AutoRun would wait for its broadcast).
        ASSERT_TRUE(t.s.ConnectRadio("127.0.0.1", QByteArray::number(r.Port())));
        ASSERT_TRUE(WaitUntil([&] { return r.radio.Lines.size() == 2; }));
        EXPECT_TRUE(r.radio.Lines[0].endsWith(announced)) << r.radio.Lines[0].constData();
        r.radio.DropClient();
        ASSERT_TRUE(t.WaitFor(State::Lost));
        // The port goes with the connection.
        EXPECT_FALSE(t.s.MeterUDPport.Active());
        EXPECT_EQ(t.s.MeterPort, t.s.FirstPort - 1);
    }
}

TEST(RadioSession, ConnectRadioTakesTheHostTextAndAnyPortText) {
    Session t;
    // Not a number: port 0, which cannot connect; the address is still taken.
    EXPECT_TRUE(t.s.ConnectRadio("127.0.0.1", "49x2"));
    EXPECT_EQ(t.s.Stream.RadioAddress, "127.0.0.1");
    EXPECT_EQ(t.s.state(), State::Connecting);
    // While connecting or connected, a second ConnectRadio changes nothing.
    EXPECT_FALSE(t.s.ConnectRadio("127.0.0.2", "4992"));
    ASSERT_TRUE(t.WaitFor(State::Searching));
    EXPECT_EQ(t.s.status().problem, RadioSession::Problem::ConnectFailed);
    EXPECT_FALSE(t.s.status().reason.isEmpty());

    Radio r;
    ASSERT_TRUE(t.s.ConnectRadio("127.0.0.1", QByteArray::number(r.Port())));
    ASSERT_TRUE(t.WaitFor(State::Connected));
    EXPECT_EQ(t.s.status().problem, RadioSession::Problem::None);
    EXPECT_FALSE(t.s.ConnectRadio("127.0.0.2", "4992"));
    EXPECT_EQ(t.s.Stream.RadioAddress, "127.0.0.1");
    EXPECT_TRUE(t.s.Channel.IsConnected());
}

TEST(RadioSession, ASilentRadioIsLostAndATalkingOneIsNot) {
    Session t;
    t.s.SilenceTimeoutMs = 400;
    Radio r;
    ASSERT_TRUE(t.s.ConnectRadio("127.0.0.1", QByteArray::number(r.Port())));
    ASSERT_TRUE(WaitUntil([&] { return t.s.Subscribed(); }));

    // Meter datagrams keep it alive, well past the time-out.
    QUdpSocket stream;
    QTimer talk;
    QObject::connect(&talk, &QTimer::timeout, [&] {
        stream.writeDatagram(MakeMeterDatagram({{1, 5}}), QHostAddress::LocalHost,
                             quint16(t.s.MeterPort));
    });
    talk.start(50);
    EXPECT_FALSE(WaitUntil([&] { return t.s.state() == State::Lost; }, 1200));
    EXPECT_GT(t.s.Stream.Accepted, 10u);

    // Then nothing at all, while the connection stays open: lost after the time-out.
    talk.stop();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(t.WaitFor(State::Lost, 3000));
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_FALSE(t.s.Channel.IsConnected());
    EXPECT_FALSE(t.s.MeterUDPport.Active());
    EXPECT_FALSE(t.s.Subscribed());
    EXPECT_TRUE(t.s.Listening());  // for the radio to come back
}

TEST(RadioSession, CloseUnsubscribesOnlyWhenConnectedAndSendsNothingAfter) {
    Session t;
    QSignalSpy closed(&t.s, &RadioSession::Closed);
    t.s.Close();
    EXPECT_EQ(t.s.state(), State::Closing);
    ASSERT_TRUE(WaitUntil([&] { return closed.count() == 1; }, 1000));
    EXPECT_EQ(t.s.state(), State::Closed);
    EXPECT_EQ(t.s.Channel.CommandSeq, 0);

    Session u;
    Radio r;
    ASSERT_TRUE(u.s.ConnectRadio("127.0.0.1", QByteArray::number(r.Port())));
    ASSERT_TRUE(u.WaitForCatalogueLines());
    u.s.Close();
    ASSERT_TRUE(u.WaitFor(State::Closed));
    ASSERT_EQ(r.radio.Lines.size(), 3);
    EXPECT_EQ(r.radio.Lines[2], "C3|unsub meter all\n");
    EXPECT_FALSE(u.s.ConnectRadio("127.0.0.1", QByteArray::number(r.Port())));
    EXPECT_EQ(u.s.Channel.SendCommand("info"), -1);
    EXPECT_FALSE(u.s.StartDiscovery());
    EXPECT_EQ(u.s.ChooseListed(0), RadioSession::Choice::NotListed);
}

// --- Discovery: the radios heard and the one connected ---

TEST(RadioSession, AutoRunConnectsTheFirstRadioHeardOnly) {
    Session t;
    Radio first, second;
    t.s.OnDiscoveryData(Announcement("First", "A-1", first.Port()));  // not started yet
    EXPECT_EQ(t.s.state(), State::Idle);

    ASSERT_TRUE(t.s.StartDiscovery());
    EXPECT_EQ(t.s.state(), State::Searching);
    // The port as received, not cut to the record's 32 characters: a cut one names
    // another port.
    const QByteArray longPort = QByteArray(34, '0') + QByteArray::number(first.Port());
    t.s.OnDiscoveryData(Announcement("First", "A-1", first.Port(), longPort));
    t.s.OnDiscoveryData(Announcement("Second", "B-2", second.Port()));
    EXPECT_EQ(t.s.state(), State::Connecting);
    EXPECT_FALSE(t.s.Listening());
    ASSERT_EQ(t.s.Radios.count(), 1);
    EXPECT_EQ(t.s.Radios.Radio(0).nickname, "First");
    EXPECT_EQ(t.s.Radios.Radio(0).port.bytes(), longPort.left(32));
    ASSERT_TRUE(WaitUntil([&] { return first.radio.Lines.size() == 2; }));
    EXPECT_TRUE(second.radio.Lines.isEmpty());
    EXPECT_EQ(t.s.Radios.ConnectedRow(), 0);
    EXPECT_EQ(t.s.ConnectedSerial(), "A-1");
    EXPECT_EQ(t.states, (QList<State>{State::Searching, State::Connecting, State::Connected}));
}

TEST(RadioSession, ARadioNamedBySerialIsTheOneConnectedWhicheverIsHeardFirst) {
    Session t;
    Radio first, named;
    t.s.OnlySerial = "B-2";
    ASSERT_TRUE(t.s.StartDiscovery());
    t.s.OnDiscoveryData(Announcement("First", "A-1", first.Port()));
    EXPECT_EQ(t.s.state(), State::Searching);  // heard and listed, not connected
    EXPECT_EQ(t.s.Radios.count(), 1);
    t.s.OnDiscoveryData(Announcement("Named", "B-2", named.Port()));
    EXPECT_EQ(t.s.state(), State::Connecting);
    ASSERT_TRUE(WaitUntil([&] { return named.radio.Lines.size() == 2; }));
    EXPECT_TRUE(first.radio.Lines.isEmpty());
    EXPECT_EQ(t.s.ConnectedSerial(), "B-2");
}

TEST(RadioSession, TheListHoldsEachDistinctRadioOnce) {
    Session t;
    t.autoRun = false;
    ASSERT_TRUE(t.s.StartDiscovery());
    // Repeated broadcasts, also in other letter case or with only unshown values changed.
    QByteArray again = Announcement("HomeRig", "A-1", 4992);
    for (int i = 0; i < 5; ++i)
        t.s.OnDiscoveryData(again);
    t.s.OnDiscoveryData(Announcement("HOMERIG", "A-1", 4992));
    again.replace("status=Available", "status=In_Use");
    t.s.OnDiscoveryData(again);
    ASSERT_EQ(t.s.Radios.count(), 1);
    EXPECT_EQ(t.s.Radios.ListedText(0), "127.0.0.1:4992 RADIO-6500M  A-1  N0CALL  HomeRig");
    EXPECT_EQ(t.s.Radios.Radio(0).status, "Available");  // the first listing's values stay

    // A second radio, and a shown value changed: new rows, in the order heard.
    QSignalSpy inserted(&t.s.Radios, &QAbstractItemModel::rowsInserted);
    t.s.OnDiscoveryData(Announcement("Remote", "B-2", 4993));
    const QByteArray nick40(40, 'n');
    t.s.OnDiscoveryData(Announcement(nick40, "C-3", 4994));
    EXPECT_EQ(inserted.count(), 2);
    ASSERT_EQ(t.s.Radios.count(), 3);
    EXPECT_TRUE(t.s.Radios.ListedText(2).endsWith(nick40));  // listed in full, stored cut
    EXPECT_EQ(t.s.Radios.Radio(2).nickname.bytes(), nick40.left(32));
    EXPECT_EQ(t.s.state(), State::Searching);

    // Rows that are not listed radios do nothing.
    EXPECT_EQ(t.s.ChooseListed(-1), RadioSession::Choice::NotListed);
    EXPECT_EQ(t.s.ChooseListed(3), RadioSession::Choice::NotListed);
    EXPECT_EQ(t.s.state(), State::Searching);

    // Choosing the second connects it, at its stored address; listening stops.
    Radio r;
    t.s.OnDiscoveryData(Announcement("Real", "D-4", r.Port()));
    ASSERT_EQ(t.s.Radios.count(), 4);
    EXPECT_EQ(t.s.ChooseListed(3), RadioSession::Choice::Connecting);
    EXPECT_EQ(t.s.state(), State::Connecting);
    EXPECT_EQ(t.s.status().host, "127.0.0.1");
    EXPECT_FALSE(t.s.Listening());
    ASSERT_TRUE(t.WaitFor(State::Connected));
    EXPECT_EQ(t.s.Radios.ConnectedRow(), 3);
    EXPECT_TRUE(t.s.Radios.data(t.s.Radios.index(3)).toString().endsWith("(connected)"));
    EXPECT_TRUE(t.s.Radios.data(t.s.Radios.index(3), RadioList::ConnectedRole).toBool());
    EXPECT_FALSE(t.s.Radios.data(t.s.Radios.index(0), RadioList::ConnectedRole).toBool());
}

TEST(RadioSession, AFloodOfDistinctRadiosIsCapped) {
    RadioList list;
    DiscoveryValues v;
    v.ip = "127.0.0.1";
    for (int i = 0; i < RadioList::MaxRadios + 10; ++i) {
        v.nickname = "R" + QByteArray::number(i);
        list.Add(v);
    }
    EXPECT_EQ(list.count(), RadioList::MaxRadios);
    EXPECT_EQ(list.rowCount(), RadioList::MaxRadios);
}

TEST(RadioSession, AfterALossTheSameRadioComesBackAndOthersAreOnlyListed) {
    for (const bool autoRun : {true, false}) {
        SCOPED_TRACE(autoRun ? "AutoRun" : "radio list");
        Session t;
        t.autoRun = autoRun;
        Radio home, other, homeMoved;
        ASSERT_TRUE(t.s.StartDiscovery());
        t.s.OnDiscoveryData(Announcement("Home", "A-1", home.Port()));
        if (!autoRun) {
            EXPECT_EQ(t.s.ChooseListed(0), RadioSession::Choice::Connecting);
        }
        ASSERT_TRUE(t.WaitFor(State::Connected));

        // Lost: another radio heard first is listed, not connected, whatever AutoRun says.
        home.radio.DropClient();
        ASSERT_TRUE(t.WaitFor(State::Lost));
        EXPECT_TRUE(t.s.Listening());
        EXPECT_EQ(t.s.Radios.ConnectedRow(), -1);
        t.s.OnDiscoveryData(Announcement("Other", "B-2", other.Port()));
        EXPECT_EQ(t.s.state(), State::Lost);
        ASSERT_EQ(t.s.Radios.count(), 2);
        EXPECT_EQ(t.s.Radios.Radio(1).nickname, "Other");
        // The same radio, wherever it is now, is connected there.
        t.s.OnDiscoveryData(Announcement("Home", "A-1", homeMoved.Port()));
        ASSERT_TRUE(WaitUntil([&] { return homeMoved.radio.Lines.size() == 2; }));
        EXPECT_TRUE(other.radio.Lines.isEmpty());
        // Listed where it is now, and marked there.
        ASSERT_EQ(t.s.Radios.count(), 3);
        EXPECT_EQ(t.s.Radios.ConnectedRow(), 2);
        EXPECT_EQ(t.s.Radios.Radio(2).port.bytes(), QByteArray::number(homeMoved.Port()));

        // Lost again: the user picks the other radio from the list.
        homeMoved.radio.DropClient();
        ASSERT_TRUE(t.WaitFor(State::Lost));
        EXPECT_EQ(t.s.ChooseListed(1), RadioSession::Choice::Connecting);
        ASSERT_TRUE(t.WaitFor(State::Connected));
        EXPECT_EQ(t.s.ConnectedSerial(), "B-2");
        EXPECT_EQ(t.s.Radios.ConnectedRow(), 1);
    }
}

TEST(RadioSession, TheListOpenWhileConnectedListsEveryRadioAndSwitchesOnRequest) {
    Session t;
    Radio home, other;
    home.catalogue = CatalogueLines();
    other.catalogue = {"S1|meter 7.src=AMP#7.num=1#7.nam=TEMP#7.unit=degC#7.low=0#7.hi=100#\n"};
    ASSERT_TRUE(t.s.StartDiscovery());
    t.s.OnDiscoveryData(Announcement("Home", "A-1", home.Port()));
    ASSERT_TRUE(t.WaitForCatalogueLines());
    EXPECT_FALSE(t.s.Listening());
    // Connected, the list closed: other radios are not even heard.
    t.s.OnDiscoveryData(Announcement("Other", "B-2", other.Port()));
    EXPECT_EQ(t.s.Radios.count(), 1);

    // The list is opened: listening resumes, and what is heard is listed, never connected.
    t.s.SetListOpen(true);
    EXPECT_TRUE(t.s.Listening());
    t.s.OnDiscoveryData(Announcement("Home", "A-1", home.Port()));
    t.s.OnDiscoveryData(Announcement("Other", "B-2", other.Port()));
    ASSERT_EQ(t.s.Radios.count(), 2);
    EXPECT_EQ(t.s.Radios.ConnectedRow(), 0);
    EXPECT_EQ(t.s.state(), State::Connected);
    EXPECT_EQ(t.s.ChooseListed(0), RadioSession::Choice::AlreadyConnected);
    EXPECT_EQ(t.s.ChooseListed(1), RadioSession::Choice::NeedsSwitch);
    EXPECT_TRUE(other.radio.Lines.isEmpty());

    // Switching: the radio connected is unsubscribed and left, the other one connected, and
    // its catalogue is another radio's.
    t.resets.clear();
    t.s.SwitchTo(1);
    EXPECT_EQ(t.s.state(), State::Connecting);
    EXPECT_EQ(t.s.status().radio.nickname, "Other");
    ASSERT_TRUE(t.WaitForCatalogueLines());
    EXPECT_EQ(home.Count("|unsub meter all"), 1);
    EXPECT_TRUE(WaitUntil([&] { return !home.radio.HasClient(); }));
    EXPECT_EQ(other.Count("|sub meter all"), 1);
    EXPECT_EQ(t.s.ConnectedSerial(), "B-2");
    EXPECT_EQ(t.s.Radios.ConnectedRow(), 1);
    EXPECT_EQ(t.resets, QList<bool>{true});
    EXPECT_EQ(t.s.Meters.lastIndex(), 7);  // nothing left of the first radio's table

    // Closing the list stops listening while connected.
    t.s.SetListOpen(false);
    EXPECT_FALSE(t.s.Listening());
}

TEST(RadioSession, ARadioThatComesBackWithItsMetersNumberedAnewLeavesNoStaleEntry) {
    Session t;
    Radio home;
    home.catalogue = CatalogueLines();
    ASSERT_TRUE(t.s.StartDiscovery());
    t.s.OnDiscoveryData(Announcement("Home", "A-1", home.Port()));
    ASSERT_TRUE(t.WaitForCatalogueLines());
    ASSERT_EQ(t.s.Meters[19].Name, "FWDPWR");
    EXPECT_EQ(t.resets, QList<bool>{false});

    // A software update: every meter numbered 100 higher, and the last one gone.
    home.radio.DropClient();
    ASSERT_TRUE(t.WaitFor(State::Lost));
    EXPECT_FALSE(t.s.CatalogueComplete());
    home.catalogue = Renumbered(CatalogueLines(), 100);
    home.catalogue.removeLast();
    t.s.OnDiscoveryData(Announcement("Home", "A-1", home.Port()));
    ASSERT_TRUE(t.WaitForCatalogueLines());
    EXPECT_EQ(t.resets, (QList<bool>{false, false}));  // the same radio's meters
    EXPECT_EQ(t.s.Meters[119].Name, "FWDPWR");
    for (int i = 1; i <= 100; ++i)
        EXPECT_TRUE(t.s.Meters[i].Name.isEmpty()) << i;

    t.s.Close();
    ASSERT_TRUE(t.WaitFor(State::Closed));
    EXPECT_EQ(t.states,
              (QList<State>{State::Searching, State::Connecting, State::Connected, State::Lost,
                            State::Connecting, State::Connected, State::Closing, State::Closed}));
}

TEST(DiscoveryListener, ReceivesARealDatagramOverLoopbackAndSharesItsPort) {
    Session t;
    ASSERT_TRUE(t.s.StartDiscovery());
    const quint16 port = t.s.DiscoveryUDPport.LocalPort();
    ASSERT_NE(port, 0);
    // Another program may listen on the same port at the same time.
    {
        DiscoveryListener other;
        other.Port = port;
        EXPECT_TRUE(other.Start());
    }
    Radio r;
    const QByteArray real = LoopbackAnnouncement(r.Port());
    QSignalSpy received(&t.s.DiscoveryUDPport, &DiscoveryListener::DatagramReceived);
    QUdpSocket air;
    ASSERT_EQ(air.writeDatagram(real, QHostAddress::LocalHost, port), real.size());
    ASSERT_TRUE(t.WaitFor(State::Connected));
    EXPECT_EQ(received.first().first().toByteArray(), real);
    EXPECT_EQ(t.s.status().host, "127.0.0.1");
    EXPECT_FALSE(t.s.Listening());
}

TEST(RadioSession, EverySessionBuildsTheSameTableWithTheSwrScaleEndingAtFive) {
    // The desktop program and the headless one each own a session and nothing more of this:
    // the same radio gives the same table in both, from the first line on.
    for (int program = 0; program < 2; ++program) {
        RadioSession session;
        session.Channel.ApiVersionNumber = 1.4;
        for (const QByteArray &line : CatalogueLines())
            ASSERT_TRUE(session.HandleMeterStatus(line));
        EXPECT_EQ(session.Meters[21].Name, QByteArrayView("SWR"));
        EXPECT_EQ(session.Meters[21].High, 5);
        EXPECT_EQ(session.Meters[21].Low, 1);
    }
}
