// The sampling clock alone: its ticks' points, the rate tick, and when it wakes.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <vector>

#include "chart/SampleClock.h"

namespace {
constexpr double Start = 45000.5;  // a day number at 12:00:00
constexpr double Step = 25 * SampleClock::DaysPerMs;

struct Points : SampleSink {
    void AddSample(double x, double y) override { added.push_back({x, y}); }
    std::vector<std::pair<double, double>> added;
};

class ClockFixture : public ::testing::Test {
protected:
    ClockFixture() {
        clock.ClockMs = [this] { return ms; };
        clock.Now = [] { return Start; };
        clock.SetInterval1(25);
        clock.SampleTime = Start;
    }

    Points points;
    double sample = -60.0;
    qint32 count = 0;
    qint64 ms = 1000;
    SampleClock clock{points, sample, count};
};
}  // namespace

// The first tick whose time reaches x: the next one when that is the next or x lies behind.
TEST_F(ClockFixture, TheTickThatReachesATime) {
    clock.SetEnabled1(true);  // ticks due at 1025, 1050, ...
    const struct {
        double steps;  // x, in steps after the clock's time
        qint64 due;
    } cases[] = {{0.5, 1025}, {0.9, 1025}, {1.5, 1050}, {2.5, 1075},
                 {8.5, 1225}, {-3, 1025},  {0, 1025}};
    for (const auto &c : cases)
        EXPECT_EQ(clock.DueMsOfTickReaching(Start + c.steps * Step), c.due) << c.steps;
    EXPECT_EQ(clock.NextDueMs(), 1025);
}

TEST_F(ClockFixture, WakesOnlyWhileTimerOneRuns) {
    clock.WakeAt(1100);
    EXPECT_EQ(clock.WakeDueMs(), -1);
    clock.SetEnabled1(true);
    clock.WakeAt(1100);
    EXPECT_EQ(clock.WakeDueMs(), 1100);
    clock.WakeAt(1050);  // an earlier wish wins
    EXPECT_EQ(clock.WakeDueMs(), 1050);
    clock.WakeAt(1200);
    EXPECT_EQ(clock.WakeDueMs(), 1050);
    clock.SetWake(1200);  // whoever weighs every reason sets it
    EXPECT_EQ(clock.WakeDueMs(), 1200);
    clock.SetEnabled1(false);
    EXPECT_EQ(clock.WakeDueMs(), -1);
}

// A changed reading asks for a wake-up; the same one does not; ticks due are taken first, with
// the reading they saw.
TEST_F(ClockFixture, ASampleChangeTellsWhetherTheReadingMoved) {
    EXPECT_FALSE(clock.SampleChanged());  // not sampling
    clock.SetEnabled1(true);
    QSignalSpy sampled(&clock, &SampleClock::Sampled);
    EXPECT_FALSE(clock.SampleChanged());
    sample = -40;
    ms = 1060;
    EXPECT_TRUE(clock.SampleChanged());
    EXPECT_EQ(sampled.count(), 1);
    ASSERT_EQ(points.added.size(), 2u);
    EXPECT_EQ(points.added[1].second, -60.0);
    EXPECT_DOUBLE_EQ(points.added[1].first, Start + 2 * Step);
    EXPECT_EQ(clock.HeldSample(), -40.0);
    EXPECT_FALSE(clock.SampleChanged());
}

// A new interval restarts the period from now; a wake-up set for the old one is dropped and
// reported, so that whoever set it asks again.
TEST_F(ClockFixture, ANewIntervalRestartsThePeriod) {
    clock.SetEnabled1(true);
    EXPECT_FALSE(clock.SetInterval1(25));  // the same: nothing restarts
    clock.WakeAt(1100);
    ms = 1030;
    EXPECT_TRUE(clock.SetInterval1(100));
    EXPECT_EQ(clock.WakeDueMs(), -1);
    EXPECT_EQ(points.added.size(), 1u);  // the tick due at 1025, at the old interval
    EXPECT_EQ(clock.NextDueMs(), 1130);
    EXPECT_DOUBLE_EQ(clock.SampleStep, 100 * SampleClock::DaysPerMs);
    EXPECT_FALSE(clock.SetInterval1(50));  // no wake-up was set
    EXPECT_EQ(clock.Interval1(), 50);
    EXPECT_FALSE(clock.SetInterval1(0));  // taken as 1 ms
    EXPECT_EQ(clock.Interval1(), 1);
}

TEST_F(ClockFixture, TheRateTickTakesTheDatagramCount) {
    QSignalSpy taken(&clock, &SampleClock::RateTaken);
    EXPECT_FALSE(clock.DatagramRate().has_value());
    count = 17;
    clock.SampleTime = Start - 1.0;
    clock.PlotTimerTimer2();
    EXPECT_EQ(clock.DatagramRate(), 17);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(clock.SampleTime, Start);  // back on the wall clock
    EXPECT_TRUE(clock.Enabled1());
    EXPECT_EQ(taken.count(), 1);
    clock.PlotTimerTimer2();
    EXPECT_EQ(clock.DatagramRate(), 0);
}
