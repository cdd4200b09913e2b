#include <gtest/gtest.h>

#include "reading/ReadingPipeline.h"

namespace {
// One pipeline over one meter, fed raw values as the datagrams would store them.
struct Pipe {
    Settings settings;
    ReadingPipeline rp{settings};
    TMeterRec meter;
    double gauge = 0;
    QString text;

    explicit Pipe(double scale = 1.0, int response = 0) {
        meter.Scale = scale;
        meter.Units = QByteArrayView("Volts");
        rp.Response = static_cast<ResponseMode>(response);
    }
    double feed(int raw) {
        meter.RawValue = raw;
        EXPECT_TRUE(rp.UpdateReading(&meter, gauge, text));
        return gauge;
    }
};
}  // namespace

TEST(ReadingPipeline, NoMeterChangesNothing) {
    Pipe p;
    p.gauge = 7;
    p.text = "keep";
    EXPECT_FALSE(p.rp.UpdateReading(nullptr, p.gauge, p.text));
    EXPECT_EQ(p.gauge, 7);
    EXPECT_EQ(p.text, "keep");
    EXPECT_EQ(p.rp.CurrentReading, 0.0);
    EXPECT_EQ(p.rp.ReadoutWidth, 0);
}

TEST(ReadingPipeline, ScalesTheRawValue) {
    struct Case {
        double scale;
        int raw;
        double reading;
        const char *readout;
    };
    const Case cases[] = {
        {128, -6400, -50.0, "-50.0 Volts  "},
        {1000, 13350, 13350 / 1000.0, "13.3 Volts  "},
        {0.0, 250, 250.0, "250.0 Volts  "},  // never given a scale: read unscaled
        {64, 1600, 25.0, "25.0 Volts  "},
    };
    for (const Case &c : cases) {
        Pipe p(c.scale);
        EXPECT_EQ(p.feed(c.raw), c.reading);
        EXPECT_EQ(p.rp.CurrentReading, c.reading);
        EXPECT_EQ(p.rp.ChartSample, c.reading);
        EXPECT_EQ(p.text, QString::fromLatin1(c.readout));
    }
}

TEST(ReadingPipeline, MinAndMax) {
    Pipe p;
    p.rp.MinBtnClick(true);
    EXPECT_EQ(p.rp.MinMaxTag, " Min");
    EXPECT_EQ(p.feed(1500), 1000.0);  // no reading below the start value yet
    EXPECT_EQ(p.text, "1000.0 Volts Min  ");
    EXPECT_EQ(p.feed(2000), 1000.0);
    EXPECT_EQ(p.feed(900), 900.0);
    EXPECT_EQ(p.feed(950), 900.0);

    // Max while Min is down releases Min.
    p.rp.MaxBtnClick(true);
    EXPECT_FALSE(p.rp.MinDown);
    EXPECT_EQ(p.feed(-1500), -1000.0);
    EXPECT_EQ(p.text, "-1000.0 Volts Max  ");
    EXPECT_EQ(p.feed(-20), -20.0);
    EXPECT_EQ(p.feed(-30), -20.0);

    // Released: the plain reading again, while the maximum keeps being tracked.
    p.rp.MaxBtnClick(false);
    EXPECT_TRUE(p.rp.MinMaxTag.isEmpty());
    EXPECT_EQ(p.feed(-40), -40.0);
    EXPECT_EQ(p.feed(5), 5.0);
    EXPECT_EQ(p.rp.MaxReading, 5.0);
    EXPECT_EQ(p.text, "    5.0 Volts  ");  // width kept from -1000.0

    p.rp.MinBtnClick(true);
    p.rp.MinBtnClick(false);
    EXPECT_TRUE(p.rp.MinMaxTag.isEmpty());
    EXPECT_FALSE(p.rp.MaxDown);
}

TEST(ReadingPipeline, DeltaTakesTheLastScaledReading) {
    Pipe p(1.0, 1);
    p.settings.Set(SettingKey::AvgSize, 1);
    p.feed(10);  // ring 10, 10
    p.feed(20);  // ring 20, 10 -> 15
    p.rp.DeltaBtnClick(true);
    EXPECT_EQ(p.rp.DeltaRef, 20.0);           // the reading, not the average
    EXPECT_EQ(p.feed(20), 20.0);              // the gauge never shows the difference
    EXPECT_EQ(p.text, " 0.0 Volts Delta  ");  // width kept from 15.0
    EXPECT_EQ(p.feed(40), 30.0);
    EXPECT_EQ(p.text, "10.0 Volts Delta  ");
    p.rp.MaxBtnClick(true);
    EXPECT_EQ(p.feed(40), 40.0);
    EXPECT_EQ(p.text, "20.0 Volts Max Delta  ");
    p.rp.DeltaBtnClick(false);
    EXPECT_EQ(p.rp.DeltaRef, 0.0);
    EXPECT_TRUE(p.rp.DeltaTag.isEmpty());
}

