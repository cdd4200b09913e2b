// The alarm journal: every raise, acknowledgement and clear appended at once to a CSV file
// (alarms.csv in the program's data folder): ISO 8601 UTC time, rule, meter (source, name,
// number), event, value, limit. Each line goes to the file in one write of its own, so a line is
// complete or absent even when the program is killed. The rule is its number in the settings
// file ("Alarm7" is 7). Texts a spreadsheet would take for a formula are written as text.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "alarms/AlarmMachine.h"

class AlarmJournal {
public:
    static constexpr char Header[] = "time,rule,source,name,number,event,value,limit\n";

    explicit AlarmJournal(const QString &path) : path_(path) {}

    // The journal's usual place: alarms.csv in the user's data folder for the program
    // (~/.local/share/DorvMeter/ on Linux); the folder is made with the first line.
    static QString DefaultPath();

    // Appends one event; false (with the reason in Error()) when the file cannot be written,
    // the event then counted as lost.
    bool Append(const QDateTime &when, int ruleNumber, const AlarmRule &rule, AlarmEvent event,
                std::optional<double> value, std::optional<double> limit);
    // The line Append writes, line feed included.
    static QByteArray Line(const QDateTime &when, int ruleNumber, const AlarmRule &rule,
                           AlarmEvent event, std::optional<double> value,
                           std::optional<double> limit);
    static const char *EventName(AlarmEvent event);
    // The line that marks events lost while the journal could not be written: event "gap",
    // the value the number of events lost.
    static QByteArray GapLine(const QDateTime &when, int lost);
    // A text field of the journal: quoted when it holds a comma, a quote or a line break; one
    // that starts as a spreadsheet formula does (=, +, -, @, tab, CR) led by an apostrophe.
    static QByteArray Field(QByteArrayView text);

    QString Path() const { return path_; }
    QString Error() const { return error_; }
    // Events not written since the last line that was: a gap line goes before the next one.
    int Lost() const { return lost_; }

private:
    bool Write(const QByteArray &line);

    QString path_;
    QString error_;
    int lost_ = 0;
};
