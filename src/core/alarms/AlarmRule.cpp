/*
 * Reads, checks and writes alarm rules kept one per "AlarmN" section of an IniFile. LoadAlarmRules
 * first counts how many sections carry each number, then reads every section with a unique number
 * through SectionReader, which parses strictly and keeps the first bad value as its reason, and
 * passes the result to ValidateAlarmRule. A section that cannot be used is logged and listed as
 * refused. SaveAlarmRules reloads the file to learn what it holds, numbers new or clashing rules
 * above the highest section number, and then, between Hold and Release, removes dropped rules and
 * rewrites only changed ones.
 */
#include "alarms/AlarmRule.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <climits>
#include <cmath>

#include "base/IniFile.h"
#include "base/TextUtil.h"

Q_LOGGING_CATEGORY(lcAlarmRule, "dorv.alarms.rule")

namespace {
// Key names of a rule's section; LoadAlarmRules reads and SaveAlarmRules writes the same ones.
constexpr char KeySource[] = "Source";
constexpr char KeyName[] = "Name";
constexpr char KeyNumber[] = "Number";
constexpr char KeyAbove[] = "Above";
constexpr char KeyBelow[] = "Below";
constexpr char KeyDeadband[] = "Deadband";
constexpr char KeyDelayMs[] = "DelayMs";
constexpr char KeyStale[] = "Stale";
constexpr char KeySound[] = "Sound";
constexpr char KeyEnabled[] = "Enabled";

// The context lupdate files these texts under.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(AlarmRule)
};

// What one section says, read strictly: a value that does not read as what its key holds
// refuses the section rather than being taken as a default.
class SectionReader {
public:
    // Keeps a reference to ini, so the IniFile must outlive the reader; one reader serves one
    // section.
    SectionReader(IniFile &ini, const QByteArray &section) : ini_(ini), section_(section) {}
    // First reason a value was refused, empty while every read so far was accepted; LoadAlarmRules
    // looks at it only after all reads.
    QString why;

    // Raw value with an empty default, so a missing key and an empty value read alike, untrimmed.
    QByteArray Text(const char *key) { return ini_.ReadString(section_, key, {}); }
    // A limit: empty for none; a number with "." as its decimal point.
    std::optional<double> Limit(const char *key) {
        const QByteArray text = Text(key).trimmed();
        if (text.isEmpty()) return std::nullopt;
        double v = 0.0;
        // A bad limit reads as absent, but why is set, so the section is refused instead of kept
        // without that limit.
        if (!ParseDecimal(text, v)) {
            Refuse(key, text, Words::tr("not a number (write it with a point: 2.5)"));
            return std::nullopt;
        }
        return v;
    }
    // Empty or missing gives def, e.g. no Deadband key gives 0.0; a bad value also gives def but
    // records the refusal.
    double Number(const char *key, double def) { return Limit(key).value_or(def); }
    // Only a missing key yields def without parsing; a present key must parse and lie in 0..max,
    // e.g. DelayMs=86400001 against a day's 86400000 is refused.
    qint32 Whole(const char *key, qint32 def, qint32 max) {
        if (!ini_.HasKey(section_, key)) return def;
        const QByteArray text = Text(key).trimmed();
        qint32 v = 0;
        if (!ParseInt32(text, v) || v < 0 || v > max) {
            Refuse(key, text, Words::tr("not a whole number from 0 to %1").arg(max));
            return def;
        }
        return v;
    }
    bool Flag(const char *key, bool def) {
        if (!ini_.HasKey(section_, key)) return def;
        const QByteArray text = Text(key).trimmed();
        // Only "0" or "1" after trimming; "true", "yes" or an empty value is refused.
        if (text == "0") return false;
        if (text == "1") return true;
        Refuse(key, text, Words::tr("neither 0 nor 1"));
        return def;
    }

private:
    // Keeps only the first reason: a bad Above followed by a bad DelayMs reports Above alone.
    void Refuse(const char *key, const QByteArray &text, const QString &what) {
        if (!why.isEmpty()) return;  // the first reason is enough
        why = Words::tr("%1=%2 is %3").arg(QLatin1String(key), QString::fromLatin1(text), what);
    }
    IniFile &ini_;
    QByteArray section_;
};

// An absent limit is written as an empty value, which Limit reads back as none; ten significant
// digits keep 2.5 as "2.5" but round longer values.
QByteArray LimitText(const std::optional<double> &v) {
    return v ? QByteArray::number(*v, 'g', 10) : QByteArray();
}
}  // namespace

