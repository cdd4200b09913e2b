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
    // The rule's number: N of its section "AlarmN", for life. 0 for a rule not yet kept.
    int Id = 0;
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
    // Same content; the identity (Id) is not compared.
    bool operator==(const AlarmRule &o) const {
        return SameMeter(o) && Above == o.Above && Below == o.Below && Deadband == o.Deadband &&
               DelayMs == o.DelayMs && Stale == o.Stale && Sound == o.Sound && Enabled == o.Enabled;
    }
    bool operator!=(const AlarmRule &o) const { return !(*this == o); }
};

// A section of the settings file that names a rule the program cannot use: kept in the file as
// it stands (never rewritten or deleted by a save), and listed with the reason.
struct RefusedAlarmRule {
    int Id = 0;          // its number, 0 when the section's name gives none
    QByteArray Section;  // the section's name as written
    QString Why;
};

// The range of values a meter reports, where the radio says it (low below high).
struct MeterRange {
    double low = 0.0;
    double high = 0.0;
};

// Why the rule cannot be kept (empty when it can): a meter must be named, a limit or the
// silence watched, the limits finite with the lower one not above the upper one, the deadband
// and the delay within bounds, and the deadband such that the alarm can clear: narrower than
// the gap between the two limits and, when the meter's range is known, leaving room inside it.
QString ValidateAlarmRule(const AlarmRule &rule, std::optional<MeterRange> range = std::nullopt);

// The longest on-delay taken: a day.
constexpr qint32 MaxAlarmDelayMs = 24 * 60 * 60 * 1000;
// Rules watched at most; sections beyond are refused (and kept in the file).
constexpr int MaxAlarmRules = 1000;

// The rules of the settings file: every section "AlarmN" (N from 1, gaps allowed), in the
// file's order. A section that cannot be used (a value that does not read strictly, a rule that
// does not pass ValidateAlarmRule, a name given to two sections, more than MaxAlarmRules) is
// left out of the rules and reported in *refused (and logged).
QList<AlarmRule> LoadAlarmRules(IniFile &ini, QList<RefusedAlarmRule> *refused = nullptr);
// Keeps the rules in the settings file: each in its own section "Alarm<Id>" (a rule without an
// Id takes the next free number, written back into rules), a rule of the file that is no longer
// among them removed; refused sections are never touched. False when the file could not be
// written.
bool SaveAlarmRules(IniFile &ini, QList<AlarmRule> &rules);
// The section of the rule numbered n (1 up).
QByteArray AlarmSection(int n);
// The number of a section "AlarmN" (N a plain decimal from 1); 0 for any other name.
int AlarmSectionNumber(QByteArrayView section);
