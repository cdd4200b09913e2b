// Day numbers: local date and time as whole days since 1899-12-30 plus the fraction of the day,
// the chart's unit of time.
#pragma once

#include <QDateTime>
#include <QString>

constexpr double MsPerDay = 86400000.0;
constexpr double SecondsPerDay = 86400.0;

double DayNumber(const QDateTime &local);
// The local date and time now, to the millisecond.
double DayNumberNow();
QDateTime DateTimeFromDayNumber(double day);

// Formats the time of day of a day number: "hh" hours (24-hour), "nn" minutes, "ss" seconds,
// each two digits ("h", "n", "s" without padding); other characters are copied.
QString FormatDayTime(double day, const QString &format);
