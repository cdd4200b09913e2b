// What a window shows, without a window: the meter view on a radio session on loopback.
#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "alarms/AlarmEngine.h"
#include "base/IniFile.h"
#include "chart/StripChart.h"
#include "support/ScriptedRadio.h"
#include "support/TestSupport.h"
#include "view/ConnectionNews.h"
#include "view/MeterView.h"

namespace {
using Kind = StatusLine::Kind;

struct Station {
    QTemporaryDir dir;
    Settings settings;
    RadioSession session;
    ScriptedRadio radio;
    QUdpSocket stream;
    Station() {
        settings.Load(dir.filePath("dorvmeter.ini"));
        RadioSession::Options o;
        o.discoveryPort = 0;
        o.replyTimeoutMs = 300;
        o.maxMeterPort = 65535;
        QUdpSocket probe;
        probe.bind(QHostAddress::AnyIPv4, 0);
        o.firstMeterPort = probe.localPort();
        session.SetOptions(o);
        radio.Catalogue = CatalogueLines();
        radio.AnswerLikeARadio();
    }
    void Connect() {
        ASSERT_TRUE(session.ConnectRadio("127.0.0.1", QByteArray::number(radio.Port())));
        ASSERT_TRUE(WaitUntil([&] { return session.CatalogueComplete(); }));
    }
    // Lost, then the same radio at the same place again.
    void Reconnect() {
        radio.DropClient();
        ASSERT_TRUE(WaitUntil([&] { return session.state() == RadioSession::State::Lost; }));
        Connect();
    }
    void Send(const QList<QPair<int, int>> &pairs) {
        const quint64 before = session.Stream.Accepted;
        stream.writeDatagram(MakeMeterDatagram(pairs), QHostAddress::LocalHost,
                             quint16(session.MeterPort));
        ASSERT_TRUE(WaitUntil([&] { return session.Stream.Accepted > before; }));
    }
    void Remember(MeterView &view, const QByteArray &source, const QByteArray &name,
                  const QByteArray &number) {
        IniFile &ini = settings.Ini();
        ini.WriteString("W", "Source", source);
        ini.WriteString("W", "Name", name);
        ini.WriteString("W", "Number", number);
        view.Restore(ini, "W");
        view.RefreshMeterLists();
    }
};
}  // namespace

TEST(MeterView, TheStatusLineSaysTheMostPressingThing) {
    Station t;
    MeterView main(t.session, t.settings, MeterView::Kind::Main);
    MeterView window(t.session, t.settings, MeterView::Kind::Window);
    EXPECT_EQ(main.Status().kind, Kind::Description);  // not started: nothing to say
    ASSERT_TRUE(t.session.StartDiscovery());
    EXPECT_EQ(main.Status().kind, Kind::Searching);

    // A radio that cannot be reached: the problem first, whatever the state.
    t.session.ConnectRadio("127.0.0.1", "0");
    EXPECT_EQ(main.Status().kind, Kind::Connecting);
    EXPECT_EQ(main.Status().host, "127.0.0.1");
    ASSERT_TRUE(WaitUntil([&] { return main.Status().kind == Kind::ConnectFailed; }));

    t.Connect();
    EXPECT_EQ(main.Status().kind, Kind::ChooseMeter);
    t.Remember(window, "TX", "REFPWR", "7");  // this radio has REFPWR 2 only
    EXPECT_EQ(window.Status().kind, Kind::NotOffered);
    EXPECT_EQ(window.Status().text, "TX REFPWR 7");
    t.Remember(window, "TX", "SWR", "3");
    ASSERT_EQ(window.CurrentMeter(), 21);
    EXPECT_EQ(window.Status().kind, Kind::Description);
    EXPECT_EQ(window.Status().text, t.session.Meters[21].Description.text());

    // No value for longer than the meter's rate allows: stale, since the last one.
    qint64 now = 0;
    window.ReadingFreshness().Clock = [&] { return now; };
    window.ReadingFreshness().WallClock = [] { return QTime(12, 0, 0); };
    window.ReadingFreshness().Restart(window.CurrentMeterRec());
    now = 60000;
    ASSERT_TRUE(WaitUntil([&] { return window.Status().kind == Kind::Stale; }));
    EXPECT_EQ(window.Status().since, QTime(11, 59, 0));

    // Lost: that is what counts, more than a stale reading.
    t.radio.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return window.Status().kind == Kind::Lost; }));
}

