// The alarm's states through tables of readings on a clock of the test's own.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "alarms/AlarmJournal.h"
#include "alarms/AlarmMachine.h"
#include "base/IniFile.h"

namespace {
using S = AlarmState;

// One look at the meter: at t ms, a value (or silence), or the operator acknowledging.
struct Look {
    qint64 t;
    double value;
    bool silent = false;
    // When set, RunCase calls Acknowledge instead of Step, so value and silent go unused for this
    // look.
    bool ack = false;
};
// After each look: the state, and the event the look caused ("" for none).
struct After {
    S state;
    const char *event;
};

// Builds a rule for the TX meter named SWR. Either limit may be left empty, and the defaults are a
// 0.2 deadband and a 1000 ms on-delay.
AlarmRule Swr(std::optional<double> above, std::optional<double> below = {}, double band = 0.2,
              qint32 delay = 1000, bool stale = false) {
    AlarmRule r;
    r.Source = "TX";
    r.Name = "SWR";
    r.Number = "0";
    r.Above = above;
    r.Below = below;
    r.Deadband = band;
    r.DelayMs = delay;
    r.Stale = stale;
    return r;
}

// Turns an event into the journal's word for it, and no event into an empty string, so the tables
// compare plain text.
std::string Name(const std::optional<AlarmEvent> &e) {
    return e ? AlarmJournal::EventName(*e) : "";
}

// Feeds the looks in order to one machine and checks its state and the event returned after each.
// The two lists must have the same length, or the case stops before any look is fed.
void RunCase(const char *name, const AlarmRule &rule, const std::vector<Look> &looks,
             const std::vector<After> &expected) {
    SCOPED_TRACE(name);
    ASSERT_EQ(looks.size(), expected.size());
    AlarmMachine m(rule);
    for (size_t i = 0; i < looks.size(); ++i) {
        const Look &l = looks[i];
        // The time is passed beside the reading, so the machine sees only the test's clock and the
        // delay can be traced to the millisecond.
        const std::optional<AlarmEvent> e =
            l.ack ? m.Acknowledge(l.t) : m.Step({true, l.value, l.silent}, l.t);
        EXPECT_EQ(m.State(), expected[i].state) << "look " << i << " at " << l.t;
        EXPECT_EQ(Name(e), expected[i].event) << "look " << i << " at " << l.t;
    }
}
}  // namespace

