#include <QSignalSpy>

#include "chart/ChartTestSupport.h"
#include "chart/DayTime.h"
#include "chart/StripChart.h"
#include "support/TestSupport.h"

namespace {
constexpr double Sec = 1.0 / 86400.0;
constexpr double Ms = Sec / 1000.0;
}  // namespace

TEST(BufferTime, MinutesRoundUpFrom31LeftOverSeconds) {
    const struct {
        qint64 seconds;
        qint64 days, hours, minutes;
    } cases[] = {
        {10417, 0, 2, 54},        // 2 h 53 min 37 s
        {417, 0, 0, 7},           // 6 min 57 s
        {42666667, 493, 19, 51},  // 51 min 7 s
        {750, 0, 0, 12},          // exactly 30 left over: down
        {751, 0, 0, 13},          // 31: up
        {3571, 0, 1, 0},          // 59 min 31 s carries into the hour
        {3570, 0, 0, 59},
        {86371, 1, 0, 0},  // 23:59:31 carries into the day
        {0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        const BufferTime t = StripChart::SplitBufferTime(c.seconds);
        EXPECT_EQ(t.days, c.days) << c.seconds;
        EXPECT_EQ(t.hours, c.hours) << c.seconds;
        EXPECT_EQ(t.minutes, c.minutes) << c.seconds;
    }
}

// What the status line tells, as values; the window words them.
TEST_F(ChartFixture, StatusLineFigures) {
    const struct {
        qint32 ms;
        qint32 mb;
        qint64 seconds;
    } cases[] = {
        {25, 10, 10417}, {10, 1, 417}, {1000, 1024, 42666667}, {18, 1, 750}, {11836, 1, 493171},
    };
    for (const auto &c : cases) {
        settings.Set(SettingKey::StripChartRam, c.mb);
        chart.SetChartInterval(c.ms);
        const ChartStatus &s = chart.Status();
        EXPECT_EQ(s.intervalMs, c.ms) << c.ms;
        EXPECT_EQ(s.bufferMB, c.mb) << c.ms;
        EXPECT_FALSE(s.limited) << c.ms;
        EXPECT_EQ(s.bufferSeconds, c.seconds) << c.ms;
    }
}

TEST_F(ChartFixture, AutoScrollStatusFollowsTracking) {
    QSignalSpy spy(&chart, &StripChart::StatusChanged);
    chart.SetAutoScroll(true);
    EXPECT_TRUE(chart.Status().autoScroll);
    chart.ToggleAutoScroll();
    EXPECT_FALSE(chart.Status().autoScroll);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(ChartFixture, SetupDoesNothingWithoutAMeterOrWhenDisabled) {
    for (int meter : {-1, 0}) {
        Select(meter);
        EXPECT_FALSE(chart.Enabled1());
        EXPECT_FALSE(chart.Enabled2());
        EXPECT_EQ(chart.Clock().SampleTime, 0.0);
        EXPECT_EQ(Saved("ChartInterval"), "<none>");
        EXPECT_FALSE(chart.Status().taken);
    }
    settings.Set(SettingKey::ChartEnabled, false);
    Select(Meter);
    EXPECT_FALSE(chart.Enabled2());
    EXPECT_EQ(chart.Clock().SampleTime, 0.0);
    // A meter number beyond the table is no meter at all.
    settings.Set(SettingKey::ChartEnabled, true);
    Select(99);
    EXPECT_FALSE(chart.Enabled2());
}

TEST_F(ChartFixture, SetupWithDefaults) {
    chart.Channel.Add(1.0, 1.0);
    Select(Meter);
    const TMeterRec &m = meters[Meter];
    EXPECT_TRUE(chart.Enabled2());
    EXPECT_FALSE(chart.Enabled1());  // waits for the first rate tick
    EXPECT_EQ(chart.Interval1(), 25);
    EXPECT_EQ(Saved("ChartInterval"), "25");
    EXPECT_EQ(chart.Channel.Count(), 0);
    EXPECT_EQ(chart.Channel.Capacity(), 416667);
    EXPECT_EQ(chart.Clock().SampleTime, Noon);
    EXPECT_DOUBLE_EQ(chart.Clock().SampleStep, 25 * Ms);
    EXPECT_DOUBLE_EQ(m.ChartSpan, 150 * Sec);  // stored in the record
    EXPECT_EQ(chart.XAxis.Span, m.ChartSpan);
    EXPECT_EQ(chart.XAxis.Min, Noon);
    EXPECT_TRUE(chart.XAxis.TrackingEnabled);
    EXPECT_EQ(chart.XAxis.DateTimeFormat, "hh:nn:ss");
    EXPECT_EQ(chart.YAxis.Min, -150.0);
    EXPECT_EQ(chart.YAxis.Span, 170.0);
    EXPECT_EQ(chart.YAxis.Title, "dBm");
    EXPECT_TRUE(chart.YAxis.TitleShow);
    EXPECT_FALSE(chart.YAxis.TrackingEnabled);
    EXPECT_EQ(chart.YAxis.TitleFontSize, 14);
    EXPECT_EQ(chart.TitleCaption, "Forward Power");
    EXPECT_EQ(chart.TitleFontSize, 14);
    EXPECT_EQ(chart.TraceColor, 255);
    EXPECT_TRUE(chart.Status().taken);
    EXPECT_TRUE(chart.Status().autoScroll);
    EXPECT_EQ(chart.Status().intervalMs, 25);
    EXPECT_EQ(chart.Status().bufferMB, 10);
    EXPECT_EQ(chart.Status().bufferSeconds, 10417);  // 0 d 2 h 54 m
}

TEST_F(ChartFixture, SpanDefaultIsStoredOnceAndZeroYSpanPassesThrough) {
    meters[Meter].High = meters[Meter].Low = 5;
    meters[Meter].ChartYMin = 5;
    meters[Meter].ChartYSpan = 0;
    settings.Set(SettingKey::ChartInterval, 100);
    Select(Meter);
    EXPECT_DOUBLE_EQ(meters[Meter].ChartSpan, 100 / 14400.0);
    EXPECT_EQ(chart.YAxis.Span, 0.0);
    settings.Set(SettingKey::ChartInterval, 25);
    Select(Meter);  // a later interval leaves the stored span alone
    EXPECT_DOUBLE_EQ(meters[Meter].ChartSpan, 100 / 14400.0);
    EXPECT_DOUBLE_EQ(chart.XAxis.Span, 100 / 14400.0);
}

TEST_F(ChartFixture, SamplingWithInjectedTime) {
    Select(Meter);
    sampleCount = 7;
    now = Noon + 1 * Sec;
    EXPECT_FALSE(chart.DatagramRate().has_value());  // no rate before the first rate tick
    chart.PlotTimerTimer2();
    EXPECT_EQ(chart.DatagramRate(), 7);
    EXPECT_EQ(sampleCount, 0);
    EXPECT_TRUE(chart.Enabled1());
    EXPECT_EQ(chart.Channel.Count(), 0);

    for (int i = 1; i <= 3; ++i) {
        sample = -50.0 - i;
        chart.PlotTimerTimer1();
    }
    ASSERT_EQ(chart.Channel.Count(), 3);
    EXPECT_DOUBLE_EQ(chart.Channel.X(0), Noon + 1 * Sec + 25 * Ms);  // the tick's time + a step
    EXPECT_DOUBLE_EQ(chart.Channel.X(2), Noon + 1 * Sec + 75 * Ms);
    EXPECT_EQ(chart.Channel.Y(2), -53.0f);

    // Ticks that ran fast: the next rate tick puts the clock back and the point steps back.
    now = Noon + 1 * Sec + 20 * Ms;
    chart.PlotTimerTimer2();
    chart.PlotTimerTimer1();
    EXPECT_EQ(chart.Channel.Count(), 4);
    EXPECT_LT(chart.Channel.X(3), chart.Channel.X(2));
    EXPECT_EQ(chart.Channel.LastX(), chart.Channel.X(3));
}

TEST_F(ChartFixture, TimersDriveTheTicks) {
    settings.Set(SettingKey::ChartInterval, 5);
    Select(Meter);
    chart.Clock().SetInterval2(20);
    sampleCount = 3;
    ASSERT_TRUE(WaitUntil([&] { return chart.Channel.Count() >= 5; }));
    EXPECT_TRUE(chart.DatagramRate().has_value());
    chart.SetEnabled2(false);
    chart.SetEnabled1(false);
    EXPECT_FALSE(chart.Enabled1());
}

// The sample clock sleeps through a steady reading: ticks are taken when the reading changes,
// at the rate tick or when asked, each with the reading it saw; a changed reading wakes the
// clock for the next tick, and whoever shows the points may ask for a later one.
TEST_F(ChartFixture, TicksAreTakenWithTheReadingTheySaw) {
    qint64 clock = 1000;
    SampleClock &sampling = chart.Clock();
    sampling.ClockMs = [&] { return clock; };
    Select(Meter);  // 25 ms
    now = Noon;
    sample = -50;
    chart.PlotTimerTimer2();  // ticks due at 1025, 1050, ...
    EXPECT_EQ(sampling.WakeDueMs(), -1);
    clock = 1060;
    chart.SampleChanged();  // the same reading: two ticks taken, no wake
    EXPECT_EQ(chart.Channel.Count(), 2);
    EXPECT_EQ(sampling.WakeDueMs(), -1);
    sample = -40;
    chart.SampleChanged();
    EXPECT_EQ(chart.Channel.Count(), 2);
    EXPECT_EQ(sampling.WakeDueMs(), 1075);  // the new reading, on time
    clock = 1130;
    sample = -30;
    chart.SampleChanged();  // 1075 and 1100 saw -40, 1125 too
    ASSERT_EQ(chart.Channel.Count(), 5);
    EXPECT_EQ(chart.Channel.Y(1), -50.0f);
    EXPECT_EQ(chart.Channel.Y(2), -40.0f);
    EXPECT_EQ(chart.Channel.Y(4), -40.0f);
    EXPECT_DOUBLE_EQ(chart.Channel.LastX(), Noon + 125 * Ms);
    clock = 1150;
    sampling.CatchUp();
    EXPECT_EQ(chart.Channel.Y(5), -30.0f);

    // A wish for a later tick: the first whose time reaches x; an earlier wish wins.
    chart.SetEnabled1(false);
    EXPECT_EQ(sampling.WakeDueMs(), -1);
    chart.SetEnabled1(true);  // ticks from now: 1175, 1200, 1225, ...
    sampling.WakeAt(sampling.DueMsOfTickReaching(sampling.SampleTime + 2.5 * sampling.SampleStep));
    EXPECT_EQ(sampling.WakeDueMs(), 1225);
    sampling.WakeAt(sampling.DueMsOfTickReaching(sampling.SampleTime + 9 * sampling.SampleStep));
    EXPECT_EQ(sampling.WakeDueMs(), 1225);
    sampling.WakeAt(sampling.NextDueMs());
    EXPECT_EQ(sampling.WakeDueMs(), 1175);

    // After a stall, about two seconds of ticks at most, as a timer drops the ticks it missed.
    const qint64 before = chart.Channel.Count();
    clock += 60000;
    sampling.CatchUp();
    EXPECT_EQ(chart.Channel.Count() - before, 2 * 1000 / 25 + 2);
    // A rate tick takes what is due before it puts the clock back.
    clock += 100;
    chart.PlotTimerTimer2();
    EXPECT_EQ(chart.Channel.Count() - before, 2 * 1000 / 25 + 2 + 4);
}

// On the real clock, the wake a changed reading asks for takes its tick without a rate tick.
TEST_F(ChartFixture, AChangedReadingIsTakenAtTheNextTick) {
    settings.Set(SettingKey::ChartInterval, 5);
    Select(Meter);
    chart.SetEnabled2(false);
    chart.SetEnabled1(true);
    sample = -20;
    chart.SampleChanged();
    ASSERT_TRUE(WaitUntil([&] { return chart.Channel.Count() >= 1; }));
    EXPECT_EQ(chart.Channel.Y(chart.Channel.Count() - 1), -20.0f);
}

TEST_F(ChartFixture, IntervalBelowOneMillisecondRunsAtOne) {
    settings.Set(SettingKey::ChartInterval, 0);  // hand-edited settings file
    Select(Meter);
    EXPECT_EQ(chart.Interval1(), 1);
    EXPECT_EQ(settings->ChartInterval, 1);
    EXPECT_DOUBLE_EQ(chart.Clock().SampleStep, Ms);
}

TEST_F(ChartFixture, BufferBudgetFromTheFileIsHeldToItsRange) {
    const struct {
        qint32 mb;  // as read from the file
        qint64 usedMB;
        qint64 points;
    } cases[] = {
        {0, 1, 41667},          {-3, 1, 41667},         {1, 1, 41667},          {10, 10, 416667},
        {1024, 1024, 42666667}, {1025, 1024, 42666667}, {5000, 1024, 42666667},
    };
    for (const auto &c : cases) {
        settings.Set(SettingKey::StripChartRam, c.mb);
        Select(Meter);
        EXPECT_EQ(chart.BufferMB(), c.usedMB) << c.mb;
        EXPECT_EQ(chart.Channel.Capacity(), c.points) << c.mb;
        EXPECT_EQ(chart.Status().bufferMB, c.usedMB) << c.mb;
    }
}

TEST_F(ChartFixture, FirstPointAlignmentThenSmoothScrolling) {
    Select(Meter);
    const double span = chart.XAxis.Span;
    now = Noon + Sec;
    chart.PlotTimerTimer2();
    // The first point lies inside the view: nothing moves.
    chart.PlotTimerTimer1();
    EXPECT_EQ(chart.XAxis.Min, Noon);
    // Later points within the view leave it; one beyond the right edge sits at the edge.
    sample = 1;
    chart.Clock().SampleTime = Noon + span + 10 * Sec;
    chart.PlotTimerTimer1();
    EXPECT_DOUBLE_EQ(chart.XAxis.Min, chart.Channel.LastX() - span);
    EXPECT_EQ(chart.XAxis.Span, span);
    // A point before the view moves its start to the point.
    chart.Clock().SampleTime = Noon - 100 * Sec;
    chart.PlotTimerTimer1();
    EXPECT_DOUBLE_EQ(chart.XAxis.Min, Noon - 100 * Sec + 25 * Ms);

    // After a set-up, a first point outside the view moves Min to it, span unchanged.
    Select(Meter);
    chart.Clock().SampleTime = Noon + 1.0;  // a day later
    chart.PlotTimerTimer1();
    EXPECT_DOUBLE_EQ(chart.XAxis.Min, Noon + 1.0 + 25 * Ms);

    // With auto-scroll off, points never move the view.
    chart.SetAutoScroll(false);
    const double min = chart.XAxis.Min;
    chart.Clock().SampleTime = Noon + 2.0;
    chart.PlotTimerTimer1();
    EXPECT_EQ(chart.XAxis.Min, min);
}

TEST_F(ChartFixture, SwitchingAutoScrollNeverMovesTheView) {
    Select(Meter);
    Fill(100, Noon, Sec);
    chart.XAxis.Min = Noon + 3 * Sec;
    chart.ToggleAutoScroll();
    chart.ToggleAutoScroll();
    chart.SetAutoScroll(false);
    chart.SetAutoScroll(true);
    EXPECT_EQ(chart.XAxis.Min, Noon + 3 * Sec);
}

TEST_F(ChartFixture, ChartWindowReopensOnceAtTheFirstSetup) {
    int shown = 0;
    // The window's show handling runs the set-up again, as the real window does.
    QObject::connect(&chart, &StripChart::ReopenRequested, [&] {
        ++shown;
        chart.SetupChart();
    });
    settings.Set(SettingKey::ChartOpen, true);
    Select(-1);
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(chart.ReopenPending());
    Select(Meter);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(chart.ReopenPending());
    Select(Meter);
    EXPECT_EQ(shown, 1);
}

TEST_F(ChartFixture, ClearKeepsTheViewResetRestoresTheMetersRange) {
    Select(Meter);
    Fill(10, Noon, Sec);
    chart.XAxis.Span = 10 * Sec;
    chart.YAxis.Min = -20;
    chart.YAxis.Span = 5;
    chart.SetAutoScroll(false);
    now = Noon + 60 * Sec;
    chart.ClearChart();
    EXPECT_EQ(chart.Channel.Count(), 0);
    EXPECT_EQ(chart.XAxis.Min, now);
    EXPECT_EQ(chart.XAxis.Span, 10 * Sec);
    EXPECT_EQ(chart.YAxis.Min, -20);
    EXPECT_EQ(chart.YAxis.Span, 5);
    EXPECT_FALSE(chart.XAxis.TrackingEnabled);
    EXPECT_TRUE(chart.Enabled2());

    Fill(10, Noon, Sec);
    now = Noon + 90 * Sec;
    chart.ResetChart();
    EXPECT_EQ(chart.Channel.Count(), 0);
    EXPECT_EQ(chart.XAxis.Min, now);
    EXPECT_DOUBLE_EQ(chart.XAxis.Span, 150 * Sec);
    EXPECT_EQ(chart.YAxis.Min, -150);
    EXPECT_EQ(chart.YAxis.Span, 170);
    EXPECT_EQ(meters[Meter].ChartYMin, -150);  // the record is left to the next key press
}

// The budget the settings dialog takes: 1 to 1024 MB; anything else changes nothing.
TEST_F(ChartFixture, DialogChangesApplyAndSaveAtOnce) {
    Select(Meter);
    const struct {
        qint64 mb;
        bool taken;
        qint64 points;  // the ring's length afterwards
        const char *saved;
    } cases[] = {
        {11, true, 458333, "11"},        {0, false, 458333, "11"},
        {-5, false, 458333, "11"},       {1025, false, 458333, "11"},
        {2000, false, 458333, "11"},     {1024, true, 42666667, "1024"},
        {1025, false, 42666667, "1024"}, {1, true, 41667, "1"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StripChart::AcceptsBufferMB(c.mb), c.taken) << c.mb;
        EXPECT_EQ(chart.ChangeRingBufferMB(c.mb), c.taken) << c.mb;
        EXPECT_EQ(chart.Channel.Capacity(), c.points) << c.mb;
        EXPECT_EQ(Saved("StripChartRam"), c.saved) << c.mb;
        EXPECT_EQ(settings->StripChartRam, QByteArray(c.saved).toInt()) << c.mb;
        EXPECT_EQ(chart.Status().bufferMB, QByteArray(c.saved).toInt()) << c.mb;
    }
    chart.ChangeTraceColor(0x00FF00);
    EXPECT_EQ(chart.TraceColor, 0x00FF00);
    EXPECT_EQ(Saved("ChartTraceColor"), QByteArray::number(0x00FF00));
}

TEST_F(ChartFixture, StatusTellsTheTruthWhenMemoryRunsOut) {
    Select(Meter);
    chart.Channel.SetMemoryLimit(3 * ChartChannel::ChunkBytes());
    for (int i = 0; i < 20000; ++i)
        chart.PlotTimerTimer1();
    chart.UpdateChartStatus();
    EXPECT_EQ(chart.Channel.Capacity(), 8192);
    // What the ring holds: 8192 points, 0 MB, at 25 ms 205 s.
    EXPECT_TRUE(chart.Status().limited);
    EXPECT_EQ(chart.Status().bufferMB, 0);
    EXPECT_EQ(chart.Status().bufferSeconds, 205);
    EXPECT_EQ(chart.Status().intervalMs, 25);
}

TEST_F(ChartFixture, MouseViewChangesSwitchTrackingOffQuietly) {
    Select(Meter);
    QSignalSpy spy(&chart, &StripChart::StatusChanged);
    chart.SetXViewByMouse(Noon - Sec, 30 * Sec);
    EXPECT_FALSE(chart.XAxis.TrackingEnabled);
    EXPECT_EQ(chart.XAxis.Min, Noon - Sec);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(chart.Status().autoScroll);  // until the next mouse move
    chart.UpdateChartStatus();
    EXPECT_FALSE(chart.Status().autoScroll);
    // Not stored in the meter record.
    EXPECT_DOUBLE_EQ(meters[Meter].ChartSpan, 150 * Sec);
}

TEST_F(ChartFixture, DayNumbersAndTimeLabels) {
    EXPECT_EQ(DayNumber(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_EQ(DayNumber(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    EXPECT_EQ(FormatDayTime(Noon + 3723 * Sec, "hh:nn:ss"), "13:02:03");
    EXPECT_EQ(FormatDayTime(45000 + 0.25, "hh:nn:ss"), "06:00:00");
    EXPECT_EQ(FormatDayTime(45000 + 23.5 / 24, "hh:nn:ss"), "23:30:00");  // 24-hour
    EXPECT_EQ(FormatDayTime(-0.25, "hh:nn:ss"), "18:00:00");              // before the epoch
    EXPECT_EQ(FormatDayTime(45001 - 0.4 / 86400000, "h:n:s"), "0:0:0");   // rounds to midnight

    // Tick labels: what neighbouring ticks need to read differently.
    const double t = Noon + 3723.25 * Sec;  // 13:02:03.25
    const struct {
        double step, span;
        const char *format, *label;
    } ticks[] = {
        {30 * Sec, 150 * Sec, "hh:nn:ss", "13:02:03"},
        {0.1 * Sec, 1 * Sec, "hh:nn:ss", "13:02:03.2"},
        {0.01 * Sec, 0.1 * Sec, "hh:nn:ss", "13:02:03.25"},
        {10 * Sec, 60 * Sec, "hh:nn", "13:02:03"},  // too coarse a format gives way
        {3600 * Sec, 86400 * Sec, "hh:nn", "13:02"},
    };
    for (const auto &c : ticks)
        EXPECT_EQ(DayTickLabel(t, c.step, c.span, c.format), c.label) << c.label;
    const QString day = QLocale().toString(DateTimeFromDayNumber(Noon).date(), "d MMM");
    EXPECT_EQ(DayTickLabel(Noon, 0.25, 2, "hh:nn:ss"), day + " 12:00:00");
    EXPECT_EQ(DayTickLabel(Noon - 0.5, 1, 12, "hh:nn:ss"), day);  // midnight, days apart
    const double now1 = DayNumberNow();
    EXPECT_NEAR(now1, DayNumber(QDateTime::currentDateTime()), 1.0 / 86400);
    EXPECT_EQ(DateTimeFromDayNumber(45000.75).time(), QTime(18, 0));
}