TEST(MeterView, OnlyARadioThatDescribedItsMetersIsSaidNotToOfferOne) {
    // How the radio meets "sub meter all", and what a meter it never described is then.
    const struct {
        bool lines;    // it sends its meters' status lines
        bool answers;  // it answers the command
        Kind kind;
    } cases[] = {
        {true, true, Kind::NotOffered},
        {false, false, Kind::NotDescribed},  // keeps the connection open, says nothing
        {true, false, Kind::NotDescribed},   // describes some, never answers: the rest unknown
    };
    for (const auto &c : cases) {
        Station t;
        t.radio.OnLine = [&t, &c](const QByteArray &line) {
            const int n = ScriptedRadio::CommandNumber(line);
            if (n < 0) return;
            const bool sub = line.endsWith("|sub meter all");
            QByteArray answer;
            if (sub && c.lines) answer = "V1.4.0.0\n" + t.radio.Catalogue.join();
            if (!sub || c.answers) answer += "R" + QByteArray::number(n) + "|0|\n";
            if (!answer.isEmpty()) t.radio.Send(answer);
        };
        MeterView window(t.session, t.settings, MeterView::Kind::Window);
        t.Connect();
        t.Remember(window, "TX", "REFPWR", "7");
        EXPECT_EQ(window.Status().kind, c.kind) << c.lines << c.answers;
        EXPECT_EQ(window.ReadoutText(), MeterView::NoNumber);
        EXPECT_EQ(SessionWords(t.session).contains("not described"), c.kind == Kind::NotDescribed);
        if (c.kind == Kind::NotOffered) {
            EXPECT_EQ(SessionWords(t.session), "connected; 26 meters described");
        }
    }
}

TEST(MeterView, TheChartSamplesAGapWhileNoValueComesNeverTheLastValue) {
    Station t;
    MeterView window(t.session, t.settings, MeterView::Kind::Window);
    t.Connect();
    t.Remember(window, "TX", "SWR", "3");
    ASSERT_EQ(window.CurrentMeter(), 21);
    t.Send({{21, 192}});
    EXPECT_EQ(window.Reading.ChartSample, 1.5);
    EXPECT_FALSE(window.ChartGap());
    // Silent past its rate: the chart's samples are gaps from then on.
    qint64 now = 0;
    window.ReadingFreshness().Clock = [&] { return now; };
    window.ReadingFreshness().Restart(window.CurrentMeterRec());
    now = 60000;
    ASSERT_TRUE(WaitUntil([&] { return window.Status().kind == Kind::Stale; }));
    EXPECT_TRUE(window.ChartGap());
    EXPECT_TRUE(std::isnan(window.Reading.ChartSample));
    // A value again: charted as such.
    t.Send({{21, 256}});
    EXPECT_FALSE(window.ChartGap());
    EXPECT_EQ(window.Reading.ChartSample, 2.0);
    // The radio lost: a gap at once, not after the meter's silence time.
    t.radio.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return t.session.state() == RadioSession::State::Lost; }));
    EXPECT_TRUE(std::isnan(window.Reading.ChartSample));
}

TEST(MeterView, SettingsThatCannotBeSavedAreSaidFirstForAWhile) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("dorvmeter.ini")));  // a folder where the file goes
    Settings settings;
    settings.Load(dir.filePath("dorvmeter.ini"));
    RadioSession session;
    session.DiscoveryUDPport.Port = 0;
    MeterView view(session, settings, MeterView::Kind::Main);
    session.StartDiscovery();
    QSignalSpy changed(&view, &MeterView::StatusChanged);
    view.SetResponseMode(1);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(view.Status().kind, Kind::SettingsNotSaved);
    EXPECT_FALSE(view.Status().text.isEmpty());
    EXPECT_EQ(view.Response(), ResponseMode::Averaged);  // taken, though not saved
}

