#include "reports/ReportNumber.h"

#include <QTime>
#include <cmath>
#include <cstdio>

namespace {

constexpr int MaxSignificant = 8;
constexpr int Decimals = 2;

// The value's magnitude as decimal digits d0 d1 d2 ... with |value| = d0.d1d2... x 10^exponent.
// 31 correctly rounded digits decide every rounding below exactly: a double that is not itself
// a tie lies at least one unit in the 17th digit away from one.
struct DecimalDigits {
    char digits[32] = {};
    int count = 0;
    int exponent = 0;

    explicit DecimalDigits(double magnitude) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.30e", magnitude);
        const char *p = buf;
        for (; *p && *p != 'e'; ++p) {
            if (*p >= '0' && *p <= '9' && count < 31) digits[count++] = *p;
        }
        if (*p == 'e') exponent = std::atoi(p + 1);
    }
    int at(int i) const { return i >= 0 && i < count ? digits[i] - '0' : 0; }

    // The first n digits (n <= 18) rounded half away from zero at digit n.
    qint64 roundedLeading(int n) const {
        qint64 m = 0;
        for (int i = 0; i < n; ++i)
            m = m * 10 + at(i);
        if (at(n) >= 5) ++m;
        return m;
    }
};

qint64 Pow10(int n) {
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

QString Scientific(bool negative, const DecimalDigits &d) {
    qint64 m = d.roundedLeading(MaxSignificant);
    int exponent = d.exponent;
    if (m == Pow10(MaxSignificant)) {
        m /= 10;
        ++exponent;
    }
    QString mantissa = QString::number(m);
    while (mantissa.size() > 1 && mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    QString out = negative ? QStringLiteral("-") : QString();
    out += mantissa.left(1);
    if (mantissa.size() > 1) out += QLatin1Char('.') + mantissa.mid(1);
    return out + QLatin1Char('E') + QString::number(exponent);
}

QString Grouped(qint64 whole, const QString &separator) {
    const QString digits = QString::number(whole);
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// The long time format less its time-zone designator, which the report never shows.
QString TimeFormatWithoutZone(const QString &format) {
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        out += c;
    }
    out = out.trimmed();
    while (out.contains(QLatin1String("  ")))
        out.replace(QLatin1String("  "), QLatin1String(" "));
    return out;
}

}  // namespace

QString FormatReading(double value, const QString &groupSeparator) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    const bool negative = std::signbit(value);
    const DecimalDigits d(std::fabs(value));

    // Lowest place kept: hundredths, or coarser when that would pass 8 significant digits.
    const int lowestPlace = qMax(-Decimals, d.exponent - (MaxSignificant - 1));
    const int kept = d.exponent - lowestPlace + 1;  // at most 8
    qint64 m = 0;
    int leadExponent = d.exponent;
    if (kept >= 0 && value != 0.0) {
        m = d.roundedLeading(kept);
        if (m == Pow10(kept)) ++leadExponent;  // carried into a new leading digit
    }
    if (m != 0 && leadExponent >= MaxSignificant) return Scientific(negative, d);

    const qint64 hundredths = m * Pow10(lowestPlace + Decimals);
    QString out = (negative && hundredths != 0) ? QStringLiteral("-") : QString();
    out += Grouped(hundredths / 100, groupSeparator);
    out += QLatin1Char('.');
    out += QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return out;
}

QString ReportGroupSeparator(const QLocale &locale) {
    if (locale.numberOptions().testFlag(QLocale::OmitGroupSeparator)) return {};
    if (locale.decimalPoint() != QLatin1String(".")) return {};
    const QString separator = locale.groupSeparator();
    // A separator of digits or of the decimal point itself would make the number unreadable.
    for (QChar c : separator)
        if (c.isDigit() || c == QLatin1Char('.')) return {};
    return separator;
}

QString ReportDateTimeText(const QDateTime &when, const QLocale &locale) {
    QString text = locale.toString(when.date(), QLocale::ShortFormat);
    const QTime t = when.time();
    if (t.hour() != 0 || t.minute() != 0 || t.second() != 0)
        text += QLatin1Char(' ') +
                locale.toString(t, TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
    return text;
}