TEST(AlarmMachine, StatesThroughSequencesOfReadings) {
    // The limit is 2.5 and the delay 1000 ms. The 2.0 at 600 ends the first run, so timing
    // restarts at 700. At 1600 only 900 ms have passed, and at 1700 the full 1000 ms raise it.
    RunCase("the on-delay: a short peak raises nothing, a held one raises after the delay",
            Swr(2.5), {{0, 3.0}, {500, 3.1}, {600, 2.0}, {700, 3.0}, {1600, 3.0}, {1700, 3.0}},
            {{S::Normal, ""},
             {S::Normal, ""},
             {S::Normal, ""},
             {S::Normal, ""},
             {S::Normal, ""},
             {S::Raised, "raised"}});
    // With limit 2.5 and band 0.2, clearing needs a value below 2.3. So 2.4 and 2.31 hold the
    // alarm, and 2.29 clears it.
    RunCase("the deadband: back under the limit but within the band still counts",
            Swr(2.5, {}, 0.2, 0), {{0, 3.0}, {100, 2.4}, {200, 2.31}, {300, 2.29}},
            {{S::Raised, "raised"}, {S::Raised, ""}, {S::Raised, ""}, {S::Cleared, "cleared"}});
    // A Cleared alarm stays Cleared through later normal readings. Only an acknowledge returns it
    // to Normal, and the acknowledge is the event reported.
    RunCase("cleared before it was acknowledged: shown until acknowledged", Swr(2.5, {}, 0.2, 0),
            {{0, 3.0}, {100, 1.5}, {200, 1.5}, {300, 1.5, false, true}},
            {{S::Raised, "raised"},
             {S::Cleared, "cleared"},
             {S::Cleared, ""},
             {S::Normal, "acknowledged"}});
    // Once acknowledged, readings still over the limit cause no further event. When the value
    // falls clear, the state goes straight to Normal with a cleared event.
    RunCase("acknowledged while it holds: normal once clear", Swr(2.5, {}, 0.2, 0),
            {{0, 3.0}, {100, 3.0, false, true}, {200, 3.2}, {300, 1.0}},
            {{S::Raised, "raised"},
             {S::Acknowledged, "acknowledged"},
             {S::Acknowledged, ""},
             {S::Normal, "cleared"}});
    // With a zero band, 2.0 clears the alarm. With a zero delay, 3.0 raises it again at once from
    // Cleared, without waiting for an acknowledge.
    RunCase("cleared and back before anyone looked: raised again", Swr(2.5, {}, 0.0, 0),
            {{0, 3.0}, {100, 2.0}, {200, 3.0}},
            {{S::Raised, "raised"}, {S::Cleared, "cleared"}, {S::Raised, "raised"}});
    // An acknowledge in Normal returns no event and leaves the state alone.
    RunCase("nothing to acknowledge: nothing happens", Swr(2.5), {{0, 1.0, false, true}},
            {{S::Normal, ""}});
    // Upper 14.5 and lower 12.0, each with a 0.3 band. 11.9 raises, 12.2 is still under 12.3, and
    // 12.31 clears. 14.6 raises from Cleared, 14.3 is still over 14.2, and 14.1 clears.
    RunCase(
        "limits on both sides, each with its band", Swr(14.5, 12.0, 0.3, 0),
        {{0, 13.8}, {100, 11.9}, {200, 12.2}, {300, 12.31}, {400, 14.6}, {500, 14.3}, {600, 14.1}},
        {{S::Normal, ""},
         {S::Raised, "raised"},
         {S::Raised, ""},
         {S::Cleared, "cleared"},
         {S::Raised, "raised"},
         {S::Raised, ""},
         {S::Cleared, "cleared"}});
    // With no limits and Stale on, only silence can raise the alarm. A further silent look adds no
    // event, and the first reading that is not silent clears it.
    RunCase("a meter that falls silent, and comes back", Swr({}, {}, 0.0, 0, true),
            {{0, 1.0}, {100, 1.0, true}, {200, 1.0, true}, {300, 1.0}},
            {{S::Normal, ""}, {S::Raised, "raised"}, {S::Raised, ""}, {S::Cleared, "cleared"}});
    // Stale is off here, so a silent reading is ignored even though a limit is set.
    RunCase("silence raises nothing unless watched", Swr(2.5, {}, 0.2, 0), {{0, 1.0, true}},
            {{S::Normal, ""}});
}

// A rule swapped in with SetRule takes effect at the next Step. The rule change alone reports
// nothing, so the clearing comes out as a normal cleared event.
TEST(AlarmMachine, ARuleChangedWhileRaisedJudgesByTheNewRuleAndIsNeverLostUnseen) {
    AlarmMachine m(Swr(2.5, {}, 0.2, 0));
    EXPECT_EQ(Name(m.Step({true, 3.0, false}, 0)), "raised");
    EXPECT_EQ(m.Limit(), 2.5);
    // A higher limit: the value is inside it now, so the alarm clears, and waits to be seen.
    m.SetRule(Swr(4.0, {}, 0.2, 0));
    EXPECT_EQ(Name(m.Step({true, 3.0, false}, 100)), "cleared");
    EXPECT_EQ(m.State(), S::Cleared);
    // Switched off while raised: it clears the same way, and raises nothing more.
    AlarmMachine off(Swr(2.5, {}, 0.2, 0));
    off.Step({true, 3.0, false}, 0);
    AlarmRule disabled = Swr(2.5, {}, 0.2, 0);
    disabled.Enabled = false;
    off.SetRule(disabled);
    EXPECT_EQ(Name(off.Step({true, 3.0, false}, 100)), "cleared");
    EXPECT_EQ(off.State(), S::Cleared);
    EXPECT_EQ(Name(off.Acknowledge(200)), "acknowledged");
    // After the acknowledge, the disabled rule ignores 9.0, far over its old 2.5 limit.
    EXPECT_EQ(Name(off.Step({true, 9.0, false}, 300)), "");
    EXPECT_EQ(off.State(), S::Normal);
}

