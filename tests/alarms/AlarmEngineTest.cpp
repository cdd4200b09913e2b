// Alarms on a radio session's meters, as the radio sends them, on a clock of the test's own.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "alarms/AlarmEngine.h"
#include "alarms/AlarmWords.h"
#include "radio/RadioSession.h"
#include "support/TestSupport.h"

namespace {
// The fixtures' catalogue has SWR as meter 21 ("TX SWR 3", 128 raw a unit) and the supply
// voltage as meter 16 ("RAD +13.8A 334", 256 raw a volt).
struct Station {
    // Declared before engine, as session is, because members are built in declaration order and
    // engine's initializer uses dir's path and session.
    QTemporaryDir dir;
    RadioSession session;
    AlarmEngine engine;
    // The test's clock in milliseconds. Tests move time on by assigning it.
    qint64 now = 0;
    // The wall time at clock zero. Now gives wall plus now, so clock 2400 appears as 14:02:13.400Z
    // in the journal.
    QDateTime wall = QDateTime(QDate(2026, 12, 13), QTime(14, 2, 11), Qt::UTC);
    // journal: another journal (and kept alarms) than the station's own.
    explicit Station(const QString &journal = {})
        : engine(session, journal.isEmpty() ? dir.filePath("alarms.csv") : journal) {
        // Both lambdas capture this, so every reading the engine takes sees now as the test last
        // set it.
        engine.ClockMs = [this] { return now; };
        engine.Now = [this] { return wall.addMSecs(now); };
        session.Channel.ApiVersionNumber = 1.4;
        for (const QByteArray &line : CatalogueLines())
            session.HandleMeterStatus(line);
        // Send hands its datagrams in from this same address and asserts that OnUdpDataIn accepts
        // each one.
        session.Stream.RadioAddress = "127.0.0.1";
    }
    // One reading per datagram. An ASSERT failure here returns only from Send, not from the
    // calling test.
    void Send(int meter, int raw) {
        ASSERT_TRUE(session.Stream.OnUdpDataIn(MakeMeterDatagram({{meter, raw}}), "127.0.0.1"));
    }
    // Every non-empty journal line, so the newline that ends the file leaves no empty last
    // element. A journal not yet written gives an empty list.
    QByteArrayList Journal() {
        QFile f(engine.Path());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QByteArrayList lines = f.readAll().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
};

// A rule naming its meter by source, name and number, with every limit left as AlarmRule sets it.
AlarmRule Rule(const QByteArray &source, const QByteArray &name, const QByteArray &number) {
    AlarmRule r;
    r.Source = source;
    r.Name = name;
    r.Number = number;
    return r;
}
}  // namespace

TEST(AlarmEngine, AnSwrRampIsRaisedJournalledAcknowledgedAndCleared) {
    Station s;
    AlarmRule swr = Rule("TX", "SWR", "3");
    swr.Above = 2.5;
    swr.Deadband = 0.2;
    swr.DelayMs = 1000;
    s.engine.SetRules({swr});
    QSignalSpy events(&s.engine, &AlarmEngine::Event);

    // A ramp from 1.5 to 3.0 over two seconds, a value every 100 ms.
    for (int i = 0; i <= 20; ++i) {
        s.now = 100 * i;
        // Raw values are truncated. At i = 13 the value is 2.475; at i = 14 it is 2.55, raw 326,
        // or 2.547, the first above 2.5, at 1400 ms.
        s.Send(21, int((1.5 + 1.5 * i / 20) * 128));
    }
    // Above 2.5 from 1400 ms: raised a second later.
    ASSERT_EQ(events.count(), 0);
    // Held at 3.0 through 2500 ms. The raise comes at 2400 ms, which is 1400 plus the 1000 ms
    // delay.
    for (int i = 21; i <= 25; ++i) {
        s.now = 100 * i;
        s.Send(21, 3 * 128);
    }
    ASSERT_EQ(events.count(), 1);
    // The signal's second argument is the kind of event.
    EXPECT_EQ(events[0][1].value<AlarmEvent>(), AlarmEvent::Raised);
    AlarmEngine::Status st = s.engine.StatusOf(0);
    EXPECT_EQ(st.state, AlarmState::Raised);
    EXPECT_EQ(st.condition, AlarmCondition::Above);
    EXPECT_DOUBLE_EQ(st.value, 3.0);
    EXPECT_EQ(st.limit, 2.5);
    EXPECT_EQ(st.raisedAt, s.wall.addMSecs(2400));
    EXPECT_EQ(s.engine.MostSevere(), 0);
    EXPECT_EQ(s.engine.MostSevere(&swr), 0);
    const AlarmRule other = Rule("TX", "FWDPWR", "1");
    EXPECT_EQ(s.engine.MostSevere(&other), -1);
    EXPECT_TRUE(s.engine.SoundWanted());

    // Acknowledged; back under the limit by the deadband: normal, and the sound stops.
    s.engine.Acknowledge(0);
    EXPECT_FALSE(s.engine.SoundWanted());
    s.now = 3000;
    // The limit 2.5 less the deadband 0.2 is 2.3. 2.35 (raw 300, 2.344) is still above it, so the
    // alarm stays acknowledged.
    s.Send(21, int(2.35 * 128));
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Acknowledged);
    // 2.0 is below 2.3: an acknowledged alarm that clears goes straight to normal.
    s.Send(21, 2 * 128);
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Normal);
    EXPECT_EQ(s.engine.MostSevere(), -1);

    const QByteArrayList journal = s.Journal();
    ASSERT_EQ(journal.size(), 4);
    // Journal drops each line's newline, so it is put back to compare with the header.
    EXPECT_EQ(journal[0] + '\n', QByteArray(AlarmJournal::Header));
    EXPECT_EQ(journal[1], "2026-12-13T14:02:13.400Z,1,TX,SWR,3,raised,3,2.5");
    // Acknowledge was called with the clock still at 2500, the last step of the hold.
    EXPECT_EQ(journal[2], "2026-12-13T14:02:13.500Z,1,TX,SWR,3,acknowledged,3,2.5");
    EXPECT_EQ(journal[3], "2026-12-13T14:02:14.000Z,1,TX,SWR,3,cleared,2,2.5");
}

