/*
 * Keeps the strip chart's model in step with its settings and its sampling clock. The constructor
 * wires the clock's Sampled and RateTaken signals and the settings' Changed signal. SetupChart
 * stops both timers, re-synchronises the clock and the axes to the current meter, and starts the
 * rate tick, which in turn starts the sample tick. SetChartInterval and ChangeRingBufferMB only
 * store settings, and their effect arrives through OnSettingChanged. The clock hands in points
 * through AddSample, which moves the X view while tracking is on; any other visible change goes
 * through Touch, which bumps the revision and emits Changed.
 */
#include "chart/StripChart.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/TextUtil.h"
#include "chart/ChartPacer.h"
#include "chart/DayTime.h"
#include "meters/MeterTable.h"

Q_LOGGING_CATEGORY(lcChart, "dorv.chart")

StripChart::StripChart(MeterTable &meters, Settings &settings, std::function<int()> currentMeter,
                       const double &chartSample, qint32 &sampleCount, QObject *parent)
    : QObject(parent),
      meters_(meters),
      settings_(settings),
      currentMeter_(std::move(currentMeter)),
      clock_(*this, chartSample, sampleCount) {
    // Sampled is passed on as it is, and a rate tick's new datagram count counts as a change of
    // status.
    connect(&clock_, &SampleClock::Sampled, this, &StripChart::Sampled);
    connect(&clock_, &SampleClock::RateTaken, this, &StripChart::StatusChanged);
    connect(&settings_, &Settings::Changed, this, &StripChart::OnSettingChanged);

    // The plot's look before the first set-up.
    XAxis.Min = 0.0;
    // 150 seconds, expressed as a span of day numbers.
    XAxis.Span = 150.0 / SecondsPerDay;
    XAxis.DateTimeFormat = QStringLiteral("hh:nn:ss");
    YAxis.Min = -140.0;
    YAxis.Span = 120.0;
    YAxis.Title = QStringLiteral("dBm");
    YAxis.TitleShow = true;
}