TEST(AlarmRule, RefusesRulesThatCannotWorkAndSaysWhy) {
    const struct {
        AlarmRule rule;
        std::optional<MeterRange> range;
        const char *says;  // nullptr: kept
    } cases[] = {
        {Swr(2.0, 3.0), {}, "lower limit"},
        {Swr(2.5, {}, 0.2, -1), {}, "delay"},
        {Swr(2.5, {}, 0.2, MaxAlarmDelayMs + 1), {}, "delay"},
        {Swr(2.5, {}, -0.1), {}, "deadband"},
        {Swr({}, {}), {}, "upper limit, a lower limit"},
        {AlarmRule{}, {}, "meter"},
        // A deadband that keeps the alarm from ever clearing: as wide as the gap between the
        // limits, or reaching past the meter's range (SWR goes no lower than 1).
        {Swr(3.0, 3.0), {}, "never clear"},
        {Swr(2.5, 1.5, 1.0), {}, "never clear"},
        {Swr(2.5, {}, 5.0), MeterRange{1.0, 999.0}, "never clear"},
        {Swr({}, 11.5, 990.0), MeterRange{1.0, 999.0}, "never clear"},
        {Swr(2.5), {}, nullptr},
        {Swr(3.0, 3.0, 0.0), {}, nullptr},
        {Swr(2.5, 1.5, 0.9), {}, nullptr},
        {Swr(2.5, {}, 5.0), {}, nullptr},  // the range unknown: it may clear
        {Swr(2.5, {}, 1.4), MeterRange{1.0, 999.0}, nullptr},
    };
    for (const auto &c : cases) {
        // An empty reason means the rule is kept. Otherwise the reason must carry the words listed
        // for that case.
        const QString why = ValidateAlarmRule(c.rule, c.range);
        if (c.says)
            EXPECT_TRUE(why.contains(QLatin1String(c.says))) << c.says << ": " << why.toStdString();
        else
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
}

// Each case is one section numbered 4. A kept rule takes Id 4, and a refused one carries Id 4 and
// a reason quoting the offending key and value as written. The oversized delay is matched by its
// key alone.
TEST(AlarmRule, ReadsEverySectionStrictlyAndRefusesWhatItCannotUse) {
    // A section's lines after "[AlarmN]", and the word its refusal must carry (nullptr: kept).
    const struct {
        const char *lines;
        const char *says;
    } cases[] = {
        {"Source=TX\nName=SWR\nNumber=3\nAbove=2.5\nDeadband=0.2\nDelayMs=1000\n", nullptr},
        {"Source=TX\nName=SWR\nAbove=2.5\n", nullptr},  // keys left out take their defaults
        {"Source=TX\nName=SWR\nAbove=2,5\n", "Above=2,5"},
        {"Source=TX\nName=SWR\nAbove=nan\n", "Above=nan"},
        {"Source=TX\nName=SWR\nAbove=inf\n", "Above=inf"},
        {"Source=TX\nName=SWR\nAbove=2.5\nDelayMs=abc\n", "DelayMs=abc"},
        {"Source=TX\nName=SWR\nAbove=2.5\nDelayMs=10^12\n", "DelayMs=10^12"},
        {"Source=TX\nName=SWR\nAbove=2.5\nDelayMs=1000000000000\n", "DelayMs"},
        {"Source=TX\nName=SWR\nAbove=2.5\nDelayMs=-5\n", "DelayMs=-5"},
        {"Source=TX\nName=SWR\nAbove=2.5\nDeadband=x\n", "Deadband=x"},
        {"Source=TX\nName=SWR\nAbove=2.5\nSound=yes\n", "Sound=yes"},
        {"Source=TX\nName=SWR\nAbove=2.5\nEnabled=2\n", "Enabled=2"},
        {"Source=TX\nName=SWR\nAbove=1.5\nBelow=2.5\n", "lower limit"},
    };
    for (const auto &c : cases) {
        IniFile ini;
        ini.SetContent(QByteArray("[Alarm4]\n") + c.lines);
        QList<RefusedAlarmRule> refused;
        // Each case expects its section in just one of the two lists: rules or refused.
        const QList<AlarmRule> rules = LoadAlarmRules(ini, &refused);
        if (!c.says) {
            ASSERT_EQ(rules.size(), 1) << c.lines;
            EXPECT_EQ(rules[0].Id, 4);
            EXPECT_TRUE(refused.isEmpty());
            continue;
        }
        EXPECT_TRUE(rules.isEmpty()) << c.lines;
        ASSERT_EQ(refused.size(), 1) << c.lines;
        EXPECT_EQ(refused[0].Id, 4);
        EXPECT_TRUE(refused[0].Why.contains(QLatin1String(c.says)))
            << c.says << ": " << refused[0].Why.toStdString();
    }
}

// The file holds a gap in the numbering, a refused section, and a number used twice. A save must
// rewrite only the kept rules and leave every other byte as it was.
TEST(AlarmRule, GappedDuplicateAndRefusedSectionsSurviveASaveByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dorvmeter.ini");
    // The CRLF line ends are checked as bytes after the save, so they must match exactly.
    const QByteArray refusedSection =
        "[Alarm3]\r\nSource=TX\r\nName=SWR\r\nAbove=2.5\r\n"
        "DelayMs=abc\r\n\r\n";
    // Alarm7 and alarm7 differ only in letter case and count as one number, so both are refused as
    // two sections. The Config section between them must survive unchanged, as must the spaces
    // around the equals sign.
    const QByteArray duplicates =
        "[Alarm7]\r\nSource=TX\r\nName=SWR\r\nAbove = 3\r\n\r\n"
        "[Config]\r\nAutoRun=1\r\n\r\n"
        "[alarm7]\r\nSource=RAD\r\nName=+13.8A\r\nBelow=11.5\r\n\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Alarm1]\r\nSource=TX\r\nName=SWR\r\nNumber=3\r\nAbove=2.5\r\n\r\n" +
                refusedSection + "[Alarm6]\r\nSource=TX\r\nName=PATEMP\r\nAbove=70\r\n\r\n" +
                duplicates);
    }
    IniFile ini(path);
    QList<RefusedAlarmRule> refused;
    QList<AlarmRule> rules = LoadAlarmRules(ini, &refused);
    ASSERT_EQ(rules.size(), 2);  // the rule after the gap is read
    EXPECT_EQ(rules[0].Id, 1);
    EXPECT_EQ(rules[1].Id, 6);
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(refused[0].Id, 3);
    EXPECT_EQ(refused[1].Id, 7);
    EXPECT_TRUE(refused[1].Why.contains(QLatin1String("2 sections")));

    // The rules dialog's save: rule 1 removed, rule 6 changed, a new rule added.
    rules.removeFirst();
    rules[0].Above = 75.0;
    AlarmRule added = Swr(2.0);
    rules.append(added);
    // The new rule gets Id 8, one above the highest section number 7, even though both sections
    // numbered 7 were refused.
    ASSERT_TRUE(SaveAlarmRules(ini, rules));
    EXPECT_EQ(rules[0].Id, 6);
    EXPECT_EQ(rules[1].Id, 8);  // above every section's number, refused ones too

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    EXPECT_TRUE(now.contains(refusedSection)) << now.toStdString();
    EXPECT_TRUE(now.contains(duplicates)) << now.toStdString();
    // Rule 1 was removed from the list, so the save drops its section from the file.
    EXPECT_FALSE(now.contains("[Alarm1]"));
    IniFile again(path);
    QList<RefusedAlarmRule> stillRefused;
    const QList<AlarmRule> back = LoadAlarmRules(again, &stillRefused);
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].Id, 6);
    EXPECT_EQ(back[0].Above, 75.0);
    EXPECT_EQ(back[1].Id, 8);
    EXPECT_EQ(back[1], added);
    // The refused sections still load as refused after the save.
    EXPECT_EQ(stillRefused.size(), 2);
}

