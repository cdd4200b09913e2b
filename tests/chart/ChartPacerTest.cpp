// The chart's pace: redraws at most every 34 ms, and wake-ups of the sample clock only for the
// ticks the picture can show.
#include <gtest/gtest.h>

#include <optional>

#include "chart/ChartChannel.h"
#include "chart/ChartPacer.h"
#include "chart/SampleClock.h"

namespace {
constexpr double Start = 45000.5;
constexpr double Step = 25 * SampleClock::DaysPerMs;
const QRect Clip(0, 0, 400, 200);

// A clock ticking every 25 ms into a channel, drawn ten ticks to a pixel column.
class PacerFixture : public ::testing::Test, SampleSink {
protected:
    PacerFixture() {
        clock.ClockMs = [this] { return ms; };
        clock.SetInterval1(25);
        clock.SampleTime = Start;
        clock.SetEnabled1(true);  // ticks due at 25, 50, ...
    }
    void AddSample(double x, double y) override { channel.Add(x, y); }
    // Ticks taken at once, at the current reading.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            clock.PlotTimerTimer1();
    }
    void Draw() { pacer.Drawn(channel, xMap, yMap, Clip); }
    // The held reading becomes the current one, as a reading update makes it.
    void Hold(double y) {
        sample = y;
        clock.SampleChanged();
    }

    // Tick k lands in column round(k / 10 + 0.25): ticks 3 to 12 in column 1, 13 to 22 in 2.
    const PixelMap xMap{0.25, Start, 1.0 / (10 * Step)};
    const PixelMap yMap{200.0, -100.0, -2.0};  // 2 rows a unit, -100 at the bottom
    ChartChannel channel{100000};
    double sample = -60.0;
    qint32 count = 0;
    qint64 ms = 0;
    SampleClock clock{*this, sample, count};
    ChartPacer pacer;
};
}  // namespace

TEST(ChartPacer, RedrawsKeepToTheInterval) {
    ChartPacer pacer;
    EXPECT_EQ(pacer.RedrawWaitMs(100), 0);  // nothing drawn yet
    EXPECT_FALSE(pacer.NextRedrawMs().has_value());
    pacer.Redrawn(100);
    const struct {
        qint64 now;
        qint64 wait;
    } cases[] = {{100, 34}, {120, 14}, {133, 1}, {134, 0}, {500, 0}, {50, 34}};  // 50: put back
    for (const auto &c : cases)
        EXPECT_EQ(pacer.RedrawWaitMs(c.now), c.wait) << c.now;
    EXPECT_EQ(pacer.NextRedrawMs(), 134);
    // A redraw asked for a few milliseconds early goes at once; earlier, it waits.
    EXPECT_FALSE(pacer.RedrawNow(120));
    EXPECT_TRUE(pacer.RedrawNow(134 - ChartPacer::RedrawSlackMs));
    EXPECT_FALSE(pacer.RedrawNow(134 - ChartPacer::RedrawSlackMs - 1));
}

TEST(ChartPacer, RedrawsKeepToAColumnsTimeWhereColumnsAreSlow) {
    // The interval from the drawn time axis' columns: half a column, from 34 ms to 100 ms.
    const struct {
        double columnMs;
        int interval;
    } cases[] = {{5, 34}, {68, 34}, {100, 50}, {200, 100}, {220, 100}, {60000, 100}};
    for (const auto &c : cases) {
        ChartPacer pacer;
        ChartChannel channel(100);
        const PixelMap x{0.0, 45000.0, 86400000.0 / c.columnMs};
        pacer.Drawn(channel, x, PixelMap{}, Clip);
        EXPECT_EQ(pacer.IntervalMs(), c.interval) << c.columnMs;
        pacer.Redrawn(0);
        EXPECT_EQ(pacer.NextRedrawMs(), c.interval);
        EXPECT_EQ(pacer.RedrawWaitMs(10), c.interval - 10);
    }
}