TEST(MeterView, RenumberedMetersAreFoundAgainAndAnotherMetersValuesNeverShown) {
    Station t;
    t.settings.Set(SettingKey::LastSource, QByteArray("TX"));
    t.settings.Set(SettingKey::LastName, QByteArray("FWDPWR"));
    t.settings.Set(SettingKey::LastNumber, QByteArray("1"));
    MeterView view(t.session, t.settings, MeterView::Kind::Main);
    EXPECT_EQ(view.ReadoutText(), MeterView::FirstText);
    t.Connect();
    ASSERT_EQ(view.CurrentMeter(), 19);
    t.Send({{19, 1280}});
    EXPECT_TRUE(view.ReadoutText().startsWith("10.0 dBm"));
    view.Chart().PlotTimerTimer2();  // the chart samples this meter
    ASSERT_TRUE(view.Chart().Enabled1());

    // The same radio again, its meters as they were: nothing starts over.
    QSignalSpy newMeter(&view, &MeterView::MeterChanged);
    t.Reconnect();
    EXPECT_EQ(view.CurrentMeter(), 19);
    EXPECT_EQ(newMeter.count(), 0);
    EXPECT_TRUE(view.Chart().Enabled1());

    // Again, with reflected power numbered 19 and forward power not described at first.
    QByteArray forward;
    QByteArrayList swapped;
    for (const QByteArray &line : CatalogueLines()) {
        if (line.contains("meter 19."))
            forward = Renumbered({line}, 1).first();
        else if (line.contains("meter 20."))
            swapped.append(Renumbered({line}, -1).first());
        else
            swapped.append(line);
    }
    t.radio.Catalogue = swapped;
    t.Reconnect();
    // Number 19 is another meter now: the view shows nothing of it.
    EXPECT_EQ(t.session.Meters[19].Name, "REFPWR");
    EXPECT_EQ(view.CurrentMeterRec(), nullptr);
    EXPECT_EQ(view.situation(), MeterView::Situation::NotOffered);
    EXPECT_EQ(view.ReadoutText(), MeterView::NoNumber);
    t.Send({{19, 9999}});
    EXPECT_EQ(view.ReadoutText(), MeterView::NoNumber);
    EXPECT_NE(view.Reading.CurrentReading, 9999 / 128.0);

    // Forward power is described under its new number: found again, and live.
    t.radio.Send(forward);
    ASSERT_TRUE(WaitUntil([&] { return view.CurrentMeter() == 20; }));
    EXPECT_EQ(view.situation(), MeterView::Situation::Live);
    t.Send({{20, 1408}});
    EXPECT_TRUE(view.ReadoutText().startsWith("11.0 dBm"));
}

// The same radio describing its meters again after a reconnect: the lists keep showing the
// meter chosen and are refilled once, when the description is complete, not at every line.
TEST(MeterView, TheListsStayStillWhileTheSameRadioDescribesItsMetersAgain) {
    Station t;
    t.settings.Set(SettingKey::LastSource, QByteArray("TX"));
    t.settings.Set(SettingKey::LastName, QByteArray("FWDPWR"));
    t.settings.Set(SettingKey::LastNumber, QByteArray("1"));
    MeterView view(t.session, t.settings, MeterView::Kind::Main);
    t.Connect();
    ASSERT_EQ(view.CurrentMeter(), 19);
    const QByteArrayList names = view.Selection.Names.items();
    QSignalSpy lists(&view, &MeterView::ListsChanged);
    QSignalSpy newMeter(&view, &MeterView::MeterChanged);
    t.Reconnect();
    EXPECT_EQ(lists.count(), 1);
    EXPECT_EQ(newMeter.count(), 0);
    EXPECT_EQ(view.CurrentMeter(), 19);
    EXPECT_EQ(view.Selection.Names.items(), names);
    EXPECT_EQ(view.Selection.Names.chosenText(), "FWDPWR");

    // Renumbered this time: found again under its new number while the lists stay.
    QByteArrayList renumbered;
    for (const QByteArray &line : CatalogueLines())
        renumbered.append(line.contains("meter 19.") ? Renumbered({line}, 40).first() : line);
    t.radio.Catalogue = renumbered;
    lists.clear();
    t.Reconnect();
    EXPECT_EQ(lists.count(), 1);
    EXPECT_EQ(view.CurrentMeter(), 59);
    EXPECT_EQ(view.situation(), MeterView::Situation::Live);
}

// A lost radio and its return are news once each, however often it is tried for between.
TEST(ConnectionNews, LostAndBackOnceEach) {
    Station t;
    ConnectionNews news(t.session);
    QSignalSpy lost(&news, &ConnectionNews::Lost);
    QSignalSpy back(&news, &ConnectionNews::Back);
    t.Connect();
    EXPECT_EQ(back.count(), 0);  // the first connection is no return
    for (int round = 1; round <= 2; ++round) {
        t.radio.DropClient();
        ASSERT_TRUE(WaitUntil([&] { return t.session.state() == RadioSession::State::Lost; }));
        // A try that fails leaves it lost: nothing new to tell.
        t.session.ConnectRadio("127.0.0.1", "0");
        ASSERT_TRUE(WaitUntil([&] { return t.session.state() == RadioSession::State::Lost; }));
        EXPECT_EQ(lost.count(), round);
        EXPECT_EQ(back.count(), round - 1);
        t.Connect();
        EXPECT_EQ(lost.count(), round);
        EXPECT_EQ(back.count(), round);
    }
}