TEST(AlarmEngine, AMeterThatFallsSilentIsNoticedAtItsOwnRateAndARenumberedOneFoundAgain) {
    Station s;
    AlarmRule supply = Rule("RAD", "+13.8A", "334");
    supply.Stale = true;
    supply.Below = 12.0;
    s.engine.SetRules({supply});
    s.Send(16, int(13.8 * 256));
    // It declares no rate: ten seconds of silence before it counts.
    s.now = 9000;
    // At 9000 ms the meter has been silent for less than ten seconds, so the rule is still normal.
    s.engine.Check();
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Normal);
    s.now = 10500;
    s.engine.Check();
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Raised);
    EXPECT_EQ(s.engine.StatusOf(0).condition, AlarmCondition::Silent);
    s.Send(16, int(13.8 * 256));
    // A value after a silent alarm that nobody acknowledged leaves it cleared, not normal.
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Cleared);

    // The radio describes its meters anew (its table rebuilt, as at a new subscription),
    // numbered 100 higher: the alarm follows its meter.
    s.session.Meters.Clear();
    for (const QByteArray &line : Renumbered(CatalogueLines(), 100))
        s.session.HandleMeterStatus(line);
    // Acknowledging the cleared alarm returns it to normal, so the next value shows a fresh raise.
    s.engine.Acknowledge(0);
    // Meter 116 is the renumbered supply voltage, and 11.5 is below 12. The rule finds its meter
    // by source, name and number, not by the old number 16.
    s.Send(116, int(11.5 * 256));
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Raised);
    EXPECT_EQ(s.engine.StatusOf(0).condition, AlarmCondition::Below);
}