// The sections are numbered 2, 4, 6 and so on. Three more than the maximum are written, and the
// highest number is among the three refused, so the limit counts rules rather than numbers.
TEST(AlarmRule, RulesBeyondTheLimitAreRefusedNotDropped) {
    QByteArray text;
    for (int n = 1; n <= MaxAlarmRules + 3; ++n)
        text += "[Alarm" + QByteArray::number(n * 2) + "]\nSource=TX\nName=SWR\nAbove=2.5\n";
    IniFile ini;
    ini.SetContent(text);
    QList<RefusedAlarmRule> refused;
    EXPECT_EQ(LoadAlarmRules(ini, &refused).size(), MaxAlarmRules);
    ASSERT_EQ(refused.size(), 3);
    EXPECT_EQ(refused.last().Id, (MaxAlarmRules + 3) * 2);
}

// Each line holds the UTC time with milliseconds and a Z, then the rule id, source, name, number,
// event word, value and limit. A name containing a comma or quote is quoted, with its inner quotes
// doubled, and numbers drop trailing zeros, so 3.0 is written as 3.
TEST(AlarmJournal, EveryLineIsWholeAndSaysWhatHappened) {
    QTemporaryDir dir;
    AlarmJournal journal(dir.filePath("alarms.csv"));
    AlarmRule r = Swr(2.5);
    r.Name = "SWR, \"ant 2\"";  // a name that needs quoting
    const QDateTime at = QDateTime(QDate(2026, 12, 13), QTime(14, 2, 11, 5), Qt::UTC);
    ASSERT_TRUE(journal.Append(at, 1, r, AlarmEvent::Raised, 3.0, 2.5));
    ASSERT_TRUE(journal.Append(at.addSecs(5), 1, r, AlarmEvent::Acknowledged, 3.1, 2.5));
    QFile f(journal.Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              QByteArray(AlarmJournal::Header) +
                  "2026-12-13T14:02:11.005Z,1,TX,\"SWR, \"\"ant 2\"\"\",0,raised,3,2.5\n"
                  "2026-12-13T14:02:16.005Z,1,TX,\"SWR, \"\"ant 2\"\"\",0,acknowledged,3.1,2.5\n");
    // A journal that cannot be written says why: its folder would have to be a plain file.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AlarmJournal nowhere(dir.filePath("blocker/alarms.csv"));
    // The value and limit are given empty here, and the append still fails because the folder
    // cannot be made.
    EXPECT_FALSE(nowhere.Append(at, 1, r, AlarmEvent::Raised, {}, {}));
    EXPECT_FALSE(nowhere.Error().isEmpty());
}

