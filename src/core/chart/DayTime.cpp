/*
 * Converts between date-times and day numbers (whole days since 30 December 1899, with the time of
 * day as the fraction) and formats day numbers as times of day or axis tick labels. Formatting
 * reads the time from the fraction alone and looks up the locale only for the date part of long
 * spans.
 */
#include "chart/DayTime.h"

#include <QLocale>

#include <cmath>

namespace {
const qint64 EpochJulianDay = QDate(1899, 12, 30).toJulianDay();
}

double DayNumber(const QDateTime &local) {
    const QDateTime t = local.toLocalTime();
    return double(t.date().toJulianDay() - EpochJulianDay) +
           t.time().msecsSinceStartOfDay() / MsPerDay;
}

double DayNumberNow() {
    return DayNumber(QDateTime::currentDateTime());
}

QDateTime DateTimeFromDayNumber(double day) {
    const qint64 ms = std::llround(day * MsPerDay);
    qint64 days = ms / qint64(MsPerDay);
    qint64 rest = ms % qint64(MsPerDay);
    // Division truncates toward zero, so a negative rest is moved to the day before: -0.25 gives
    // days 0 and rest -21600000 ms, which becomes day -1 at 18:00.
    if (rest < 0) {
        rest += qint64(MsPerDay);
        --days;
    }
    return QDateTime(QDate::fromJulianDay(EpochJulianDay + days),
                     QTime::fromMSecsSinceStartOfDay(int(rest)));
}

QString FormatDayTime(double day, const QString &format) {
    if (!std::isfinite(day) || std::fabs(day) > 3.0e6) return {};
    // The time of day alone, from the day's fraction: a date-time in the local zone would look
    // the zone up for every label.
    const qint64 ms = std::llround(day * MsPerDay);
    // Adding a whole day before the second modulo keeps the time of day within [0, MsPerDay) for
    // negative day numbers too.
    const qint64 rest = ((ms % qint64(MsPerDay)) + qint64(MsPerDay)) % qint64(MsPerDay);
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(rest));
    QString out;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i].toLower();
        int value = -1;
        if (c == u'h')
            value = t.hour();
        else if (c == u'n')
            value = t.minute();
        else if (c == u's')
            value = t.second();
        if (value < 0) {
            out += format[i];
            continue;
        }
        // A doubled letter ("hh") pads to two digits and a single one does not: 1.5 hours gives
        // "01:30" with "hh:nn" and "1:30" with "h:n".
        const bool two = i + 1 < format.size() && format[i + 1].toLower() == c;
        if (two) ++i;
        out += QString::number(value).rightJustified(two ? 2 : 1, u'0');
    }
    return out;
}

QString DayTickLabel(double day, double stepDays, double spanDays, const QString &format) {
    if (!std::isfinite(day) || std::fabs(day) > 3.0e6) return {};
    const double step = stepDays * SecondsPerDay;
    const QString lower = format.toLower();
    // Ticks closer than the format can show fall back to hours, minutes and seconds, so that
    // neighbouring labels differ.
    const bool lacksSeconds = step < 60 && !lower.contains(u's');
    const bool lacksMinutes = step < 3600 && !lower.contains(u'n');
    QString label =
        FormatDayTime(day, lacksSeconds || lacksMinutes ? QStringLiteral("hh:nn:ss") : format);
    const qint64 ms = std::llround(day * MsPerDay);
    if (step < 1) {
        // A step of 0.5 s shows one digit, 0.05 s two and 0.005 s three; 45 ms is padded to "045",
        // so two digits give ".04".
        const int digits = step >= 0.1 - 1e-9 ? 1 : step >= 0.01 - 1e-9 ? 2 : 3;
        const qint64 msOfSecond = ((ms % 1000) + 1000) % 1000;
        label += u'.' + QString::number(msOfSecond).rightJustified(3, u'0').left(digits);
    }
    if (spanDays > 1) {
        const qint64 dayIndex = qint64(std::floor(double(ms) / MsPerDay));
        const QDate date = QDate::fromJulianDay(EpochJulianDay + dayIndex);
        const QString dateText = QLocale().toString(date, QStringLiteral("d MMM"));
        const bool midnight = ms == dayIndex * qint64(MsPerDay);
        // With ticks a day or more apart, a tick at midnight shows its date alone.
        label = midnight && stepDays >= 1 ? dateText : dateText + u' ' + label;
    }
    return label;
}