TEST(AlarmEngine, RulesChangedKeepTheirAlarmsAndARemovedRaisedOneLeavesALine) {
    Station s;
    AlarmRule swr = Rule("TX", "SWR", "3");
    swr.Above = 2.5;
    AlarmRule volts = Rule("RAD", "+13.8A", "334");
    volts.Below = 12.0;
    s.engine.SetRules({swr, volts});
    s.Send(21, 3 * 128);
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Raised);
    // Another limit for the same meter: still raised, judged by it from the next value.
    swr.Above = 2.8;
    s.engine.SetRules({swr, volts});
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Raised);
    // The rule removed while its alarm asks for the operator: the journal says it went.
    s.engine.SetRules({volts});
    // Index 0 is now the voltage rule, which has had no value.
    EXPECT_EQ(s.engine.count(), 1);
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Normal);
    const QByteArrayList journal = s.Journal();
    // The header, the SWR raise, and the cleared line written when its rule went.
    ASSERT_EQ(journal.size(), 3);
    EXPECT_TRUE(journal[2].contains(",SWR,3,cleared,")) << journal[2].constData();
}

TEST(AlarmWords, EachStateIsSaidInWordsWithItsValueLimitAndTimes) {
    Station s;
    AlarmRule swr = Rule("TX", "SWR", "3");
    swr.Above = 2.5;
    AlarmRule volts = Rule("RAD", "+13.8A", "334");
    volts.Below = 11.75;
    volts.Stale = true;
    s.engine.SetRules({swr, volts});
    const auto local = [&](qint64 ms) {
        return s.wall.addMSecs(ms).toLocalTime().time().toString("HH:mm:ss");
    };
    const auto sentence = [&](int i) {
        return AlarmSentence(s.engine.Rules()[i], s.engine.StatusOf(i));
    };
    // A rule with nothing raised has no sentence.
    EXPECT_EQ(sentence(0), QString());
    EXPECT_EQ(AlarmLimitsText(volts), "below 11.75 or silent");

    s.Send(21, 3 * 128);
    EXPECT_EQ(sentence(0), "ALARM SWR 3.0 above 2.5 since " + local(0));
    EXPECT_EQ(AlarmHeadline(swr, s.engine.StatusOf(0)), "ALARM SWR above 2.5");
    s.engine.Acknowledge(0);
    EXPECT_EQ(sentence(0), "ALARM SWR 3.0 above 2.5 since " + local(0) + ", acknowledged");

    s.Send(16, int(11.5 * 256));
    // As these strings expect, SWR is said with one decimal place and the supply voltage with two.
    EXPECT_EQ(sentence(1), "ALARM +13.8A 11.50 below 11.75 since " + local(0));
    s.now = 4000;
    s.Send(16, int(13.8 * 256));
    EXPECT_EQ(sentence(1), "Alarm cleared, not acknowledged: +13.8A below 11.75 from " + local(0) +
                               " to " + local(4000));
    s.now = 20000;
    s.engine.Check();
    // The last value came at 4000 ms, 16 s before this check. The sentence gives the time of the
    // check that found the silence.
    EXPECT_EQ(sentence(1), "ALARM +13.8A silent since " + local(20000));
}

namespace {
AlarmRule Numbered(int id, AlarmRule r) {
    r.Id = id;
    return r;
}
AlarmRule SwrRule(int id, std::optional<double> above, std::optional<double> below = {},
                  bool stale = false) {
    AlarmRule r = Rule("TX", "SWR", "3");
    r.Id = id;
    r.Above = above;
    r.Below = below;
    r.Stale = stale;
    return r;
}
AlarmRule VoltsRule(int id) {
    AlarmRule r = Rule("RAD", "+13.8A", "334");
    r.Id = id;
    r.Below = 12.0;
    return r;
}
// The journal's events, each as "rule event".
QByteArrayList Events(Station &s) {
    QByteArrayList out;
    const QByteArrayList lines = s.Journal();
    // Starts at 1 to skip the header.
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArrayList f = lines[i].split(',');
        // Journal fields are time, rule id, source, name, number, event, value and limit; this
        // takes fields 1 and 5. value() gives an empty field for a short line.
        out.append(f.value(1) + ' ' + f.value(5));
    }
    return out;
}
}  // namespace

