#include "chart/StripChart.h"

#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/TextUtil.h"
#include "chart/DayTime.h"
#include "meters/MeterTable.h"

Q_LOGGING_CATEGORY(lcChart, "dorv.chart")

StripChart::StripChart(MeterTable &meters, Settings &settings, std::function<int()> currentMeter,
                       const double &chartSample, qint32 &sampleCount, QObject *parent)
    : QObject(parent),
      Now(&DayNumberNow),
      meters_(meters),
      settings_(settings),
      currentMeter_(std::move(currentMeter)),
      chartSample_(chartSample),
      sampleCount_(sampleCount),
      sampleTimer_(new QTimer(this)),
      rateTimer_(new QTimer(this)) {
    sampleTimer_->setTimerType(Qt::PreciseTimer);
    rateTimer_->setTimerType(Qt::PreciseTimer);
    rateTimer_->setInterval(RateIntervalMs);
    sampleTimer_->setSingleShot(true);
    sampleClock_.start();
    ClockMs = [this] { return sampleClock_.elapsed(); };
    connect(sampleTimer_, &QTimer::timeout, this, &StripChart::OnSampleTimer);
    connect(rateTimer_, &QTimer::timeout, this, [this] {
        if (rateTimer_->isActive()) PlotTimerTimer2();
    });

    connect(&settings_, &Settings::Changed, this, &StripChart::OnSettingChanged);

    // The plot's look before the first set-up.
    XAxis.Min = 0.0;
    XAxis.Span = 150.0 / SecondsPerDay;
    XAxis.DateTimeFormat = QStringLiteral("hh:nn:ss");
    YAxis.Min = -140.0;
    YAxis.Span = 120.0;
    YAxis.Title = QStringLiteral("dBm");
    YAxis.TitleShow = true;
}

qint32 StripChart::ChartPointsForMB(qint32 mb) {
    const double points = RoundHalfEven(double(mb) * 41666.666666666666668);
    return qint32(std::clamp<double>(points, std::numeric_limits<qint32>::min(),
                                     std::numeric_limits<qint32>::max()));
}

qint32 StripChart::BufferMB() const {
    return std::clamp(settings_->StripChartRam, MinRamMB, MaxRamMB);
}

bool StripChart::Enabled1() const {
    return sampling_;
}
bool StripChart::Enabled2() const {
    return rateTimer_->isActive();
}

void StripChart::SetEnabled1(bool on) {
    if (!on) {
        // Ticks not taken yet are dropped, as a stopped timer drops its pending tick.
        sampling_ = false;
        sampleTimer_->stop();
        wakeMs_ = -1;
    } else if (!sampling_) {
        sampling_ = true;
        nextDueMs_ = ClockMs() + std::max(1, interval1_);
        heldSample_ = chartSample_;
    }
}

void StripChart::SetEnabled2(bool on) {
    if (!on)
        rateTimer_->stop();
    else if (!rateTimer_->isActive())
        rateTimer_->start();
}

void StripChart::SetInterval2(int ms) {
    rateTimer_->setInterval(std::max(1, ms));
}