TEST(ReadingPipeline, Averaging) {
    Pipe p(1.0, 1);
    p.settings.Set(SettingKey::AvgSize, 0);
    EXPECT_EQ(p.feed(5), 5.0);
    EXPECT_EQ(p.feed(9), 9.0);

    // A pending restart lets 0.0 through without starting; the first non-zero fills the ring.
    p.rp.AverageRestart = true;
    p.settings.Set(SettingKey::AvgSize, 3);
    p.rp.AverageIndex = 2;
    EXPECT_EQ(p.feed(0), 0.0);
    EXPECT_TRUE(p.rp.AverageRestart);
    EXPECT_EQ(p.rp.AverageIndex, 2);
    EXPECT_EQ(p.feed(8), 8.0);
    EXPECT_FALSE(p.rp.AverageRestart);
    EXPECT_EQ(p.rp.AverageIndex, 3);  // not reset by the restart
    EXPECT_EQ(p.feed(0), 6.0);        // slot 3
    EXPECT_EQ(p.rp.AverageIndex, 0);
    EXPECT_EQ(p.feed(4), 5.0);  // slot 0: 4 8 8 0

    // Normal response leaves the ring alone; averaging later resumes over what it holds.
    p.rp.Response = ResponseMode::Normal;
    EXPECT_EQ(p.feed(100), 100.0);
    p.rp.Response = ResponseMode::Averaged;
    EXPECT_EQ(p.feed(12), 6.0);  // slot 1: 4 12 8 0

    // Counts a hand-edited file could give stay inside the ring.
    p.settings.Set(SettingKey::AvgSize, 100000);
    p.rp.AverageRestart = true;
    EXPECT_EQ(p.feed(2), 2.0);
    for (int i = 0; i < 1200; ++i)
        p.feed(2);
    EXPECT_LE(p.rp.AverageIndex, Settings::MaxAvgSize);
    p.settings.Set(SettingKey::AvgSize, -5);
    p.rp.AverageIndex = 0;
    EXPECT_EQ(p.feed(3), 3.0);
    p.rp.AverageIndex = 9999;  // whatever wrote it, the ring is never written outside
    EXPECT_EQ(p.rp.AverageReading(0, 4.0), 4.0);
    EXPECT_EQ(p.rp.AverageIndex, 0);
}

TEST(ReadingPipeline, PeakHold) {
    Pipe p(1.0, 2);
    // Before the first tick the hold runs against the start value 0.0.
    EXPECT_EQ(p.feed(-5), 0.0);
    EXPECT_EQ(p.feed(3), 3.0);
    EXPECT_EQ(p.feed(1), 3.0);
    p.rp.PeaktimerTimer();
    EXPECT_TRUE(p.rp.PeakRestart);
    EXPECT_EQ(p.feed(-7), -7.0);
    EXPECT_FALSE(p.rp.PeakRestart);
    EXPECT_EQ(p.feed(-9), -7.0);
    EXPECT_EQ(p.rp.PeakValue, -7.0);
    // A tick in another mode waits for the next peak-hold reading.
    p.rp.Response = ResponseMode::Normal;
    p.rp.PeaktimerTimer();
    EXPECT_EQ(p.feed(-20), -20.0);
    EXPECT_TRUE(p.rp.PeakRestart);
    p.rp.Response = ResponseMode::PeakHold;
    EXPECT_EQ(p.feed(-30), -30.0);
}

TEST(ReadingPipeline, PeakHoldPeriod) {
    // 0: the hold is never released. A hand-edited hold time must not overflow the interval.
    const struct {
        qint32 seconds;
        int ms;
    } cases[] = {{3, 3000}, {0, 0}, {-4, 0}, {2000000, 2000000000}, {2147483647, 2000000000}};
    for (const auto &c : cases)
        EXPECT_EQ(PeakHoldPeriodMs(c.seconds), c.ms) << c.seconds;
}

TEST(ReadingPipeline, NewMeterReleasesButtonsAndRestarts) {
    Pipe p;
    p.rp.MaxBtnClick(true);
    p.rp.DeltaBtnClick(true);
    p.feed(-1234);
    p.rp.AverageRestart = false;
    p.rp.ReleaseForNewMeter();
    EXPECT_FALSE(p.rp.MaxDown || p.rp.MinDown || p.rp.DeltaDown);
    EXPECT_TRUE(p.rp.MinMaxTag.isEmpty() && p.rp.DeltaTag.isEmpty());
    EXPECT_EQ(p.rp.DeltaRef, 0.0);
    EXPECT_TRUE(p.rp.AverageRestart);
    EXPECT_EQ(p.rp.ReadoutWidth, 0);
    EXPECT_EQ(p.feed(3), 3.0);
    EXPECT_EQ(p.text, "3.0 Volts  ");
    EXPECT_EQ(p.rp.MinReading, -1234.0);  // kept across the change
}

TEST(ReadingPipeline, DecimalsFollowTheSetting) {
    Pipe p(1000.0);
    p.settings.Set(SettingKey::DecimalPoints, 2);
    p.feed(13355);
    EXPECT_EQ(p.text, "13.36 Volts  ");  // 13.355 is held just above
    p.settings.Set(SettingKey::DecimalPoints, 0);
    p.rp.ReadoutWidth = 0;
    p.feed(2500);
    EXPECT_EQ(p.text, "2 Volts  ");
}
