/*
 * Checks the text shown for a reading. The exact binary value of the double is rounded half to
 * even, so 13350 / 1000.0, which is held just below 13.35, shows 13.3. For a power meter in dBm,
 * the watts are appended and rounded half away from zero, and they are worked out from the rounded
 * reading. The width passed in is the widest number seen so far; shorter numbers are padded on the
 * left up to it until the caller resets it to 0. Units are read as Latin-1, and the number ignores
 * the default QLocale.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "reading/Readout.h"

namespace {
// A record with only name, units and a scale of 128 set.
TMeterRec Meter(const char *name, const char *units) {
    TMeterRec m;
    m.Name = QByteArrayView(name);
    m.Units = QByteArrayView(units);
    m.Scale = 128;
    return m;
}

// FormatFixed writes into a caller's buffer of FixedBufferSize bytes and returns the count
// written, so exactly that many bytes become the string.
QString Fixed(double v, int decimals, bool tiesToEven) {
    char buf[FixedBufferSize];
    const int n = FormatFixed(v, decimals, tiesToEven, buf);
    return QString::fromLatin1(buf, n);
}
}  // namespace

TEST(Readout, RoundsTheExactProductHalfToEven) {
    struct Case {
        double v;
        int decimals;
        const char *text;
    };
    // Ties go to the even digit (0.25 gives 0.2, 3.5 gives 4). The stored double decides, not the
    // decimal as written: 1.005 and 0.125 sit at or below the half and round down. A negative
    // value that rounds to zero loses its sign.
    const Case cases[] = {
        {13350 / 1000.0, 1, "13.3"},   // held just below 13.35
        {13355 / 1000.0, 2, "13.36"},  // held just above 13.355
        {0.25, 1, "0.2"},
        {0.75, 1, "0.8"},
        {2.5, 0, "2"},
        {3.5, 0, "4"},
        {-2.5, 0, "-2"},
        {1.005, 2, "1.00"},
        {0.125, 2, "0.12"},
        {-0.04, 1, "0.0"},
        {-0.0, 2, "0.00"},
        {0.05, 1, "0.1"},
        {-12.96, 1, "-13.0"},
        {7, 0, "7"},
        {-120.5, 1, "-120.5"},
        {1e15 + 0.5, 1, "1000000000000000.5"},
        {2.675, 7, "2.67"},  // decimals outside 0..2 show two
    };
    for (const Case &c : cases) {
        int width = 0;
        const QString text = FormatReadout(c.v, c.decimals, Meter("X", "V"), {}, {}, width);
        // Each readout is the number, a space, the units and two trailing spaces. With width
        // starting at 0, it ends up as the length of the number alone.
        EXPECT_EQ(text, QString::fromLatin1(c.text) + " V  ") << c.v << " " << c.decimals;
        EXPECT_EQ(width, int(qstrlen(c.text)));
    }
}

TEST(Readout, WattsFormatHalvesAwayFromZero) {
    EXPECT_EQ(Fixed(0.25, 1, false), "0.3");
    EXPECT_EQ(Fixed(0.25, 1, true), "0.2");
    EXPECT_EQ(Fixed(2.5, 0, false), "3");
    EXPECT_EQ(Fixed(-2.5, 0, false), "-3");
    EXPECT_EQ(Fixed(0.125, 2, false), "0.13");
    // The stored 1.005 is slightly below 1.005, so even rounding away from zero gives 1.00.
    EXPECT_EQ(Fixed(1.005, 2, false), "1.00");  // below the half, whatever the printed digits
    EXPECT_EQ(Fixed(0.0, 0, false), "0");
    EXPECT_EQ(Fixed(qInf(), 1, false), "INF");
    // No exponent form: 1e97 prints all 98 integer digits plus ".0", giving 100 characters.
    const QString huge = Fixed(1e97, 1, false);
    EXPECT_TRUE(huge.startsWith("1000000000000000") && huge.endsWith(".0")) << huge.toStdString();
    EXPECT_EQ(huge.size(), 100);
}

TEST(Readout, PowerMetersInDbmShowWatts) {
    const TMeterRec pwr = Meter("FWDPWR", "dBm");
    int width = 0;
    // The sequence of the examples, one decimal: the width grows and stays.
    EXPECT_EQ(FormatReadout(40.04, 1, pwr, {}, {}, width), "40.0 dBm  10.0 W");
    EXPECT_EQ(FormatReadout(5.0, 1, pwr, {}, {}, width), " 5.0 dBm  0.0 W");
    EXPECT_EQ(width, 4);
    EXPECT_EQ(FormatReadout(-12.96, 1, pwr, {}, {}, width), "-13.0 dBm  0.0 W");
    EXPECT_EQ(width, 5);

    width = 0;
    // The watts take the same decimals as the reading: 50 dBm is 100 W with none, and 33 dBm is
    // about 2 W with two.
    EXPECT_EQ(FormatReadout(50, 0, pwr, {}, {}, width), "50 dBm  100 W");
    width = 0;
    EXPECT_EQ(FormatReadout(33.0, 2, pwr, {}, {}, width), "33.00 dBm  2.00 W");
    // With Delta the power is that of the difference.
    width = 0;
    // The Min/Max tag and the Delta tag go after the units and before the watts.
    EXPECT_EQ(FormatReadout(3.0, 1, pwr, " Max", " Delta", width), "3.0 dBm Max Delta  0.0 W");
    // The watts come from the rounded reading: 29.96 shows 30.0, so 1.0 W.
    width = 0;
    // 29.96 is shown as 30.0, and 30 dBm is 1 W. Working from the unrounded reading would give
    // about 0.99 W.
    EXPECT_EQ(FormatReadout(29.96, 1, pwr, {}, {}, width), "30.0 dBm  1.0 W");

    // Exact, case-sensitive matches of the units and of PWR in the name.
    for (const TMeterRec &m : {Meter("FWDPWR", "DBM"), Meter("fwdpwr", "dBm"), Meter("FWD", "dBm"),
                               Meter("PWR", "dBm\n")}) {
        width = 0;
        const QString text = FormatReadout(40.0, 1, m, {}, {}, width);
        EXPECT_TRUE(text.endsWith("  ")) << text.toStdString();
        EXPECT_FALSE(text.contains(" W")) << text.toStdString();
    }
    width = 0;
    // PWR anywhere in the name is enough.
    EXPECT_EQ(FormatReadout(40.0, 1, Meter("MYPWRX", "dBm"), {}, {}, width), "40.0 dBm  10.0 W");
}

TEST(Readout, PaddingKeepsTheDigitsInPlace) {
    const TMeterRec volts = Meter("+13.8A", "Volts");
    int width = 0;
    EXPECT_EQ(FormatReadout(-120.5, 1, volts, {}, {}, width), "-120.5 Volts  ");
    // The width of 6 from "-120.5" is kept, so "3.0" is padded with three spaces to keep its
    // digits in the same columns.
    EXPECT_EQ(FormatReadout(3.0, 1, volts, {}, {}, width), "   3.0 Volts  ");
    EXPECT_EQ(FormatReadout(3.0, 1, volts, " Min", {}, width), "   3.0 Volts Min  ");
    EXPECT_EQ(width, 6);
    width = 0;  // reset by a meter change
    EXPECT_EQ(FormatReadout(3.0, 1, volts, {}, {}, width), "3.0 Volts  ");
    // Units outside ASCII come through as Latin-1.
    width = 0;
    // The byte 0xB0 comes through as the Latin-1 degree sign.
    EXPECT_EQ(FormatReadout(1.0, 0, Meter("T", "\xb0\x43"), {}, {}, width),
              QString::fromUtf8("1 \u00b0C  "));
}

TEST(Readout, IgnoresTheUserLocale) {
    const QLocale saved;
    // A locale with a comma as decimal separator must still give a point and no grouping.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    int width = 0;
    EXPECT_EQ(FormatReadout(1234.5, 1, Meter("X", "V"), {}, {}, width), "1234.5 V  ");
    // Restoring the default keeps the German locale from reaching later tests.
    QLocale::setDefault(saved);
}