// Joins the three parts with spaces and lets simplified collapse the gap an empty part leaves,
// e.g. an empty Number gives "TX SWR".
QString AlarmRule::MeterText() const {
    return QString::fromLatin1(Source + ' ' + Name + ' ' + Number).simplified();
}

// Checks run in order and the first failing one is returned; Number may be empty. Equal limits
// pass, since only a lower limit above the upper one is refused.
QString ValidateAlarmRule(const AlarmRule &r, std::optional<MeterRange> range) {
    if (r.Source.isEmpty() || r.Name.isEmpty())
        return Words::tr("Choose the meter the alarm watches (its source and name).");
    if (!r.Above && !r.Below && !r.Stale)
        return Words::tr(
            "Give an upper limit, a lower limit, or watch for the meter falling silent.");
    for (const std::optional<double> &limit : {r.Above, r.Below})
        if (limit && !std::isfinite(*limit)) return Words::tr("A limit must be a number.");
    if (r.Above && r.Below && *r.Below > *r.Above)
        return Words::tr("The lower limit (%1) is above the upper limit (%2).")
            .arg(QString::number(*r.Below))
            .arg(QString::number(*r.Above));
    if (!std::isfinite(r.Deadband) || r.Deadband < 0.0)
        return Words::tr("The deadband cannot be negative.");
    if (r.DelayMs < 0) return Words::tr("The delay cannot be negative.");
    if (r.DelayMs > MaxAlarmDelayMs) return Words::tr("The delay can be a day at most.");
    // An alarm clears only once its value is back inside the limit by the deadband: that place
    // must be a normal value, or it would never clear.
    if (r.Deadband > 0.0 && r.Above && r.Below && r.Deadband >= *r.Above - *r.Below)
        return Words::tr(
                   "The deadband (%1) is as wide as the gap between the limits, so the "
                   "alarm could never clear.")
            .arg(QString::number(r.Deadband));
    // The range counts only when low is below high. With range 1 to 10, Above 2.5 and deadband
    // 1.5, 2.5 - 1.5 = 1.0 is not above 1, so it is refused.
    if (r.Deadband > 0.0 && range && range->low < range->high) {
        if ((r.Above && *r.Above - r.Deadband <= range->low) ||
            (r.Below && *r.Below + r.Deadband >= range->high))
            return Words::tr(
                       "The deadband (%1) reaches past the meter's range (%2 to %3), so "
                       "the alarm could never clear.")
                .arg(QString::number(r.Deadband), QString::number(range->low),
                     QString::number(range->high));
    }
    return {};
}

QByteArray AlarmSection(int n) {
    return "Alarm" + QByteArray::number(n);
}

int AlarmSectionNumber(QByteArrayView section) {
    // Length 6 to 14 leaves one to nine digits after the five letters. The prefix ignores case, so
    // "alarm7" and "ALARM7" both give 7 and count as the same number.
    if (section.size() < 6 || section.size() > 14) return 0;
    if (section.first(5).compare("alarm", Qt::CaseInsensitive) != 0) return 0;
    const QByteArrayView digits = section.sliced(5);
    if (digits[0] < '1' || digits[0] > '9') return 0;  // no sign, no leading zero
    qint64 n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n <= INT_MAX ? int(n) : 0;
}