TEST_F(PacerFixture, WhileReadingsComeRegularlyTheClockWakesOnlyWhenOneIsLate) {
    Ticks(20);
    Draw();
    pacer.Redrawn(0);
    Hold(-30.0);  // a reading off the drawn rows: the next tick is worth a wake-up
    const qint64 alone = pacer.SampleWakeMs(clock, channel);
    // The next tick (25), held back to the redraw interval (these columns are slow: 100 ms).
    EXPECT_EQ(pacer.IntervalMs(), 100);
    EXPECT_EQ(alone, 100);
    // Readings every 36 ms: the next one is expected at 108 and brings the ticks due by then;
    // the clock wakes only if it is late by half a gap.
    const struct {
        qint64 arrived;
        qint64 wake;
    } cases[] = {{0, 34}, {36, 36 + 54}, {72, 72 + 54}};
    for (const auto &c : cases) {
        pacer.ReadingArrived(c.arrived);
        EXPECT_EQ(pacer.SampleWakeMs(clock, channel), std::max(alone, c.wake)) << c.arrived;
    }
    // Readings a second or more apart bring nothing in time: the ticks wake as before.
    ChartPacer slow;
    slow.Drawn(channel, xMap, yMap, Clip);
    slow.Redrawn(0);
    slow.ReadingArrived(0);
    slow.ReadingArrived(1500);
    EXPECT_EQ(slow.SampleWakeMs(clock, channel), alone);
}

// A level reading over the newest column, drawn through, wakes at the first tick of the next
// column; anything else wakes at the next tick; never sooner than the next redraw.
TEST_F(PacerFixture, WakesForTheFirstTickThatCanChangeThePicture) {
    EXPECT_EQ(pacer.SampleWakeMs(clock, channel), 25);  // nothing drawn, nothing held
    Ticks(10);                                          // ticks 3 to 10 in column 1
    Hold(-60);
    EXPECT_EQ(pacer.SampleWakeMs(clock, channel), 25);  // not drawn yet
    Draw();
    // Ticks 11 and 12 retrace column 1; tick 13 starts column 2, due three ticks on.
    EXPECT_EQ(pacer.SampleWakeMs(clock, channel), 75);
    EXPECT_EQ(xMap(clock.SampleTime + 3 * Step), xMap(channel.LastX()) + 1);
    EXPECT_EQ(xMap(clock.SampleTime + 2 * Step), xMap(channel.LastX()));

    const struct {
        const char *name;
        double held;
        std::optional<qint64> redrawnAt;  // none: no redraw
        qint64 tickWake;                  // the tick worth a wake-up
    } cases[] = {
        {"level", -60, {}, 75},
        {"within the run's row", -60.2, {}, 75},
        {"off the run's row", -50, {}, 25},
        {"level, a redraw just now", -60, 60, 75},
        {"off the row, a redraw just now", -50, 10, 25},
        {"level, an older redraw", -60, -200, 75},
    };
    for (const auto &c : cases) {
        ChartPacer fresh;
        fresh.Drawn(channel, xMap, yMap, Clip);
        if (c.redrawnAt) fresh.Redrawn(*c.redrawnAt);
        Hold(c.held);
        // Never sooner than the next redraw.
        const qint64 wake =
            c.redrawnAt ? std::max(c.tickWake, *c.redrawnAt + fresh.IntervalMs()) : c.tickWake;
        EXPECT_EQ(fresh.SampleWakeMs(clock, channel), wake) << c.name;
    }
}

TEST_F(PacerFixture, NewPointsNotYetLookedAtWakeForTheNextTick) {
    Ticks(10);
    Hold(-60);
    Draw();
    Ticks(1);  // tick 11: the drawing does not know it yet
    EXPECT_EQ(pacer.SampleWakeMs(clock, channel), 25);
    EXPECT_TRUE(pacer.TakeDamage(channel).isEmpty());   // it retraced column 1
    EXPECT_EQ(pacer.SampleWakeMs(clock, channel), 50);  // tick 13, two ticks on
    Ticks(1);
    pacer.TakeDamage(channel);
    // Tick 13, the next, starts column 2 by itself.
    EXPECT_EQ(pacer.SampleWakeMs(clock, channel), 25);
}

TEST_F(PacerFixture, AClearedChannelWakesForTheNextTick) {
    Ticks(10);
    Hold(-60);
    Draw();
    channel.Clear();
    EXPECT_EQ(pacer.SampleWakeMs(clock, channel), 25);
}