TEST(MeterView, AWindowShowsNoNumberUntilItsMeterHasAValue) {
    Station t;
    MeterView view(t.session, t.settings, MeterView::Kind::Window);
    EXPECT_EQ(view.situation(), MeterView::Situation::NoMeter);
    EXPECT_EQ(view.ReadoutText(), MeterView::NoNumber);
    EXPECT_TRUE(view.Dimmed());
    t.Connect();
    EXPECT_EQ(view.Status().kind, Kind::ChooseMeter);

    view.RefreshMeterLists();
    view.ChooseSource(view.Selection.Sources.indexOf("RAD"));
    view.ChooseName(view.Selection.Names.indexOf("+13.8A"));
    ASSERT_EQ(view.CurrentMeter(), 16);
    EXPECT_EQ(view.ReadoutText(), MeterView::NoNumber);
    t.Send({{19, 1280}});  // another meter's value
    EXPECT_EQ(view.ReadoutText(), MeterView::NoNumber);
    t.Send({{16, 3544}});
    EXPECT_TRUE(view.ReadoutText().startsWith("13.8 Volts"));
    EXPECT_FALSE(view.Dimmed());
}

TEST(MeterView, AWindowsMeterAndResponseKeepTheirSectionOfTheSettings) {
    Station t;
    t.Connect();
    MeterView view(t.session, t.settings, MeterView::Kind::Window);
    t.Remember(view, "TX", "SWR", "3");
    view.SetResponseMode(int(ResponseMode::PeakHold));
    IniFile &ini = t.settings.Ini();
    view.Save(ini, "MeterWindow1", true);
    EXPECT_EQ(ini.ReadString("MeterWindow1", "Source", {}), "TX");
    EXPECT_EQ(ini.ReadString("MeterWindow1", "Name", {}), "SWR");
    EXPECT_EQ(ini.ReadString("MeterWindow1", "Number", {}), "3");
    EXPECT_EQ(ini.ReadInteger("MeterWindow1", "Response", 0), 2);
    EXPECT_TRUE(ini.ReadBool("MeterWindow1", "ChartOpen", false));
    // The main view's choice lives in "Config", untouched by a window.
    EXPECT_TRUE(t.settings->LastName.isEmpty());

    // Restored, it waits for its meter and asks for its chart once the meter is there.
    MeterView again(t.session, t.settings, MeterView::Kind::Window);
    QSignalSpy chart(&again, &MeterView::ChartWanted);
    again.Restore(ini, "MeterWindow1");
    EXPECT_EQ(again.Response(), ResponseMode::PeakHold);
    EXPECT_EQ(chart.count(), 0);
    again.RefreshMeterLists();
    EXPECT_EQ(again.CurrentMeter(), 21);
    EXPECT_EQ(chart.count(), 1);
}

TEST(MeterView, AnAlarmIsSaidFirstMarkedOnItsMetersViewsAndCarriedByTheMainOne) {
    Station t;
    t.Connect();
    QTemporaryDir journal;
    AlarmEngine alarms(t.session, journal.filePath("alarms.csv"));
    AlarmRule swr;
    swr.Source = "TX";
    swr.Name = "SWR";
    swr.Number = "3";
    swr.Above = 2.5;
    swr.Below = 1.0;  // never reached: a zone at each end of the scale
    alarms.SetRules({swr});
    MeterView main(t.session, t.settings, MeterView::Kind::Main);
    MeterView window(t.session, t.settings, MeterView::Kind::Window);
    MeterView other(t.session, t.settings, MeterView::Kind::Window);
    for (MeterView *v : {&main, &window, &other})
        v->SetAlarms(&alarms);
    t.Remember(window, "TX", "SWR", "3");
    t.Remember(other, "RAD", "+13.8A", "334");
    const QList<MeterView::AlarmLimit> limits{{2.5, true}, {1.0, false}};
    EXPECT_EQ(window.AlarmLimits(), limits);
    EXPECT_TRUE(other.AlarmLimits().isEmpty());
    EXPECT_FALSE(window.InAlarm());

    QSignalSpy marked(&window, &MeterView::AlarmChanged);
    t.Send({{21, 3 * 128}});
    ASSERT_TRUE(WaitUntil([&] { return window.InAlarm(); }));
    EXPECT_GE(marked.count(), 1);
    EXPECT_EQ(window.Status().kind, Kind::Alarm);
    EXPECT_TRUE(window.Status().text.startsWith("ALARM SWR 3.0 above 2.5 since "))
        << window.Status().text.toStdString();
    // The main window carries it though it shows no meter; a window on another meter does not.
    EXPECT_EQ(main.Status().kind, Kind::Alarm);
    EXPECT_NE(other.Status().kind, Kind::Alarm);
    EXPECT_FALSE(other.InAlarm());

    // Acknowledged, it is still said while it holds; once clear it is gone.
    alarms.AcknowledgeAll();
    EXPECT_TRUE(window.Status().text.endsWith(", acknowledged"));
    EXPECT_TRUE(window.InAlarm());
    t.Send({{21, 2 * 128}});
    ASSERT_TRUE(WaitUntil([&] { return !window.InAlarm(); }));
    EXPECT_EQ(window.Status().kind, Kind::Description);
    EXPECT_EQ(main.Status().kind, Kind::ChooseMeter);
}