void StripChart::SetupChart() {
    const int cur = currentMeter_();
    if (!settings_->ChartEnabled || cur < 1 || !meters_.contains(cur)) return;
    TMeterRec &meter = meters_[cur];

    SetEnabled2(false);
    SetEnabled1(false);
    SampleTime = Now();
    SetChartInterval(settings_->ChartInterval);

    TitleFontSize = 14;
    TitleCaption = meter.Description.text();

    Channel.Clear();
    ApplyRingBufferSize();
    TraceColor = settings_->ChartTraceColor;

    XAxis.DateTimeFormat = QStringLiteral("hh:nn:ss");
    if (meter.ChartSpan == 0.0) meter.ChartSpan = Interval1() / 10.0 / 1440.0;
    XAxis.Span = meter.ChartSpan;
    XAxis.Min = SampleTime;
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

    if (ReopenPending()) {
        // Reopens the window once per run; its show handling runs this set-up again.
        reopened_ = true;
        if (ShowChartWindow) ShowChartWindow();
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
    const qint32 ms = std::max(1, settings_->ChartInterval);
    // A new interval restarts the ticks' period from now, as it restarts a running timer.
    if (interval1_ != ms && sampling_) {
        CatchUp();
        nextDueMs_ = ClockMs() + ms;
        if (wakeMs_ >= 0) WakeForNextSample();
    }
    interval1_ = ms;
    SampleStep = ms * DaysPerMs;
    UpdateChartStatus();
}

void StripChart::UpdateChartStatus() {
    qint64 points = ChartPointsForMB(BufferMB());
    qint64 mb = BufferMB();
    const bool limited = Channel.Limited() && Channel.Capacity() < points;
    if (limited) {
        // Memory ran out: show what the ring really holds.
        points = Channel.Capacity();
        mb = points * 24 / 1000000;
    }
    const qint64 seconds =
        qint64(RoundHalfEven(double(settings_->ChartInterval) * double(points) / 1000.0));
    StatusText = QStringLiteral("Update Interval: ") + QString::number(settings_->ChartInterval) +
                 QStringLiteral(" ms      Buffer Size: ") + QString::number(mb) +
                 (limited ? QStringLiteral(" MB (limited)") : QStringLiteral(" MB")) +
                 QStringLiteral("        Buffer Time: ") + BufferTimeText(seconds);
    if (XAxis.TrackingEnabled) {
        ScrollFontColor = ScrollOnColor;
        ScrollText = QStringLiteral("Auto Scroll: ON");
    } else {
        ScrollFontColor = ScrollOffColor;
        ScrollText = QStringLiteral("Auto Scroll: OFF");
    }
    AutoScrollChecked = XAxis.TrackingEnabled;
    emit StatusChanged();
}

QString StripChart::BufferTimeText(qint64 seconds) {
    auto split = [](qint64 s, qint64 &d, qint64 &h, qint64 &m) {
        d = s / 86400;
        h = (s % 86400) / 3600;
        m = ((s % 86400) % 3600) / 60;
    };
    qint64 days = 0, hours = 0, minutes = 0;
    split(seconds, days, hours, minutes);
    // 31 to 59 left-over seconds round the minutes up; 30 rounds down.
    if (((seconds % 86400) % 3600) % 60 > 30) split(seconds + 60, days, hours, minutes);
    return QString::number(days) + QStringLiteral(" d ") + QString::number(hours) +
           QStringLiteral(" h ") + QString::number(minutes) + QStringLiteral(" m ");
}

void StripChart::PlotTimerTimer1() {
    TakeTick(chartSample_);
    emit Sampled();
}

void StripChart::TakeTick(double y) {
    SampleTime = SampleTime + SampleStep;
    AddPoint(SampleTime, y);
}

void StripChart::CatchUp() {
    if (TakeDueTicks()) emit Sampled();
}

bool StripChart::TakeDueTicks() {
    if (!sampling_) return false;
    qint64 ticks = 0;
    const qint64 now = ClockMs();
    const qint64 interval = std::max(1, interval1_);
    if (nextDueMs_ <= now) {
        // After a stall longer than the rate tick's period, the ticks missed beyond it are
        // dropped, as a timer drops the ticks it missed.
        ticks = (now - nextDueMs_) / interval + 1;
        const qint64 most = 2 * RateIntervalMs / interval + 2;
        if (ticks > most) {
            nextDueMs_ += (ticks - most) * interval;
            ticks = most;
        }
        for (qint64 i = 0; i < ticks; ++i)
            TakeTick(heldSample_);
        nextDueMs_ += ticks * interval;
        // A wake-up for a tick taken now would find nothing to do: whoever waits for ticks is
        // told of these (Sampled) and asks again.
        if (sampleTimer_->isActive() && wakeMs_ < nextDueMs_) {
            sampleTimer_->stop();
            wakeMs_ = -1;
        }
    }
    heldSample_ = chartSample_;
    return ticks > 0;
}

void StripChart::SampleChanged() {
    if (!sampling_) return;
    const double before = heldSample_;
    const bool took = TakeDueTicks();
    // The points just taken are looked at first, so that the wake-up is asked for against the
    // picture with them.
    if (took) emit Sampled();
    if (std::memcmp(&before, &heldSample_, sizeof before) != 0) {
        if (WakeForHeldSample)
            WakeForHeldSample();
        else
            WakeForNextSample();
    }
}

void StripChart::WakeForNextSample() {
    WakeAt(nextDueMs_);
}

void StripChart::WakeForSampleAt(double x) {
    if (!sampling_) return;
    if (!(SampleStep > 0.0)) {
        WakeForNextSample();
        return;
    }
    // Ticks still to come before one lands at x or beyond; a hair early rather than late.
    const double ahead = std::ceil((x - SampleTime) / SampleStep - 1e-6);
    const qint64 ticks = ahead >= 1.0 ? qint64(std::min(ahead, 1e9)) : 1;
    WakeAt(nextDueMs_ + (ticks - 1) * std::max(1, interval1_));
}

void StripChart::WakeAt(qint64 ms) {
    if (!sampling_) return;
    ms = std::max(ms, WakeNotBeforeMs);
    // A wake set for an earlier tick still to be taken serves this wish too; one whose tick
    // was taken meanwhile (by a changed reading) serves nothing.
    if (sampleTimer_->isActive() && wakeMs_ >= nextDueMs_ && wakeMs_ <= ms) return;
    wakeMs_ = ms;
    sampleTimer_->start(int(std::clamp<qint64>(ms - ClockMs(), 0, 1 << 30)));
}

qint64 StripChart::WakeDueMs() const {
    return sampleTimer_->isActive() ? wakeMs_ : -1;
}

void StripChart::OnSampleTimer() {
    if (!sampling_) return;
    const qint64 wanted = wakeMs_;
    wakeMs_ = -1;
    if (TakeDueTicks()) {
        emit Sampled();
    } else if (wanted > ClockMs()) {
        WakeAt(wanted);  // woke a little early
    }
}

void StripChart::PlotTimerTimer2() {
    RateText = QStringLiteral("Samples/Sec: ") + QString::number(sampleCount_);
    sampleCount_ = 0;
    // The ticks due so far belong to the clock being put back.
    TakeDueTicks();
    SampleTime = Now();
    SetEnabled1(true);
    emit StatusChanged();
    emit Sampled();  // the clock moved: whoever waits for a tick asks again
}

void StripChart::AddPoint(double x, double y) {
    if (!Channel.Add(x, y)) return;
    ChartAxis &a = XAxis;
    const bool first = a.AlignFirstPending;
    a.AlignFirstPending = false;
    if (a.TrackingEnabled) {
        if (first) {
            if (x < a.Min || x > a.Min + a.Span) a.Min = x;
        } else if (x < a.Min) {
            a.Min = x;
        } else if (x > a.Min + a.Span) {
            a.Min = x - a.Span;
        }
    }
    ++revision_;  // announced by the tick as a whole (Sampled)
}

void StripChart::ClearChart() {
    Channel.Clear();
    XAxis.Min = Now();
    Touch();
}

void StripChart::ResetChart() {
    Channel.Clear();
    XAxis.Min = Now();
    XAxis.Span = Interval1() / 10.0 / 1440.0;
    const int cur = currentMeter_();
    if (cur >= 1 && meters_.contains(cur)) {
        const TMeterRec &meter = meters_[cur];
        YAxis.Min = meter.Low;
        YAxis.Span = double(qint64(meter.High) - qint64(meter.Low));
    }
    Touch();
}

void StripChart::ApplyRingBufferSize() {
    Channel.SetCapacity(ChartPointsForMB(BufferMB()));
    Touch();
}

bool StripChart::ChangeRingBufferMB(qint64 mb) {
    // Typed values outside the box's range are passed over until the box corrects them.
    if (mb > MaxRamMB || mb < MinRamMB) return false;
    settings_.Set(SettingKey::StripChartRam, qint32(mb));
    return true;
}

void StripChart::ChangeTraceColor(qint32 color) {
    settings_.Set(SettingKey::ChartTraceColor, color);
}

void StripChart::SetXViewByMouse(double min, double span) {
    XAxis.Min = min;
    XAxis.Span = span;
    XAxis.TrackingEnabled = false;
    Touch();
}

void StripChart::SetYViewByMouse(double min, double span) {
    YAxis.Min = min;
    YAxis.Span = span;
    YAxis.TrackingEnabled = false;
    Touch();
}
