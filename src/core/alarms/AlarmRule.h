// An alarm rule: the meter it watches (source, name, number), an upper limit, a lower limit or
// both with a deadband, an on-delay, whether the meter falling silent counts, whether it sounds
// and whether it is on; kept in the settings file one section each ("Alarm1", "Alarm2", ...).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

class IniFile;

struct AlarmRule {
    QByteArray Source;
    QByteArray Name;
    QByteArray Number;
    std::optional<double> Above;  // raised above this
    std::optional<double> Below;  // raised below this
    double Deadband = 0.0;        // back to normal only this far inside the limit
    qint32 DelayMs = 0;           // the condition must hold this long first
    bool Stale = false;           // raised when the meter sends no value for its stale time
    bool Sound = true;
    bool Enabled = true;

    // "TX SWR 0": the meter, as its lists show it.
    QString MeterText() const;
    bool SameMeter(const AlarmRule &other) const {
        return Source == other.Source && Name == other.Name && Number == other.Number;
    }
    bool operator==(const AlarmRule &o) const {
        return SameMeter(o) && Above == o.Above && Below == o.Below && Deadband == o.Deadband &&
               DelayMs == o.DelayMs && Stale == o.Stale && Sound == o.Sound && Enabled == o.Enabled;
    }
    bool operator!=(const AlarmRule &o) const { return !(*this == o); }
};

// Why the rule cannot be kept (empty when it can): a meter must be named, a limit or the
// silence watched, the limits finite with the lower one not above the upper one, the deadband
// and the delay not negative.
QString ValidateAlarmRule(const AlarmRule &rule);

// The rules of the settings file, from "Alarm1" up to the first section missing (at most
// MaxAlarmRules); a rule that does not pass ValidateAlarmRule is left out (and logged), a key
// left out takes its default.
constexpr int MaxAlarmRules = 64;
QList<AlarmRule> LoadAlarmRules(IniFile &ini);
// Replaces the rules of the settings file with these; false when the file could not be written.
bool SaveAlarmRules(IniFile &ini, const QList<AlarmRule> &rules);
// The section of the rule numbered n (1 up).
QByteArray AlarmSection(int n);