TEST(AlarmEngine, ARuleIsItsNumberAndOtherRulesComingAndGoingLeaveItsAlarmAlone) {
    Station s;
    s.engine.SetRules({SwrRule(7, 2.5), VoltsRule(3)});
    s.Send(21, 3 * 128);
    s.engine.Acknowledge(0);
    ASSERT_EQ(s.engine.StatusOf(0).state, AlarmState::Acknowledged);
    const QByteArrayList before = Events(s);
    EXPECT_EQ(before, (QByteArrayList{"7 raised", "7 acknowledged"}));
    // Removing the rule before it, adding one, and editing another keep rule 7's alarm as it is.
    s.engine.SetRules({SwrRule(7, 2.5)});
    // Numbered gives the voltage rule the id 9.
    s.engine.SetRules({Numbered(9, VoltsRule(0)), SwrRule(7, 2.5)});
    AlarmRule volts = VoltsRule(9);
    volts.Below = 11.0;
    s.engine.SetRules({volts, SwrRule(7, 2.5)});
    // Rule 7 has moved from index 0 to index 1, and its alarm moved with it by Id.
    const int swr = s.engine.IndexOf(7);
    ASSERT_EQ(swr, 1);
    EXPECT_EQ(s.engine.StatusOf(swr).state, AlarmState::Acknowledged);
    // The same value again adds no event to an acknowledged alarm.
    s.Send(21, 3 * 128);
    EXPECT_EQ(Events(s), before);
    // A rule that now watches another meter is another alarm.
    s.engine.SetRules({volts, Numbered(7, VoltsRule(0))});
    // Rule 7 now watches the supply voltage, which has had no value, so it is normal. The SWR
    // alarm it had is journalled as cleared.
    EXPECT_EQ(s.engine.StatusOf(1).state, AlarmState::Normal);
    EXPECT_EQ(Events(s).last(), "7 cleared");
}

TEST(AlarmEngine, EveryNewConditionIsANewRaise) {
    // Steps: a value ("v"), silence past the meter's stale time ("s"), an acknowledgement ("a").
    struct Step {
        char what;
        double value = 0.0;
    };
    const struct {
        AlarmRule rule;
        std::vector<Step> steps;
        QByteArrayList events;
    } cases[] = {
        // Below, acknowledged, then above: asked again.
        {SwrRule(1, 2.5, 1.5),
         {{'v', 1.2}, {'a'}, {'v', 3.0}},
         {"1 raised", "1 acknowledged", "1 raised"}},
        // Above, silent, above again, each acknowledged in turn.
        {SwrRule(1, 2.5, {}, true),
         {{'v', 3.0}, {'a'}, {'s'}, {'a'}, {'v', 3.0}},
         {"1 raised", "1 acknowledged", "1 raised", "1 acknowledged", "1 raised"}},
        // Back inside by less than the deadband: the same condition, nothing new.
        {SwrRule(1, 2.5),
         {{'v', 3.0}, {'a'}, {'v', 2.4}, {'v', 3.0}},
         {"1 raised", "1 acknowledged"}},
    };
    // Each case gets its own Station, so no journal or clock carries over.
    for (const auto &c : cases) {
        Station s;
        AlarmRule rule = c.rule;
        // With this deadband, the third case's 2.4 is above 2.3, so the alarm stays inside the
        // same condition.
        rule.Deadband = 0.2;
        s.engine.SetRules({rule});
        for (const Step &step : c.steps) {
            s.now += 100;
            if (step.what == 'v') s.Send(21, int(step.value * 128));
            if (step.what == 'a') s.engine.Acknowledge(0);
            if (step.what == 's') {
                s.now += 11000;  // no rate declared: ten seconds of silence
                s.engine.Check();
            }
        }
        QByteArrayList events = Events(s);
        // Any "no data" lines are left out, so only raises and acknowledgements are compared.
        events.removeAll("1 no data");
        EXPECT_EQ(events, c.events) << events.join(" | ").constData();
        // An odd count of events ends on a raise, an even count on an acknowledgement.
        EXPECT_EQ(s.engine.StatusOf(0).state,
                  c.events.size() % 2 ? AlarmState::Raised : AlarmState::Acknowledged);
    }
}

