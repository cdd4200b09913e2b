// Number and date-time texts of the snapshot report, kept apart from the report's layout so
// their rounding and locale rules can be checked on their own.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// A reading with two decimals, rounded half away from zero on the value's exact decimal
// expansion, to at most 8 significant digits, with groupSeparator between groups of three whole
// digits and "." as decimal point. A value whose rounded whole part has more than 8 digits
// comes out in general scientific form ("1.2345679E8"), without separators. A value that rounds
// to zero has no sign; infinities and NaN read "INF", "-INF", "NAN".
QString FormatReading(double value, const QString &groupSeparator);

// The report's date-time: the locale's short date, one space and its long time without the
// time-zone name; the time is left out at midnight exactly (00:00:00).
QString ReportDateTimeText(const QDateTime &when, const QLocale &locale = QLocale::system());
