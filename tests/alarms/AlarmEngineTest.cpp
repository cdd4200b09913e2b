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
    QTemporaryDir dir;
    RadioSession session;
    AlarmEngine engine{session, dir.filePath("alarms.csv")};
    qint64 now = 0;
    QDateTime wall = QDateTime(QDate(2026, 12, 13), QTime(14, 2, 11), Qt::UTC);
    Station() {
        engine.ClockMs = [this] { return now; };
        engine.Now = [this] { return wall.addMSecs(now); };
        session.Channel.ApiVersionNumber = 1.4;
        for (const QByteArray &line : CatalogueLines())
            session.HandleMeterStatus(line);
        session.Stream.RadioAddress = "127.0.0.1";
    }
    void Send(int meter, int raw) {
        ASSERT_TRUE(session.Stream.OnUdpDataIn(MakeMeterDatagram({{meter, raw}}), "127.0.0.1"));
    }
    QByteArrayList Journal() {
        QFile f(dir.filePath("alarms.csv"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        QByteArrayList lines = f.readAll().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
};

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
        s.Send(21, int((1.5 + 1.5 * i / 20) * 128));
    }
    // Above 2.5 from 1400 ms: raised a second later.
    ASSERT_EQ(events.count(), 0);
    for (int i = 21; i <= 25; ++i) {
        s.now = 100 * i;
        s.Send(21, 3 * 128);
    }
    ASSERT_EQ(events.count(), 1);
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
    s.Send(21, int(2.35 * 128));
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Acknowledged);
    s.Send(21, 2 * 128);
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Normal);
    EXPECT_EQ(s.engine.MostSevere(), -1);

    const QByteArrayList journal = s.Journal();
    ASSERT_EQ(journal.size(), 4);
    EXPECT_EQ(journal[0] + '\n', QByteArray(AlarmJournal::Header));
    EXPECT_EQ(journal[1], "2026-12-13T14:02:13.400Z,1,TX,SWR,3,raised,3,2.5");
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
    s.engine.Check();
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Normal);
    s.now = 10500;
    s.engine.Check();
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Raised);
    EXPECT_EQ(s.engine.StatusOf(0).condition, AlarmCondition::Silent);
    s.Send(16, int(13.8 * 256));
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Cleared);

    // The radio describes its meters anew (its table rebuilt, as at a new subscription),
    // numbered 100 higher: the alarm follows its meter.
    s.session.Meters.Clear();
    for (const QByteArray &line : Renumbered(CatalogueLines(), 100))
        s.session.HandleMeterStatus(line);
    s.engine.Acknowledge(0);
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
    EXPECT_EQ(s.engine.count(), 1);
    EXPECT_EQ(s.engine.StatusOf(0).state, AlarmState::Normal);
    const QByteArrayList journal = s.Journal();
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
    EXPECT_EQ(sentence(0), QString());
    EXPECT_EQ(AlarmLimitsText(volts), "below 11.75 or silent");

    s.Send(21, 3 * 128);
    EXPECT_EQ(sentence(0), "ALARM SWR 3.0 above 2.5 since " + local(0));
    EXPECT_EQ(AlarmHeadline(swr, s.engine.StatusOf(0)), "ALARM SWR above 2.5");
    s.engine.Acknowledge(0);
    EXPECT_EQ(sentence(0), "ALARM SWR 3.0 above 2.5 since " + local(0) + ", acknowledged");

    s.Send(16, int(11.5 * 256));
    EXPECT_EQ(sentence(1), "ALARM +13.8A 11.50 below 11.75 since " + local(0));
    s.now = 4000;
    s.Send(16, int(13.8 * 256));
    EXPECT_EQ(sentence(1), "Alarm cleared, not acknowledged: +13.8A below 11.75 from " + local(0) +
                               " to " + local(4000));
    s.now = 20000;
    s.engine.Check();
    EXPECT_EQ(sentence(1), "ALARM +13.8A silent since " + local(20000));
}