TEST(AlarmEngine, AlarmsThatAskAreShownAgainAfterARestartUntilAcknowledged) {
    QTemporaryDir dir;
    const QString journal = dir.filePath("alarms.csv");
    const QDateTime wall(QDate(2026, 12, 13), QTime(14, 2, 11), Qt::UTC);
    {
        RadioSession session;
        session.Channel.ApiVersionNumber = 1.4;
        for (const QByteArray &line : CatalogueLines())
            session.HandleMeterStatus(line);
        session.Stream.RadioAddress = "127.0.0.1";
        // This engine lives only in the block, so its end stands for the program ending.
        AlarmEngine engine(session, journal);
        engine.ClockMs = [] { return 0; };
        engine.Now = [&] { return wall; };
        // SWR 3.0 raises rule 4 and 11.0 V raises rule 5. Rule 6 wants SWR below 1.5, so it stays
        // normal.
        engine.SetRules({SwrRule(4, 2.5), VoltsRule(5), SwrRule(6, {}, 1.5)});
        ASSERT_TRUE(session.Stream.OnUdpDataIn(
            MakeMeterDatagram({{21, 3 * 128}, {16, int(11.0 * 256)}}), "127.0.0.1"));
        engine.Acknowledge(1);  // the supply voltage's alarm is answered; the SWR one is not
    }                           // the program ends
    // A new station on the same journal, which reads the alarms the first engine kept.
    Station s(journal);
    s.engine.SetRules({SwrRule(4, 2.5), VoltsRule(5), SwrRule(6, {}, 1.5)});
    AlarmEngine::Status swr = s.engine.StatusOf(0);
    EXPECT_EQ(swr.state, AlarmState::Raised);
    EXPECT_TRUE(swr.restored);
    // The raise time is the kept one: the first engine's wall time at clock zero.
    EXPECT_EQ(swr.raisedAt, wall);
    EXPECT_TRUE(AlarmSentence(s.engine.Rules()[0], swr)
                    .contains("raised before the program ended, not acknowledged"));
    EXPECT_EQ(s.engine.StatusOf(1).state, AlarmState::Normal);  // acknowledged: judged afresh
    EXPECT_EQ(s.engine.MostSevere(), 0);
    // Unknown until a value comes: it stands; a normal value clears it, still unanswered.
    s.now = 500;
    s.engine.Check();
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Raised);
    s.Send(21, int(1.8 * 128));
    // 1.8 is not above 2.5. The restored alarm was never acknowledged, so it is cleared, not
    // normal.
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Cleared);
    s.engine.Acknowledge(0);
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Normal);
    QFile kept(AlarmEngine::StatePath(journal));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // With nothing left asking, the kept-state file holds an empty list.
    EXPECT_EQ(kept.readAll().trimmed(), "[\n]");
    QFile f(journal);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    EXPECT_TRUE(all.contains(",4,TX,SWR,3,restored,")) << all.constData();
    EXPECT_TRUE(all.contains(",4,TX,SWR,3,cleared,")) << all.constData();
}

