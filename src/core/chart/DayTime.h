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

// The label of a time-axis tick at day, among ticks stepDays apart over a view spanning
// spanDays: the time in format, with whatever more neighbouring ticks need to read differently.
// Steps under a minute need seconds and steps under an hour minutes (a format without them
// gives way to "hh:nn:ss"); steps under a second add its tenths, hundredths or thousandths; a
// view of more than a day puts the date in front (the date alone for ticks at midnight a day
// or more apart).
QString DayTickLabel(double day, double stepDays, double spanDays, const QString &format);