qint32 StripChart::ChartPointsForMB(qint32 mb) {
    // At 24 bytes a point, 1 MB gives 1000000 / 24 = 41666.67, rounded to 41667 points. The clamp
    // keeps the conversion to qint32 defined for any budget.
    const double points = RoundHalfEven(double(mb) * 41666.666666666666668);
    return qint32(std::clamp<double>(points, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

qint32 StripChart::BufferMB() const {
    // A stored budget outside 1..1024 MB is taken as the nearer limit, so 0 counts as 1 and 2000
    // counts as 1024.
    return std::clamp(settings_->StripChartRam, MinRamMB, MaxRamMB);
}

void StripChart::SetupChart() {
    const int cur = currentMeter_();
    // Without a current meter record nothing is stopped either, and a running clock keeps going.
    if (!settings_->ChartEnabled || cur < 1 || !meters_.contains(cur)) return;
    TMeterRec &meter = meters_[cur];

    // Stopping timer 1 drops its pending wake-up and any ticks not yet taken, so the old interval
    // leaves nothing behind.
    SetEnabled2(false);
    SetEnabled1(false);
    clock_.SampleTime = clock_.Now();
    // Only stores the interval; the clock and the status take it up through OnSettingChanged when
    // the setting's change is announced.
    SetChartInterval(settings_->ChartInterval);

    TitleFontSize = 14;
    TitleCaption = meter.Description.text();

    Channel.Clear();
    ApplyRingBufferSize();
    TraceColor = settings_->ChartTraceColor;

    XAxis.DateTimeFormat = QStringLiteral("hh:nn:ss");
    // A meter with no stored span gets one from the interval: 1000 ms gives 1000 / 10 = 100
    // minutes, which is 100 / 1440 of a day.
    if (meter.ChartSpan == 0.0) meter.ChartSpan = Interval1() / 10.0 / 1440.0;
    XAxis.Span = meter.ChartSpan;
    XAxis.Min = clock_.SampleTime;
    // The first point added then moves Min onto itself if it falls outside Min..Min+Span (see
    // AddSample).
    XAxis.AlignFirstPending = true;

    YAxis.TitleShow = true;
    YAxis.TrackingEnabled = false;
    YAxis.Span = meter.ChartYSpan;
    YAxis.Min = meter.ChartYMin;
    YAxis.TitleFontSize = 14;
    YAxis.Title = meter.Units.text();

    SetAutoScroll(true);
    UpdateChartStatus();
    SetEnabled2(true);  // timer 1 waits for the first rate tick
    Touch();

    // ReopenPending turns false after the first request, so the set-up run again by the reopened
    // window does not ask a second time.
    if (ReopenPending()) {
        // Reopens the window once per run; its show handling runs this set-up again.
        reopened_ = true;
        emit ReopenRequested();
    }
}

void StripChart::SetChartInterval(qint32 ms) {
    // Below 1 ms the timer runs at 1 ms anyway; the sample step and the status follow it.
    if (ms < 1) {
        qCInfo(lcChart) << "chart interval" << ms << "ms taken as 1 ms";
        ms = 1;
    }
    settings_.Set(SettingKey::ChartInterval, ms);
}

void StripChart::OnSettingChanged(SettingKey key) {
    switch (key) {
        case SettingKey::ChartInterval:
            // Only these three keys are followed here; any other setting is ignored.
            ApplyChartInterval();
            break;
        case SettingKey::StripChartRam:
            ApplyRingBufferSize();
            UpdateChartStatus();
            break;
        case SettingKey::ChartTraceColor:
            TraceColor = settings_->ChartTraceColor;
            Touch();
            break;
        default:
            break;
    }
}

void StripChart::ApplyChartInterval() {
    // SetInterval1 returns true when it dropped a wake-up, and the wake-up is then asked for again
    // (from the pacer when there is one).
    if (clock_.SetInterval1(settings_->ChartInterval)) RequestWake();
    UpdateChartStatus();
}

void StripChart::UpdateChartStatus() {
    qint64 points = ChartPointsForMB(BufferMB());
    qint64 mb = BufferMB();
    // The budget's point count stands unless the channel reports it ran short of memory below that
    // count.
    const bool limited = Channel.Limited() && Channel.Capacity() < points;
    if (limited) {
        // Memory ran out: the status tells what the ring really holds.
        points = Channel.Capacity();
        // Converted back to MB at 24 bytes a point, truncated: 30000 points give 720000 / 1000000
        // = 0 MB.
        mb = points * 24 / 1000000;
    }
    status_.taken = true;
    status_.intervalMs = settings_->ChartInterval;
    status_.bufferMB = mb;
    status_.limited = limited;
    // Interval times points, in seconds: 1000 ms and 41667 points give 41667 s.
    status_.bufferSeconds =
        qint64(RoundHalfEven(double(settings_->ChartInterval) * double(points) / 1000.0));
    status_.autoScroll = XAxis.TrackingEnabled;
    emit StatusChanged();
}

BufferTime StripChart::SplitBufferTime(qint64 seconds) {
    auto split = [](qint64 s) {
        return BufferTime{s / 86400, (s % 86400) / 3600, ((s % 86400) % 3600) / 60};
    };
    // 31 to 59 left-over seconds round the minutes up; 30 rounds down.
    if (((seconds % 86400) % 3600) % 60 > 30) return split(seconds + 60);
    return split(seconds);
}

void StripChart::SampleChanged() {
    // The status says when the trace breaks, and when it goes on again.
    if (const bool gap = clock_.SamplingGap(); gap != gapTold_) {
        gapTold_ = gap;
        // Before the first status is taken the bar is blank, so nothing is announced, though
        // gapTold_ still follows the gap.
        if (status_.taken) emit StatusChanged();
    }
    // The pacer is told first, so the wake-up that RequestWake asks of it below already knows of
    // this reading.
    if (pacer_) pacer_->ReadingArrived(clock_.ClockMs());
    // Only a reading that differs from the held one needs a wake-up; an unchanged one leaves the
    // wake-up as it was set.
    if (clock_.SampleChanged()) RequestWake();
}

void StripChart::RequestWake() {
    // The pacer weighs every reason to wake; without one, the next tick.
    if (pacer_)
        clock_.SetWake(pacer_->SampleWakeMs(clock_, Channel));
    else
        clock_.WakeAt(clock_.NextDueMs());
}

void StripChart::AddSample(double x, double y) {
    // A point the channel refuses changes neither the view nor the revision.
    if (!Channel.Add(x, y)) return;
    ChartAxis &a = XAxis;
    // The alignment is used up by the first accepted point, whether tracking is on or not.
    const bool first = a.AlignFirstPending;
    a.AlignFirstPending = false;
    if (a.TrackingEnabled) {
        if (first) {
            // For later points, one behind the view becomes its start, and one beyond it scrolls
            // the view so that the point sits at the right edge: with Min 0, Span 10 and x 12, Min
            // becomes 2.
            if (x < a.Min || x > a.Min + a.Span) a.Min = x;
        } else if (x < a.Min) {
            a.Min = x;
        } else if (x > a.Min + a.Span) {
            a.Min = x - a.Span;
        }
    }
    ++revision_;  // announced by the ticks as a whole (Sampled)
}

void StripChart::ClearChart() {
    Channel.Clear();
    // The view restarts at the wall clock's time now; the span and the Y axis are kept.
    XAxis.Min = clock_.Now();
    Touch();
}

void StripChart::ResetChart() {
    Channel.Clear();
    XAxis.Min = clock_.Now();
    // Same default span as SetupChart: the interval in ms divided by 10, in minutes.
    XAxis.Span = Interval1() / 10.0 / 1440.0;
    const int cur = currentMeter_();
    // Without a current meter record the Y axis stays as it was.
    if (cur >= 1 && meters_.contains(cur)) {
        const TMeterRec &meter = meters_[cur];
        YAxis.Min = meter.Low;
        YAxis.Span = double(qint64(meter.High) - qint64(meter.Low));
    }
    Touch();
}

void StripChart::ApplyRingBufferSize() {
    // The ring is sized from the clamped budget, so a StripChartRam outside 1..1024 still gives a
    // ring.
    Channel.SetCapacity(ChartPointsForMB(BufferMB()));
    Touch();
}

bool StripChart::ChangeRingBufferMB(qint64 mb) {
    // Typed values outside the box's range are passed over until the box corrects them.
    if (!AcceptsBufferMB(mb)) return false;
    // The ring and the status follow through OnSettingChanged when the setting's change is
    // announced.
    settings_.Set(SettingKey::StripChartRam, qint32(mb));
    return true;
}

void StripChart::ChangeTraceColor(qint32 color) {
    settings_.Set(SettingKey::ChartTraceColor, color);
}

void StripChart::SetXViewByMouse(double min, double span) {
    XAxis.Min = min;
    XAxis.Span = span;
    // With tracking off, the samples that follow no longer pull the view back (see AddSample).
    XAxis.TrackingEnabled = false;
    Touch();
}

void StripChart::SetYViewByMouse(double min, double span) {
    YAxis.Min = min;
    YAxis.Span = span;
    // Only the X axis is moved by AddSample; the Y flag is cleared to match.
    YAxis.TrackingEnabled = false;
    Touch();
}
