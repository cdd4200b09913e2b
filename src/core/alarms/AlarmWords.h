// The words an alarm is shown, spoken and sent with: the same sentence in a window's status bar,
// the alarm list, the desktop notification, the screen reader's alert and the headless program's
// messages.
#pragma once

#include <QString>

#include "alarms/AlarmEngine.h"

// A value of the rule's meter with as many decimals as its limits have (one at least, four at
// most): "3.0" beside a limit of 2.5.
QString AlarmValueText(double value, const AlarmRule &rule);
// What the rule watches for: "above 2.5", "below 11.5 or above 14.5", "silent".
QString AlarmLimitsText(const AlarmRule &rule);
// The alarm as a sentence: "ALARM SWR 3.0 above 2.5 since 14:02:11" while it holds (with
// ", acknowledged" once it is; ", radio lost" or ", no data since 14:02:15" in place of the value
// while none comes), "Alarm cleared, not acknowledged: SWR above 2.5 from 14:02:11
// to 14:02:30" once it went unseen; empty while it is normal. Times are local times of day.
QString AlarmSentence(const AlarmRule &rule, const AlarmEngine::Status &status);
// The same, short and without the value (a window title): "ALARM SWR above 2.5".
QString AlarmHeadline(const AlarmRule &rule, const AlarmEngine::Status &status);
// The state in words, as the alarm list shows it.
QString AlarmStateText(AlarmState state);
// The same with what else is known: shelved (until when), kept from the last run, not watched.
QString AlarmStateText(const AlarmEngine::Status &status);
