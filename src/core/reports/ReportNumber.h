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

// The thousands separator the report's readings take under locale. Their decimal point is "."
// whatever the locale (as everywhere in the program), so the locale's grouping is taken only
// from a locale that writes "." as its decimal point too; any other locale's grouping would
// stand beside a "." that it reads as a separator ("1.206.00" in German), so its readings are
// not grouped ("1206.00"). Empty when the locale does not group at all.
QString ReportGroupSeparator(const QLocale &locale = QLocale::system());

// The report's date-time: the locale's short date, one space and its long time without the
// time-zone name; the time is left out at midnight exactly (00:00:00).
QString ReportDateTimeText(const QDateTime &when, const QLocale &locale = QLocale::system());