TEST(AlarmEngine, AnotherCopyWithOtherRulesLeavesTheKeptAlarmsOfThisOne) {
    QTemporaryDir dir;
    const QString journal = dir.filePath("alarms.csv");
    {
        // Rule 4's SWR alarm is raised and left unacknowledged when this station ends.
        Station first(journal);
        first.engine.SetRules({SwrRule(4, 2.5)});
        first.Send(21, 3 * 128);
    }
    {
        // Another settings file, another rule: it starts and ends without touching rule 4's.
        Station other(journal);
        other.engine.SetRules({VoltsRule(9)});
        other.Send(16, int(11.0 * 256));
        other.engine.Acknowledge(0);
        other.Send(16, int(13.0 * 256));
    }
    // Rule 4's kept alarm is still there, although the other station's rule 9 was raised,
    // acknowledged and cleared in between.
    Station again(journal);
    again.engine.SetRules({SwrRule(4, 2.5)});
    EXPECT_TRUE(again.engine.StatusOf(0).restored);
    EXPECT_EQ(again.engine.StatusOf(0).state, AlarmState::Raised);
}

TEST(AlarmEngine, AnAlarmWithoutCurrentDataSaysSoAndTheJournalTellsItOnce) {
    Station s;
    s.engine.SetRules({SwrRule(1, 2.5)});
    s.Send(21, 3 * 128);
    EXPECT_FALSE(s.engine.StatusOf(0).noData);
    // Twenty checks a second apart, with no value after clock 0.
    for (int i = 1; i <= 20; ++i) {
        s.now = i * 1000;
        s.engine.Check();
    }
    const AlarmEngine::Status st = s.engine.StatusOf(0);
    EXPECT_EQ(st.state, AlarmState::Raised);  // unknown is not normal
    EXPECT_TRUE(st.noData);
    const QString sentence = AlarmSentence(s.engine.Rules()[0], st);
    EXPECT_TRUE(
        sentence.endsWith(", no data since " + s.wall.toLocalTime().time().toString("HH:mm:ss")))
        << sentence.toStdString();
    EXPECT_FALSE(sentence.contains("3.0"));  // the last value is not shown as current
    // One "no data" line, though twenty checks found the meter silent.
    EXPECT_EQ(Events(s), (QByteArrayList{"1 raised", "1 no data"}));
    s.Send(21, 3 * 128);
    EXPECT_FALSE(s.engine.StatusOf(0).noData);
    EXPECT_TRUE(AlarmSentence(s.engine.Rules()[0], s.engine.StatusOf(0)).contains("3.0 above"));
}

TEST(AlarmEngine, TheAlarmThatAsksMostIsOneChoiceForEveryone) {
    Station s;
    AlarmRule pa = Rule("TX", "PATEMP", "4");
    pa.Id = 4;
    pa.Above = 50.0;
    // By index, the rules are 0: SWR above 2.5; 1: the voltage; 2: SWR below 1.5; 3: the PA
    // temperature.
    s.engine.SetRules({SwrRule(1, 2.5), VoltsRule(2), SwrRule(3, {}, 1.5), pa});
    s.now = 1000;
    s.Send(16, int(11.0 * 256));  // 2 raised first
    s.now = 2000;
    s.Send(21, 3 * 128);  // 1 raised later
    s.engine.Acknowledge(1);
    s.now = 3000;
    // 1.2 is not above 2.5, so index 0 clears unanswered. It is below 1.5, so index 2 raises.
    s.Send(21, int(1.2 * 128));  // 1 cleared unanswered, 3 raised
    // Unanswered before answered, raised before cleared, then the oldest.
    EXPECT_EQ(s.engine.Asking(), (QList<int>{2, 0, 1}));
    EXPECT_EQ(s.engine.MostSevere(), 2);
    const AlarmRule volts = VoltsRule(0);
    // Given a rule, MostSevere picks among alarms on that rule's meter. VoltsRule(0) carries id 0,
    // not 2, yet finds index 1.
    EXPECT_EQ(s.engine.MostSevere(&volts), 1);
}

