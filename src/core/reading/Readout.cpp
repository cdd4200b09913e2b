/*
 * Builds readout text without locale-dependent number formatting. RoundScaledExact rounds v x
 * 10^decimals on the exact product, and WriteScaledInteger prints that integer with the point put
 * back in. FormatReadout left-pads the number to the widest width seen so far, then appends units,
 * tags and, for dBm power meters, the power in watts. FormatFixed also covers NaN, infinities and
 * magnitudes too large for the integer path.
 */
#include "reading/Readout.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
constexpr double ExactIntegerLimit = 4503599627370496.0;  // 2^52: doubles above are integers

double PowerOfTen(int decimals) {
    // Callers pass only 0..2, after ValidDecimals.
    return decimals == 0 ? 1.0 : (decimals == 1 ? 10.0 : 100.0);
}

// Settings outside 0..2 come only from a hand-edited file; they show two decimals.
int ValidDecimals(int decimals) {
    return decimals >= 0 && decimals <= 2 ? decimals : 2;
}

// Writes the integer n (|n| < 2^53) as a number with `decimals` digits after the point.
int WriteScaledInteger(double n, int decimals, char *buf) {
    const bool negative = n < 0.0;
    auto u = static_cast<unsigned long long>(negative ? -n : n);
    char digits[24];
    int len = 0;
    do {
        digits[len++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    // Zeros are padded on so that a digit always precedes the point. n = 5 with decimals 2
    // collects "500" in reverse and prints "0.05".
    while (len < decimals + 1)
        digits[len++] = '0';
    int out = 0;
    if (negative) buf[out++] = '-';
    for (int i = len - 1; i >= 0; --i) {
        buf[out++] = digits[i];
        if (i == decimals && decimals > 0) buf[out++] = '.';
    }
    return out;
}

void Append(QChar *&dst, QByteArrayView text) {
    for (const char c : text)
        *dst++ = QChar(static_cast<uchar>(c));
}
}  // namespace

double RoundScaledExact(double v, double scale, bool tiesToEven) {
    const double p = v * scale;
    // At 2^52 and above every double is already an integer, so p is returned as is. Infinities and
    // NaN pass straight through as well.
    if (!std::isfinite(p) || std::fabs(p) >= ExactIntegerLimit) return p;
    // The rounding error of the product, exactly: p + err is the true v x scale.
    const double err = std::fma(v, scale, -p);
    double r = tiesToEven ? std::nearbyint(p) : std::round(p);
    // p itself may be a tie that the exact product is not.
    if (std::fabs(p - r) == 0.5 && err != 0.0) r = err > 0.0 ? std::ceil(p) : std::floor(p);
    return r;
}

int FormatFixed(double value, int decimals, bool tiesToEven, char *buf) {
    decimals = ValidDecimals(decimals);
    if (std::isnan(value)) {
        std::memcpy(buf, "NAN", 3);
        return 3;
    }
    if (std::isinf(value)) {
        std::memcpy(buf, value < 0 ? "-INF" : "INF", value < 0 ? 4 : 3);
        return value < 0 ? 4 : 3;
    }
    const double n = RoundScaledExact(value, PowerOfTen(decimals), tiesToEven);
    // Below 2^53, n fits an unsigned long long and stays an exact integer for WriteScaledInteger.
    if (std::fabs(n) < 2 * ExactIntegerLimit) return WriteScaledInteger(n, decimals, buf);
    // Far beyond any reading: to_chars prints the double exactly, whatever the locale.
    const auto res =
        std::to_chars(buf, buf + FixedBufferSize, value, std::chars_format::fixed, decimals);
    // A failed to_chars gives a length of 0, so nothing is shown.
    return res.ec == std::errc() ? static_cast<int>(res.ptr - buf) : 0;
}

QString FormatReadout(double v, int decimalPoints, const TMeterRec &meter, QByteArrayView minMaxTag,
                      QByteArrayView deltaTag, int &readoutWidth) {
    const int decimals = ValidDecimals(decimalPoints);
    const double scale = PowerOfTen(decimals);
    char number[FixedBufferSize];
    int numberLen = 0;
    double rounded = v;
    if (std::isfinite(v)) {
        const double n = RoundScaledExact(v, scale, true);
        // rounded is the value exactly as shown, so the watt figure follows the displayed dBm and
        // not the unrounded one.
        rounded = n / scale;
        numberLen = std::fabs(n) < 2 * ExactIntegerLimit ? WriteScaledInteger(n, decimals, number)
                                                         : FormatFixed(v, decimals, true, number);
    } else {
        numberLen = FormatFixed(v, decimals, true, number);
    }

    char watts[FixedBufferSize + 2];
    int wattsLen = 0;
    if (meter.Units == QByteArrayView("dBm") && meter.Name.view().contains("PWR")) {
        // dBm to watts: 30 dBm gives 10^3 / 1000 = 1 W. It is rounded half away from zero, unlike
        // the reading, which rounds ties to even.
        const double power = std::pow(10.0, rounded / 10.0) / 1000.0;
        wattsLen = FormatFixed(power, decimals, false, watts);
        watts[wattsLen++] = ' ';
        watts[wattsLen++] = 'W';
    }

    // readoutWidth only grows until ReleaseForNewMeter zeroes it, so shorter numbers get leading
    // spaces; after width 6, "1.50" gets two.
    if (numberLen > readoutWidth) readoutWidth = numberLen;
    const int pad = qMax(0, readoutWidth - numberLen);
    const QByteArrayView units = meter.Units.view();
    const qsizetype total =
        pad + numberLen + 1 + units.size() + minMaxTag.size() + deltaTag.size() + 2 + wattsLen;
    QString text(total, Qt::Uninitialized);
    QChar *dst = text.data();
    for (int i = 0; i < pad; ++i)
        *dst++ = QLatin1Char(' ');
    Append(dst, QByteArrayView(number, numberLen));
    *dst++ = QLatin1Char(' ');
    Append(dst, units);
    Append(dst, minMaxTag);
    Append(dst, deltaTag);
    *dst++ = QLatin1Char(' ');
    *dst++ = QLatin1Char(' ');
    Append(dst, QByteArrayView(watts, wattsLen));
    return text;
}