// The test folder does not exist at first, so the first append must create it.
TEST(AlarmJournal, ALineCutShortBeforeIsEndedSoTheNextStandsAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("journal/alarms.csv");  // the folder is made
    AlarmJournal journal(path);
    const QDateTime at = QDateTime(QDate(2026, 12, 13), QTime(14, 2, 11), Qt::UTC);
    ASSERT_TRUE(journal.Append(at, 1, Swr(2.5), AlarmEvent::Raised, 3.0, 2.5));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        // The fragment leaves the file without a closing newline.
        f.write("2026-12-13T14:02:12.000Z,1,TX,SW");  // a disk that filled up mid-line
    }
    ASSERT_TRUE(journal.Append(at.addSecs(2), 1, Swr(2.5), AlarmEvent::Cleared, 2.0, 2.5));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArrayList lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5);  // header, raised, the cut line, cleared, and the last end
    // The cleared line begins on a line of its own after the fragment, stamped two seconds after
    // the first append.
    EXPECT_EQ(lines[3], "2026-12-13T14:02:13.000Z,1,TX,SWR,0,cleared,2,2.5");
}

// Writes made while the store is held report success but leave the file untouched. Each Hold needs
// its own Release, and only the last release writes, carrying along writes made before the hold.
TEST(IniFile, HeldWritesGoToTheFileOnceAtTheLastRelease) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dorvmeter.ini");
    IniFile ini(path);
    ini.WriteString("Config", "AutoRun", "1");
    ini.Hold();
    ini.Hold();
    EXPECT_TRUE(ini.WriteString("Alarm1", "Name", "SWR"));
    EXPECT_TRUE(ini.Release());
    // After one of two releases, a fresh read of the file still lacks the section.
    EXPECT_FALSE(IniFile(path).HasSection("Alarm1"));  // still held once
    EXPECT_TRUE(ini.Release());
    EXPECT_EQ(IniFile(path).ReadString("Alarm1", "Name", {}), "SWR");
    EXPECT_EQ(IniFile(path).ReadString("Config", "AutoRun", {}), "1");
}