TEST(AlarmEngine, AShelvedAlarmIsOutOfServiceUntilItComesBackByItself) {
    Station s;
    s.engine.SetRules({SwrRule(1, 2.5)});
    s.Send(21, 3 * 128);
    s.engine.Shelve(0, AlarmEngine::ShelveShortMs);
    AlarmEngine::Status st = s.engine.StatusOf(0);
    // Shelving takes the alarm out of service: it reads normal, wants no sound, and is not chosen
    // by MostSevere.
    EXPECT_EQ(st.state, AlarmState::Normal);
    EXPECT_TRUE(st.shelved);
    EXPECT_EQ(st.shelvedUntil, s.wall.addMSecs(AlarmEngine::ShelveShortMs));
    EXPECT_EQ(s.engine.MostSevere(), -1);
    EXPECT_FALSE(s.engine.SoundWanted());
    s.now = 60000;
    // Still shelved at 60 s: a value above the limit raises nothing.
    s.Send(21, 3 * 128);
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Normal);
    s.now = AlarmEngine::ShelveShortMs;
    s.Send(21, 3 * 128);
    // At ShelveShortMs the shelf ends, and the value just sent is above 2.5, so the alarm raises
    // again.
    s.engine.Check();
    EXPECT_FALSE(s.engine.StatusOf(0).shelved);
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Raised);
    EXPECT_EQ(Events(s), (QByteArrayList{"1 raised", "1 shelved", "1 unshelved", "1 raised"}));
    // Until the program ends: no time to come back at.
    s.engine.Shelve(0, std::nullopt);
    // 100 hours on the test's clock.
    s.now += 100LL * 3600 * 1000;
    s.engine.Check();
    EXPECT_TRUE(s.engine.StatusOf(0).shelved);
    EXPECT_EQ(AlarmStateText(s.engine.StatusOf(0)), "Shelved until the program ends");
}

TEST(AlarmJournal, FormulasAreWrittenAsTextAndAGapMarksLostEvents) {
    Station s;
    AlarmRule r = Rule("=1+2", "@SUM(A1)", "-3");
    r.Id = 2;
    r.Above = 2.5;
    // Text fields starting with =, @ or - are quoted and take a leading apostrophe. The value -3.5
    // is written as a plain number.
    EXPECT_EQ(AlarmJournal::Line(s.wall, 2, r, AlarmEvent::Raised, -3.5, 2.5),
              "2026-12-13T14:02:11.000Z,2,\"'=1+2\",\"'@SUM(A1)\",\"'-3\",raised,-3.5,2.5\n");
    // The journal's folder becomes a file: events are lost, said once, then marked.
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    RadioSession session;
    // The journal's folder "data" does not exist yet.
    AlarmEngine engine(session, folder + "/alarms.csv");
    QSignalSpy failed(&engine, &AlarmEngine::JournalFailed);
    {
        // An empty file where the folder should be, so the journal cannot be written. The file is
        // closed at the block's end.
        QFile blocker(folder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    AlarmRule swr = SwrRule(1, 2.5);
    engine.SetRules({swr});
    engine.Shelve(0, 1000);
    engine.Unshelve(0);
    // Two events were lost, but only one failure signal was sent.
    EXPECT_EQ(failed.count(), 1);
    QFile::remove(folder);
    // With the blocker removed, the next event is written after a gap line.
    engine.Shelve(0, 1000);
    QFile f(folder + "/alarms.csv");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArrayList lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    // The gap line counts the two lost events, the shelve and the unshelve, in the value field.
    EXPECT_TRUE(lines[1].endsWith(",,,,,gap,2,")) << lines[1].constData();
    EXPECT_TRUE(lines[2].contains(",1,TX,SWR,3,shelved,")) << lines[2].constData();
}
