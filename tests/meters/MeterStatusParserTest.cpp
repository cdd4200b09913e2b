#include <gtest/gtest.h>

#include <QList>

#include "meters/MeterSelection.h"
#include "meters/MeterStatusParser.h"
#include "support/TestSupport.h"

namespace {
// The table, the built-in override row and the shared token list, as the main window holds them.
struct Catalogue {
    MeterTable table;
    OverrideTable overrides;
    QByteArrayList tokens;
    double api = 1.3;

    Catalogue() { overrides.AddRangeOverride("SWR", "HI", 5); }
    StatusResult parse(const QByteArray &line) {
        return ParseMeterStatus(line, table, overrides, api, tokens);
    }
};

bool AllZero(const TMeterRec &e) {
    return e.Name.isEmpty() && e.Source.isEmpty() && e.Number.isEmpty() && e.Units.isEmpty() &&
           e.Description.isEmpty() && e.Scale == 0.0 && e.High == 0 && e.Low == 0 &&
           e.RawValue == 0 && e.ChartSpan == 0.0 && e.ChartYMin == 0.0 && e.ChartYSpan == 0.0;
}
}  // namespace

TEST(MeterStatusParser, DescribesAMeterAndClearsItWhenRemoved) {
    Catalogue c;
    ASSERT_EQ(c.parse("S0|meter 3.src=TX-#3.num=3#3.nam=SWR#3.low=1.0#3.hi=999.0"
                      "#3.desc=Standing wave ratio#3.unit=SWR#\n"),
              StatusResult::Parsed);
    ASSERT_EQ(c.tokens.size(), 8);
    EXPECT_EQ(c.tokens.first(), "3.src=TX-");
    EXPECT_EQ(c.tokens.last(), "\n");
    ASSERT_EQ(c.table.count(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(AllZero(c.table[i])) << i;
    const TMeterRec &m = c.table[3];
    EXPECT_EQ(m.Source, QByteArrayView("TX"));
    EXPECT_EQ(m.Number, QByteArrayView("3"));
    EXPECT_EQ(m.Name, QByteArrayView("SWR"));
    EXPECT_EQ(m.Low, 1);
    EXPECT_EQ(m.High, 5);
    EXPECT_EQ(m.Description, QByteArrayView("Standing wave ratio"));
    EXPECT_EQ(m.Units, QByteArrayView("SWR"));
    EXPECT_EQ(m.Scale, 128.0);
    EXPECT_EQ(m.RawValue, 0);
    EXPECT_EQ(m.ChartYMin, 1.0);
    EXPECT_EQ(m.ChartYSpan, 4.0);
    EXPECT_EQ(m.ChartSpan, 0.0);

    c.table[3].ChartSpan = 0.25;
    c.table[3].RawValue = 77;
    ASSERT_EQ(c.parse("S0|meter 3 removed\n"), StatusResult::Parsed);
    EXPECT_EQ(c.tokens, QByteArrayList{"3 removed\n"});
    EXPECT_TRUE(m.Name.isEmpty() && m.Source.isEmpty() && m.Number.isEmpty() && m.Units.isEmpty() &&
                m.Description.isEmpty());
    EXPECT_EQ(m.High, 100);
    EXPECT_EQ(m.Low, 0);
    EXPECT_EQ(m.Scale, 1.0);
    EXPECT_EQ(m.RawValue, 0);
    EXPECT_EQ(m.ChartSpan, 0.25);
    EXPECT_EQ(m.ChartYMin, 1.0);
    EXPECT_EQ(m.ChartYSpan, 4.0);
    EXPECT_EQ(c.table.count(), 4);
}

TEST(MeterStatusParser, OnlyTheExactMarkerMakesAStatusLine) {
    Catalogue c;
    for (const char *line : {"S0|METER 3.nam=A#\n", "S0|Meter 3.nam=A#\n", "V1.4.0.0\n",
                             "S3D63A6E7|stream 0x04000008 removed\n", "", "meter 3.nam=A#\n"}) {
        EXPECT_EQ(c.parse(line), StatusResult::NotStatus) << line;
    }
    EXPECT_EQ(c.table.count(), 0);
    // The marker alone is a status line that uses nothing.
    EXPECT_EQ(c.parse("S0|meter\n"), StatusResult::Parsed);
    EXPECT_EQ(c.parse("xx|meter#junk#=#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table.count(), 0);
}

TEST(MeterStatusParser, ItemsAndKeys) {
    Catalogue c;
    // Keys in any case; units select their scale ignoring case but are stored as received.
    ASSERT_EQ(c.parse("S0|meter 3.Nam=A#3.uNiT=dBm#3.Src=RX--#3.NUM=#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table[3].Name, QByteArrayView("A"));
    EXPECT_EQ(c.table[3].Units, QByteArrayView("dBm"));
    EXPECT_EQ(c.table[3].Scale, 128.0);
    EXPECT_EQ(c.table[3].Source, QByteArrayView("RX-"));
    EXPECT_TRUE(c.table[3].Number.isEmpty());

    // Items starting with 0 are no attributes; a number text that is no integer writes entry 0.
    ASSERT_EQ(c.parse("S0|meter 0.nam=Z#03.nam=Z#12x.nam=B#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table.count(), 4);
    EXPECT_EQ(c.table[0].Name, QByteArrayView("B"));
    EXPECT_EQ(c.table[3].Name, QByteArrayView("A"));

    // A description holding "removed" first clears entry 0, then is stored.
    ASSERT_EQ(c.parse("S0|meter 4.desc=Power removed#\n"), StatusResult::Parsed);
    EXPECT_TRUE(c.table[0].Name.isEmpty());
    EXPECT_EQ(c.table[0].High, 100);
    EXPECT_EQ(c.table[4].Description, QByteArrayView("Power removed"));

    // The last attribute without '#' keeps the line feed, which also defeats the scale match.
    ASSERT_EQ(c.parse("S0|meter 5.unit=dBm\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table[5].Units, QByteArrayView("dBm\n"));
    EXPECT_EQ(c.table[5].Scale, 1.0);

    // Texts keep their first 32 (128) characters; values are not trimmed.
    const QByteArray longName(40, 'n'), longDesc(200, 'd');
    ASSERT_EQ(c.parse("S0|meter 6.nam=" + longName + "#6.desc=" + longDesc + "#6.num= 7 #\n"),
              StatusResult::Parsed);
    EXPECT_EQ(c.table[6].Name.size(), 32);
    EXPECT_EQ(c.table[6].Description.size(), 128);
    EXPECT_EQ(c.table[6].Number, QByteArrayView(" 7 "));

    // Unknown keys and items without a key after the number still reset the chart range.
    c.table[6].ChartYMin = 42;
    c.table[6].ChartYSpan = 1;
    ASSERT_EQ(c.parse("S0|meter 6.fps=10#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table[6].ChartYMin, 0.0);
    EXPECT_EQ(c.table[6].ChartYSpan, 100.0);
    c.table[6].ChartYMin = 42;
    ASSERT_EQ(c.parse("S0|meter 6=x#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table[6].ChartYMin, 42.0);  // no '.' : the number is 0, entry 0 gets it
    EXPECT_EQ(c.table[0].ChartYSpan, 100.0);
}

TEST(MeterStatusParser, GrowthAppliesDefaultsOnlyToNewEntries) {
    Catalogue c;
    c.table.GrowForStream(9);  // all-zero entries from the meter stream
    ASSERT_EQ(c.parse("S0|meter 4.nam=X#4.unit=RPM#12.nam=Y#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table[4].Scale, 0.0);
    EXPECT_EQ(c.table[4].High, 0);
    EXPECT_EQ(c.table.count(), 13);
    EXPECT_EQ(c.table[12].Scale, 1.0);
    EXPECT_EQ(c.table[12].High, 100);
    EXPECT_TRUE(AllZero(c.table[10]));

    // Numbers the meter stream cannot carry are skipped; the rest of the line still counts.
    ASSERT_EQ(c.parse("S0|meter 32768.nam=Big#2147483647.nam=Big#7.nam=Z#\n"),
              StatusResult::Parsed);
    EXPECT_EQ(c.table.count(), 13);
    EXPECT_EQ(c.table[7].Name, QByteArrayView("Z"));
    // A number text beyond 32 bits is not an integer: entry 0.
    ASSERT_EQ(c.parse("S0|meter 99999999999.nam=W#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table[0].Name, QByteArrayView("W"));
    EXPECT_EQ(c.table.count(), 13);
    ASSERT_EQ(c.parse("S0|meter 32767.nam=Top#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table.count(), 32768);
}

TEST(MeterStatusParser, RangesOverridesAndChartRange) {
    Catalogue c;
    // HI before NAM names the meter SWR is stored as sent; the row applies from then on.
    ASSERT_EQ(c.parse("S0|meter 7.low=-1.5#7.hi=20.0#7.nam=SWR#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table[7].High, 20);
    EXPECT_EQ(c.table[7].Low, -2);
    EXPECT_EQ(c.table[7].ChartYSpan, 22.0);
    ASSERT_EQ(c.parse("S0|meter 7.hi=20.0#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table[7].High, 5);
    EXPECT_EQ(c.table[7].ChartYSpan, 7.0);
    EXPECT_EQ(c.table[7].ChartYMin, -2.0);
    ASSERT_EQ(c.parse("S0|meter 8.nam=SWR2#8.hi=12.5#8.low=-0.5#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table[8].High, 12);
    EXPECT_EQ(c.table[8].Low, 0);

    // Every token resets the chart range, a NAM or DESC token too.
    c.table[8].ChartYMin = 3;
    c.table[8].ChartYSpan = 1;
    ASSERT_EQ(c.parse("S0|meter 8.desc=again#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table[8].ChartYMin, 0.0);
    EXPECT_EQ(c.table[8].ChartYSpan, 12.0);

    // The span of the widest 32-bit range is formed without overflow.
    ASSERT_EQ(c.parse("S0|meter 9.low=-2147483648#9.hi=2147483647#\n"), StatusResult::Parsed);
    EXPECT_EQ(c.table[9].ChartYSpan, 4294967295.0);
}

TEST(MeterStatusParser, BadRangeValueStopsTheLine) {
    for (const char *line :
         {"S0|meter 6.nam=A#6.hi=abc#6.desc=D#\n", "S0|meter 6.nam=A#6.hi=#6.desc=D#\n",
          "S0|meter 6.nam=A#6.low=1,5#6.desc=D#\n", "S0|meter 6.nam=A#6.hi=1e30#6.desc=D#\n"}) {
        Catalogue c;
        EXPECT_EQ(c.parse(line), StatusResult::Failed) << line;
        ASSERT_EQ(c.table.count(), 7);
        EXPECT_EQ(c.table[6].Name, QByteArrayView("A"));
        EXPECT_TRUE(c.table[6].Description.isEmpty());
        EXPECT_EQ(c.table[6].High, 100);
        // The next line is handled normally.
        EXPECT_EQ(c.parse("S0|meter 6.desc=D#\n"), StatusResult::Parsed);
        EXPECT_EQ(c.table[6].Description, QByteArrayView("D"));
    }
}

TEST(MeterStatusParser, UnitScales) {
    struct Case {
        const char *unit;
        double api;
        double scale;
    };
    const Case cases[] = {
        {"dBm", 1.3, 128},   {"DBFS", 1.3, 128}, {"swr", 1.3, 128},    {"dB", 1.3, 128},
        {"Amps", 1.3, 256},  {"degF", 1.3, 64},  {"Volts", 0.0, 1000}, {"Volts", 1.2, 1000},
        {"Volts", 1.3, 256}, {"degC", 0.0, 1},   {"degC", 1.0, 1},     {"degC", 1.1, 64},
        {"degC", 1.4, 64},   {"RPM", 1.3, 1.0},  {"Watts", 1.3, 1.0},  {"Percent", 1.3, 1.0},
        {"", 1.3, 1.0},      {"dBm ", 1.3, 1.0},
    };
    for (const Case &k : cases) {
        Catalogue c;
        c.api = k.api;
        ASSERT_EQ(c.parse(QByteArray("S0|meter 1.unit=") + k.unit + "#\n"), StatusResult::Parsed);
        EXPECT_EQ(c.table[1].Scale, k.scale) << k.unit << " " << k.api;
        EXPECT_EQ(c.table[1].Units, QByteArrayView(k.unit));
    }
}

TEST(MeterStatusParser, RealStatusLines) {
    const QByteArray fixture = ReadFileBytes(FixturePath("status_lines.txt"));
    ASSERT_FALSE(fixture.isEmpty());
    Catalogue c;
    c.api = 1.4;  // the fixture's version line, V1.4.0.0
    MeterSelection selection(c.table);
    int parsed = 0, other = 0;
    for (QByteArray line : fixture.split('\n')) {
        if (line.startsWith('#') || line.isEmpty()) continue;
        line.append('\n');
        const StatusResult r = c.parse(line);
        ASSERT_NE(r, StatusResult::Failed) << line.constData();
        if (r == StatusResult::Parsed) {
            ++parsed;
            selection.FillSourceCombo();
            selection.ShowMeterInCombos(selection.FindMeter("TX", "FWDPWR", "1"));
        } else {
            EXPECT_FALSE(line.contains("|meter"));
            ++other;
        }
        if (line.startsWith("S10C05077|meter 26.")) {
            // The whole answer to "sub meter all" is in.
            EXPECT_EQ(c.table.count(), 27);
            for (int i = 1; i <= 26; ++i)
                EXPECT_FALSE(c.table[i].Name.isEmpty()) << i;
            EXPECT_EQ(c.table[16].Name, QByteArrayView("+13.8A"));
            EXPECT_EQ(c.table[16].Scale, 256.0);
            EXPECT_EQ(c.table[16].Low, 10);  // 10.5 rounds to even
            EXPECT_EQ(c.table[16].High, 15);
            EXPECT_EQ(c.table[21].High, 5);
            EXPECT_EQ(c.table[21].Low, 1);
            EXPECT_EQ(c.table[22].Scale, 64.0);
            EXPECT_EQ(c.table[18].Scale, 1.0);
            EXPECT_EQ(c.table[19].Source, QByteArrayView("TX"));
            EXPECT_EQ(c.table[19].Units, QByteArrayView("dBm"));
            EXPECT_EQ(c.table[19].ChartYSpan, 53.0);
            EXPECT_EQ(c.table[1].Source, QByteArrayView("COD"));
            EXPECT_EQ(c.table[1].Description,
                      QByteArrayView("Signal strength of MIC output in CODEC"));
            EXPECT_EQ(selection.Sources.items(), (QByteArrayList{"COD", "RAD", "SLC", "TX"}));
            EXPECT_EQ(selection.CurrentMeter, 19);
        }
    }
    // 26 meters, a removal, two single pushes, five slice-1 meters and five amplifier meters.
    EXPECT_EQ(parsed, 39);
    EXPECT_GT(other, 10);
    EXPECT_EQ(c.table.count(), 54);
    EXPECT_EQ(c.table[27].Name, QByteArrayView("OSC"));  // removed before it was described
    EXPECT_EQ(c.table[26].Number, QByteArrayView("1"));
    EXPECT_TRUE(AllZero(c.table[31]));
    EXPECT_EQ(c.table[49].Number, QByteArrayView("0x7BFE73CC"));
    EXPECT_EQ(c.table[49].Source, QByteArrayView("AMP"));
    EXPECT_EQ(c.table[50].Scale, 128.0);
    EXPECT_EQ(c.table[50].Low, 0);  // 0.4
    EXPECT_EQ(c.table[52].Scale, 256.0);
    EXPECT_EQ(c.table[53].Scale, 64.0);
    EXPECT_EQ(selection.Sources.items(), (QByteArrayList{"AMP", "COD", "RAD", "SLC", "TX"}));
    EXPECT_EQ(selection.Sources.chosenText(), "TX");
    EXPECT_EQ(selection.Names.chosenText(), "FWDPWR");
    EXPECT_EQ(selection.Numbers.chosenText(), "1");
}
