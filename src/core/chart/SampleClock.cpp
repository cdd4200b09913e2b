#include "chart/SampleClock.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/DayTime.h"

SampleClock::SampleClock(SampleSink &sink, const double &chartSample, qint32 &sampleCount,
                         QObject *parent)
    : QObject(parent),
      Now(&DayNumberNow),
      sink_(sink),
      chartSample_(chartSample),
      sampleCount_(sampleCount),
      wakeTimer_(new QTimer(this)),
      rateTimer_(new QTimer(this)) {
    wakeTimer_->setTimerType(Qt::PreciseTimer);
    wakeTimer_->setSingleShot(true);
    rateTimer_->setTimerType(Qt::PreciseTimer);
    rateTimer_->setInterval(RateIntervalMs);
    steady_.start();
    ClockMs = [this] { return steady_.elapsed(); };
    connect(wakeTimer_, &QTimer::timeout, this, &SampleClock::OnSampleTimer);
    connect(rateTimer_, &QTimer::timeout, this, [this] {
        if (rateTimer_->isActive()) PlotTimerTimer2();
    });
}

bool SampleClock::Enabled2() const {
    return rateTimer_->isActive();
}

void SampleClock::SetEnabled1(bool on) {
    if (!on) {
        // Ticks not taken yet are dropped, as a stopped timer drops its pending tick.
        sampling_ = false;
        wakeTimer_->stop();
        wakeMs_ = -1;
    } else if (!sampling_) {
        sampling_ = true;
        nextDueMs_ = ClockMs() + std::max(1, interval1_);
        heldSample_ = chartSample_;
    }
}

void SampleClock::SetEnabled2(bool on) {
    if (!on)
        rateTimer_->stop();
    else if (!rateTimer_->isActive())
        rateTimer_->start();
}

void SampleClock::SetInterval2(int ms) {
    rateTimer_->setInterval(std::max(1, ms));
}

bool SampleClock::SetInterval1(qint32 ms) {
    ms = std::max(1, ms);
    bool dropped = false;
    // A new interval restarts the ticks' period from now, as it restarts a running timer.
    if (interval1_ != ms && sampling_) {
        CatchUp();
        nextDueMs_ = ClockMs() + ms;
        dropped = wakeMs_ >= 0;
        wakeTimer_->stop();
        wakeMs_ = -1;
    }
    interval1_ = ms;
    SampleStep = ms * DaysPerMs;
    return dropped;
}

void SampleClock::PlotTimerTimer1() {
    TakeTick(chartSample_);
    emit Sampled();
}

void SampleClock::TakeTick(double y) {
    SampleTime = SampleTime + SampleStep;
    sink_.AddSample(SampleTime, y);
}

void SampleClock::CatchUp() {
    if (TakeDueTicks()) emit Sampled();
}

bool SampleClock::TakeDueTicks() {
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
        if (wakeTimer_->isActive() && wakeMs_ < nextDueMs_) {
            wakeTimer_->stop();
            wakeMs_ = -1;
        }
    }
    heldSample_ = chartSample_;
    return ticks > 0;
}

bool SampleClock::SampleChanged() {
    if (!sampling_) return false;
    const double before = heldSample_;
    // The points just taken are announced first, so that whoever shows them looks at them
    // before it is asked about the wake-up for the new reading.
    if (TakeDueTicks()) emit Sampled();
    return std::memcmp(&before, &heldSample_, sizeof before) != 0;
}

qint64 SampleClock::DueMsOfTickReaching(double x) const {
    if (!(SampleStep > 0.0)) return nextDueMs_;
    // Ticks still to come before one lands at x or beyond; a hair early rather than late.
    const double ahead = std::ceil((x - SampleTime) / SampleStep - 1e-6);
    const qint64 ticks = ahead >= 1.0 ? qint64(std::min(ahead, 1e9)) : 1;
    return nextDueMs_ + (ticks - 1) * std::max(1, interval1_);
}

void SampleClock::WakeAt(qint64 ms) {
    if (!sampling_) return;
    // A wake set for an earlier tick still to be taken serves this wish too; one whose tick
    // was taken meanwhile (by a changed reading) serves nothing.
    if (wakeTimer_->isActive() && wakeMs_ >= nextDueMs_ && wakeMs_ <= ms) return;
    wakeMs_ = ms;
    wakeTimer_->start(int(std::clamp<qint64>(ms - ClockMs(), 0, 1 << 30)));
}

void SampleClock::SetWake(qint64 ms) {
    if (!sampling_) return;
    if (wakeTimer_->isActive() && wakeMs_ == ms) return;
    wakeMs_ = ms;
    wakeTimer_->start(int(std::clamp<qint64>(ms - ClockMs(), 0, 1 << 30)));
}

qint64 SampleClock::WakeDueMs() const {
    return wakeTimer_->isActive() ? wakeMs_ : -1;
}

void SampleClock::OnSampleTimer() {
    if (!sampling_) return;
    const qint64 wanted = wakeMs_;
    wakeMs_ = -1;
    if (TakeDueTicks()) {
        emit Sampled();
    } else if (wanted > ClockMs()) {
        WakeAt(wanted);  // woke a little early
    }
}

void SampleClock::PlotTimerTimer2() {
    rate_ = sampleCount_;
    sampleCount_ = 0;
    // The ticks due so far belong to the clock being put back.
    TakeDueTicks();
    SampleTime = Now();
    SetEnabled1(true);
    emit RateTaken();
    emit Sampled();  // the clock moved: whoever waits for a tick asks again
}