QList<AlarmRule> LoadAlarmRules(IniFile &ini, QList<RefusedAlarmRule> *refused) {
    QList<AlarmRule> rules;
    const QList<QByteArray> names = ini.SectionNames();
    QHash<int, int> sections;  // rule number -> sections of it
    for (const QByteArray &name : names)
        if (const int n = AlarmSectionNumber(name)) ++sections[n];
    const auto refuse = [&](int n, const QByteArray &section, const QString &why) {
        qCWarning(lcAlarmRule) << "alarm rule" << section << "not watched:" << why;
        if (refused) refused->append({n, section, why});
    };
    QSet<int> seen;
    for (const QByteArray &section : names) {
        const int n = AlarmSectionNumber(section);
        if (!n) {
            // A name that begins with "alarm" and has more after it but no valid number, such as
            // "Alarm01" or "Alarm-3", is refused with number 0; "Alarm" alone and other names are
            // passed over silently.
            if (section.size() > 5 && section.first(5).compare("alarm", Qt::CaseInsensitive) == 0)
                refuse(0, section,
                       Words::tr("the section's name is not Alarm and a number from 1"));
            continue;
        }
        // Every section sharing the number is left out, and the reason is reported once, for the
        // first of them.
        if (sections.value(n) > 1) {
            // Which of the two is meant cannot be known: both are kept as they stand.
            if (!seen.contains(n))
                refuse(n, section,
                       Words::tr("%1 sections are named %2")
                           .arg(sections.value(n))
                           .arg(QString::fromLatin1(AlarmSection(n))));
            seen.insert(n);
            continue;
        }
        // Only accepted rules count toward the cap, so refused sections take none of it.
        if (rules.size() >= MaxAlarmRules) {
            refuse(n, section, Words::tr("more than %1 rules").arg(MaxAlarmRules));
            continue;
        }
        SectionReader in(ini, section);
        AlarmRule r;
        r.Id = n;
        r.Source = in.Text(KeySource);
        r.Name = in.Text(KeyName);
        r.Number = in.Text(KeyNumber);
        r.Above = in.Limit(KeyAbove);
        r.Below = in.Limit(KeyBelow);
        r.Deadband = in.Number(KeyDeadband, 0.0);
        r.DelayMs = in.Whole(KeyDelayMs, 0, MaxAlarmDelayMs);
        r.Stale = in.Flag(KeyStale, false);
        r.Sound = in.Flag(KeySound, true);
        r.Enabled = in.Flag(KeyEnabled, true);
        // A read refusal wins and validation then does not run; validation here has no meter
        // range, so only the limit-gap deadband check applies.
        const QString why = !in.why.isEmpty() ? in.why : ValidateAlarmRule(r);
        if (!why.isEmpty()) {
            refuse(n, section, why);
            continue;
        }
        rules.append(r);
    }
    return rules;
}

bool SaveAlarmRules(IniFile &ini, QList<AlarmRule> &rules) {
    QList<RefusedAlarmRule> refused;
    // The file may have changed since the rules were loaded, so its current content decides what
    // is removed, kept or renumbered.
    const QList<AlarmRule> onFile = LoadAlarmRules(ini, &refused);
    QSet<int> taken;
    int last = 0;
    // The highest number of any alarm section, refused ones included, so a new number never reuses
    // a section's.
    for (const QByteArray &name : ini.SectionNames())
        if (const int n = AlarmSectionNumber(name)) last = std::max(last, n);
    QSet<int> refusedIds;
    for (const RefusedAlarmRule &r : refused)
        refusedIds.insert(r.Id);
    for (AlarmRule &r : rules) {
        // A new rule, or one whose number another section took meanwhile, takes a number no
        // section has.
        if (r.Id <= 0 || refusedIds.contains(r.Id) || taken.contains(r.Id)) r.Id = ++last;
        taken.insert(r.Id);
        // A kept Id above last raises last, so later new rules number beyond it.
        last = std::max(last, r.Id);
    }
    QHash<int, AlarmRule> before;
    for (const AlarmRule &r : onFile)
        before.insert(r.Id, r);
    // Every rule's keys in one rewrite of the file.
    ini.Hold();
    bool ok = true;
    for (const AlarmRule &r : onFile)
        if (!taken.contains(r.Id)) ok = ini.RemoveSection(AlarmSection(r.Id)) && ok;
    for (const AlarmRule &r : std::as_const(rules)) {
        const auto was = before.constFind(r.Id);
        // operator== ignores Id but the lookup is by Id, so a skipped rule's section already holds
        // these exact values.
        if (was != before.constEnd() && *was == r) continue;  // as it stands, untouched
        const QByteArray s = AlarmSection(r.Id);
        ok = ini.WriteString(s, KeySource, r.Source) && ok;
        ok = ini.WriteString(s, KeyName, r.Name) && ok;
        ok = ini.WriteString(s, KeyNumber, r.Number) && ok;
        ok = ini.WriteString(s, KeyAbove, LimitText(r.Above)) && ok;
        ok = ini.WriteString(s, KeyBelow, LimitText(r.Below)) && ok;
        ok = ini.WriteString(s, KeyDeadband, QByteArray::number(r.Deadband, 'g', 10)) && ok;
        ok = ini.WriteInteger(s, KeyDelayMs, r.DelayMs) && ok;
        ok = ini.WriteBool(s, KeyStale, r.Stale) && ok;
        ok = ini.WriteBool(s, KeySound, r.Sound) && ok;
        ok = ini.WriteBool(s, KeyEnabled, r.Enabled) && ok;
    }
    // Release must run even when a write failed, and its result joins the others.
    return ini.Release() && ok;
}
