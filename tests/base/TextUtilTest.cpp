/*
 * Tests the byte-text helpers. SplitDelimited cuts on one delimiter character and treats double
 * quotes much as CSV does. Other tests cover truncation, the two trims, half-even rounding and
 * strict integer and decimal parsing. Each test pairs inputs with expected results, the empty and
 * malformed ones included.
 */
#include <gtest/gtest.h>

#include "base/TextUtil.h"

namespace {
QByteArrayList Split(char d, const char *text) {
    // The list starts with a stale entry, so the cases also prove SplitDelimited clears its output
    // first.
    QByteArrayList list{"stale"};
    SplitDelimited(d, QByteArrayView(text), list);
    return list;
}
}  // namespace

TEST(SplitDelimited, PiecesFollowTheDelimiterStrictly) {
    struct Case {
        const char *text;
        QByteArrayList expected;
    };
    // Every delimiter starts a new piece, so doubled, leading and trailing delimiters give empty
    // pieces, while an empty text gives none. Only the given delimiter splits, not a tab. In
    // quotes, a doubled quote is one quote and an unclosed quote runs to the end. Text right after
    // a closing quote becomes its own piece.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a b", {"a", "b"}},
        {"a  b", {"a", "", "b"}},
        {" a", {"", "a"}},
        {"a ", {"a", ""}},
        {" ", {"", ""}},
        {"a\tb", {"a\tb"}},
        {"\"a b\" c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"ab\"cd e", {"ab", "cd", "e"}},
        {"\"open quote", {"open quote"}},
        {"x \"\"", {"x", ""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Split(' ', c.text), c.expected) << c.text;
}

TEST(SplitDelimited, HashSplitsStatusItems) {
    EXPECT_EQ(Split('#', "S0|meter 3.src=TX-#3.num=3#\n"),
              (QByteArrayList{"S0|meter 3.src=TX-", "3.num=3", "\n"}));
    EXPECT_EQ(Split('#', "a##b#"), (QByteArrayList{"a", "", "b", ""}));
}

TEST(TextUtil, CutShortKeepsTheFirstBytes) {
    EXPECT_EQ(CutShort("abcdef", 4), QByteArray("abcd"));
    EXPECT_EQ(CutShort("ab", 4), QByteArray("ab"));
}

TEST(TextUtil, TrimControlRemovesEverythingUpToSpace) {
    EXPECT_EQ(TrimControl(" \t R7|0|\r\n"), QByteArray("R7|0|"));
    // TrimControl strips every byte up to and including space from both ends, so all-control input
    // becomes empty. TrimBlanks strips only spaces and keeps the tab.
    EXPECT_EQ(TrimControl("\x01\x1f"), QByteArray());
    EXPECT_EQ(TrimBlanks("  12 "), QByteArray("12"));
    EXPECT_EQ(TrimBlanks("\t12"), QByteArray("\t12"));
}

TEST(TextUtil, RoundHalfEven) {
    // Ties go to the even neighbour for negatives too: -150.5 gives -150 and -1.5 gives -2.
    EXPECT_EQ(RoundHalfEven(2.5), 2.0);
    EXPECT_EQ(RoundHalfEven(3.5), 4.0);
    EXPECT_EQ(RoundHalfEven(-150.5), -150.0);
    EXPECT_EQ(RoundHalfEven(-1.5), -2.0);
    EXPECT_EQ(RoundHalfEven(20.0), 20.0);
}

TEST(TextUtil, ParseInt32) {
    qint32 v = 0;
    EXPECT_TRUE(ParseInt32(" 12 ", v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(ParseInt32("-2147483648", v));
    EXPECT_EQ(v, INT32_MIN);
    // Spaces around the number are allowed, but a tab, a lone sign, hex, a fraction or anything
    // beyond the 32-bit range is refused.
    for (const char *bad : {"", "12x", "2147483648", "1.5", "0x10", "+", "\t1"})
        EXPECT_FALSE(ParseInt32(bad, v)) << bad;
}

TEST(TextUtil, ParseDecimalIgnoresLocaleAndRefusesNonNumbers) {
    double v = 0;
    EXPECT_TRUE(ParseDecimal("999.0", v));
    EXPECT_EQ(v, 999.0);
    EXPECT_TRUE(ParseDecimal("-0.5\n", v));
    EXPECT_EQ(v, -0.5);
    EXPECT_TRUE(ParseDecimal("1e3", v));
    EXPECT_EQ(v, 1000.0);
    // A comma separator, inf, nan and hex are all refused, so the result does not hang on the
    // locale or on the C parser's extras.
    for (const char *bad : {"", "abc", "1,5", "inf", "nan", "0x10", "1.2.3"})
        EXPECT_FALSE(ParseDecimal(bad, v)) << bad;
}
