#include <gtest/gtest.h>

#include "meters/MeterTable.h"
#include "meters/OverrideTable.h"

TEST(ShortString, KeepsTheFirstCharactersAndComparesExactly) {
    Str32 s = QByteArrayView("0123456789012345678901234567890123456789");
    EXPECT_EQ(s.size(), 32);
    EXPECT_EQ(s.bytes(), QByteArray("01234567890123456789012345678901"));
    Str128 d = QByteArrayView(QByteArray(200, 'x'));
    EXPECT_EQ(d.size(), 128);
    Str32 a = QByteArrayView("SWR");
    EXPECT_TRUE(a == QByteArrayView("SWR"));
    EXPECT_FALSE(a == QByteArrayView("swr"));
    EXPECT_FALSE(a == QByteArrayView("SWR2"));
    a = QByteArrayView();  // a null view empties the field
    EXPECT_TRUE(a.isEmpty());
}

TEST(MeterTable, TwoGrowthRules) {
    MeterTable t;
    ASSERT_TRUE(t.GrowForStatus(9));
    EXPECT_EQ(t.count(), 10);
    EXPECT_EQ(t[9].Scale, 1.0);
    EXPECT_EQ(t[9].High, 100);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(t[i].Scale, 0.0);
        EXPECT_EQ(t[i].High, 0);
    }
    // A number inside the table applies no defaults.
    t[3].Scale = 0.0;
    t.GrowForStatus(3);
    EXPECT_EQ(t[3].Scale, 0.0);

    ASSERT_TRUE(t.GrowForStream(12));
    EXPECT_EQ(t.count(), 13);
    EXPECT_EQ(t[12].Scale, 0.0);
    EXPECT_EQ(t[9].Scale, 1.0);

    EXPECT_FALSE(t.GrowForStatus(-1));
    EXPECT_FALSE(t.GrowForStatus(MeterTable::MaxMeterNumber + 1));
    EXPECT_FALSE(t.GrowForStream(1 << 30));
    EXPECT_EQ(t.count(), 13);
}

TEST(MeterTable, ClearMeterResetsAllButTheChartView) {
    MeterTable t;
    t.GrowForStatus(5);
    TMeterRec &m = t[5];
    m.Name = QByteArrayView("SWR");
    m.Source = QByteArrayView("TX");
    m.Number = QByteArrayView("5");
    m.Units = QByteArrayView("SWR");
    m.Description = QByteArrayView("d");
    m.RawValue = 7;
    m.High = 5;
    m.Low = 1;
    m.Scale = 128;
    m.ChartSpan = 0.5;
    m.ChartYMin = 2;
    m.ChartYSpan = 3;
    t.ClearMeter(5);
    EXPECT_TRUE(m.Name.isEmpty() && m.Source.isEmpty() && m.Number.isEmpty() && m.Units.isEmpty() &&
                m.Description.isEmpty());
    EXPECT_EQ(m.RawValue, 0);
    EXPECT_EQ(m.High, 100);
    EXPECT_EQ(m.Low, 0);
    EXPECT_EQ(m.Scale, 1.0);
    EXPECT_EQ(m.ChartSpan, 0.5);
    EXPECT_EQ(m.ChartYMin, 2);
    EXPECT_EQ(m.ChartYSpan, 3);
    t.ClearMeter(7);
    t.ClearMeter(-1);
    EXPECT_EQ(t.count(), 6);
}

TEST(OverrideTable, RangeValuesRoundHalfEvenUnlessARowMatches) {
    MeterTable t;
    t.GrowForStatus(3);
    OverrideTable o;
    o.AddRangeOverride("SWR", "HI", 5);
    struct Case {
        const char *name, *key, *value;
        qint32 expected;
    };
    const Case cases[] = {
        {"SWR", "HI", "12.5", 5},  {"SWR", "hi", "20.0", 5},  {"SWR2", "HI", "12.5", 12},
        {"swr", "HI", "12.5", 12}, {"SWR", "LOW", "-0.5", 0}, {"SWR", "LOW", "-1.5", -2},
        {"X", "HI", "2.5", 2},     {"X", "HI", "3.5", 4},     {"X", "LOW", "-150.5", -150},
    };
    for (const Case &c : cases) {
        t[3].Name = QByteArrayView(c.name);
        bool ok = false;
        EXPECT_EQ(o.OverrideRange(t, 3, c.key, c.value, &ok), c.expected) << c.name << c.value;
        EXPECT_TRUE(ok);
    }
    // Not a number, also for a meter whose row would replace it, and values beyond 32 bits.
    t[3].Name = QByteArrayView("SWR");
    for (const char *bad : {"", "high", "1e12", "nan"}) {
        bool ok = true;
        EXPECT_EQ(o.OverrideRange(t, 3, "HI", bad, &ok), 0);
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(OverrideTable, UnitsPassUnlessAUnitRowMatches) {
    MeterTable t;
    t.GrowForStatus(1);
    t[1].Name = QByteArrayView("FWD");
    OverrideTable o;
    o.AddRangeOverride("SWR", "HI", 5);
    EXPECT_EQ(o.OverrideUnits(t, 1, "UNIT", "dBm"), QByteArray("dBm"));
    o.AddRangeOverride("FWD", "UNIT", 0);
    EXPECT_EQ(o.OverrideUnits(t, 1, "UNIT", "dBm"), QByteArray());
}
