#include "alarms/AlarmRule.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <cmath>

#include "base/IniFile.h"
#include "base/TextUtil.h"

Q_LOGGING_CATEGORY(lcAlarmRule, "dorv.alarms.rule")

namespace {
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

// A limit as stored: empty for none; a number with "." as its decimal point.
std::optional<double> ReadLimit(IniFile &ini, const QByteArray &section, const char *key,
                                bool *bad) {
    const QByteArray text = ini.ReadString(section, key, {}).trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        *bad = true;
        return std::nullopt;
    }
    return v;
}

QByteArray LimitText(const std::optional<double> &v) {
    return v ? QByteArray::number(*v, 'g', 10) : QByteArray();
}
}  // namespace

QString AlarmRule::MeterText() const {
    return QString::fromLatin1(Source + ' ' + Name + ' ' + Number).simplified();
}

QString ValidateAlarmRule(const AlarmRule &r) {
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
    return {};
}

QByteArray AlarmSection(int n) {
    return "Alarm" + QByteArray::number(n);
}

QList<AlarmRule> LoadAlarmRules(IniFile &ini) {
    QList<AlarmRule> rules;
    for (int n = 1; n <= MaxAlarmRules; ++n) {
        const QByteArray section = AlarmSection(n);
        if (!ini.HasSection(section)) break;
        AlarmRule r;
        bool bad = false;
        r.Source = ini.ReadString(section, KeySource, {});
        r.Name = ini.ReadString(section, KeyName, {});
        r.Number = ini.ReadString(section, KeyNumber, {});
        r.Above = ReadLimit(ini, section, KeyAbove, &bad);
        r.Below = ReadLimit(ini, section, KeyBelow, &bad);
        const QByteArray deadband = ini.ReadString(section, KeyDeadband, {}).trimmed();
        if (!deadband.isEmpty()) {
            bool ok = false;
            r.Deadband = deadband.toDouble(&ok);
            bad = bad || !ok;
        }
        r.DelayMs = ini.ReadInteger(section, KeyDelayMs, 0);
        r.Stale = ini.ReadBool(section, KeyStale, false);
        r.Sound = ini.ReadBool(section, KeySound, true);
        r.Enabled = ini.ReadBool(section, KeyEnabled, true);
        const QString why = bad ? Words::tr("a value is not a number") : ValidateAlarmRule(r);
        if (!why.isEmpty()) {
            qCWarning(lcAlarmRule) << "alarm rule" << section << "left out:" << why;
            continue;
        }
        rules.append(r);
    }
    return rules;
}

bool SaveAlarmRules(IniFile &ini, const QList<AlarmRule> &rules) {
    // Every rule's keys in one rewrite of the file.
    ini.Hold();
    bool ok = true;
    for (int n = 1; ini.HasSection(AlarmSection(n)); ++n)
        ok = ini.RemoveSection(AlarmSection(n)) && ok;
    for (int i = 0; i < rules.size() && i < MaxAlarmRules; ++i) {
        const AlarmRule &r = rules[i];
        const QByteArray s = AlarmSection(i + 1);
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
    return ini.Release() && ok;
}
