#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "reports/ReportNumber.h"

namespace {

struct ReadingCase {
    double value;
    const char *text;
};

class ReadingFormat : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingFormat, WithCommaSeparator) {
    EXPECT_EQ(FormatReading(GetParam().value, QStringLiteral(",")),
              QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ReadingFormat,
    ::testing::Values(
        ReadingCase{1234.0 / 128.0, "9.64"}, ReadingCase{123456.789, "123,456.79"},
        ReadingCase{0.0, "0.00"}, ReadingCase{-0.0, "0.00"}, ReadingCase{-0.005, "-0.01"},
        // Exact ties (raw values over the radio's power-of-two divisors) round away from zero.
        ReadingCase{0.125, "0.13"}, ReadingCase{-0.125, "-0.13"}, ReadingCase{-3.0 / 8.0, "-0.38"},
        ReadingCase{1.0 / 128.0, "0.01"},
        // Decimal literals just below a tie stay below it.
        ReadingCase{2.675, "2.67"}, ReadingCase{0.995, "0.99"}, ReadingCase{0.9951, "1.00"},
        ReadingCase{-0.001, "0.00"}, ReadingCase{0.004999, "0.00"}, ReadingCase{1e-300, "0.00"},
        ReadingCase{999.999, "1,000.00"}, ReadingCase{-1234.5, "-1,234.50"},
        ReadingCase{-32768.0, "-32,768.00"},
        // Eight significant digits at most; the rest shown as zeros.
        ReadingCase{1234567.891, "1,234,567.90"}, ReadingCase{12345678.9, "12,345,679.00"},
        ReadingCase{99999999.4, "99,999,999.00"},
        // A whole part of more than eight digits (after rounding): scientific form.
        ReadingCase{99999999.5, "1E8"}, ReadingCase{123456789.0, "1.2345679E8"},
        ReadingCase{-2.5e12, "-2.5E12"}, ReadingCase{1e300, "1E300"},
        ReadingCase{std::numeric_limits<double>::max(), "1.7976931E308"},
        ReadingCase{std::numeric_limits<double>::infinity(), "INF"},
        ReadingCase{-std::numeric_limits<double>::infinity(), "-INF"},
        ReadingCase{std::numeric_limits<double>::quiet_NaN(), "NAN"}));

TEST(ReadingFormatSeparator, TheSeparatorIsTheOneGiven) {
    EXPECT_EQ(FormatReading(1234567.0, QString(QChar(0x202F))),
              QStringLiteral("1\u202F234\u202F567.00"));
    EXPECT_EQ(FormatReading(123456.789, QString()), QStringLiteral("123456.79"));
    EXPECT_EQ(FormatReading(-1234.5, QStringLiteral(".")), QStringLiteral("-1.234.50"));
}

// The readings' decimal point is "." under every locale: a locale's grouping is taken only where
// it cannot be read as that point, so no reading shows a separator beside the point that means
// something else in the same locale.
TEST(ReadingFormatSeparator, TheLocalesGroupingOnlyWhereItsDecimalPointIsAPoint) {
    const struct {
        QLocale locale;
        const char *separator;
        const char *reading;  // 1206.0 as the report shows it
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), ",", "1,206.00"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), ",", "1,206.00"},
        {QLocale(QLocale::German, QLocale::Switzerland), "\u2019", "1\u2019206.00"},
        {QLocale(QLocale::German, QLocale::Germany), "", "1206.00"},
        {QLocale(QLocale::French, QLocale::France), "", "1206.00"},
        {QLocale(QLocale::Russian, QLocale::Russia), "", "1206.00"},
        {QLocale::c(), "", "1206.00"},
    };
    for (const auto &c : cases) {
        const QString separator = ReportGroupSeparator(c.locale);
        EXPECT_EQ(separator, QString::fromUtf8(c.separator)) << c.locale.name().toStdString();
        EXPECT_EQ(FormatReading(1206.0, separator), QString::fromUtf8(c.reading))
            << c.locale.name().toStdString();
    }
    // A locale whose numbers are written without grouping: none in the report either.
    QLocale ungrouped(QLocale::English, QLocale::UnitedStates);
    ungrouped.setNumberOptions(QLocale::OmitGroupSeparator);
    EXPECT_EQ(ReportGroupSeparator(ungrouped), QString());
}

TEST(ReportDateTime, ShortDateAndLongTimeWithoutZone) {
    const QDate day(2024, 3, 5);
    const QDateTime afternoon(day, QTime(14, 7, 9));
    EXPECT_EQ(ReportDateTimeText(afternoon, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("3/5/24 2:07:09 PM"));
    EXPECT_EQ(ReportDateTimeText(afternoon, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("05.03.24 14:07:09"));
}

TEST(ReportDateTime, MidnightLeavesTheTimeOut) {
    const QLocale de(QLocale::German, QLocale::Germany);
    EXPECT_EQ(ReportDateTimeText(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 0)), de),
              QStringLiteral("05.03.24"));
    EXPECT_EQ(ReportDateTimeText(QDateTime(QDate(2024, 3, 5), QTime(0, 0, 1)), de),
              QStringLiteral("05.03.24 00:00:01"));
}

}  // namespace
