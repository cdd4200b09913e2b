// The strip chart's sampling clock: timer 1, the sample tick, which gives one point every
// ChartInterval, and timer 2, the rate tick, which once a second takes the datagram count, puts
// the clock back on the wall clock and starts timer 1. The ticks fall on a steady clock from the
// moment sampling starts, but the program is woken only for the ticks somebody asks to see; the
// others are taken later, all at once, each with the reading it saw.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <optional>

class QTimer;

// Where the sample ticks' points go.
class SampleSink {
public:
    // One tick's point: the sample clock's time (a day number) and the reading the tick saw.
    virtual void AddSample(double x, double y) = 0;

protected:
    ~SampleSink() = default;
};

class SampleClock : public QObject {
    Q_OBJECT

public:
    static constexpr int RateIntervalMs = 1000;
    static constexpr double DaysPerMs = 1.1574074074074074e-08;

    // chartSample: the latest reading; sampleCount: the datagrams counted since the last rate
    // tick, which the rate tick takes and sets back to 0.
    SampleClock(SampleSink &sink, const double &chartSample, qint32 &sampleCount,
                QObject *parent = nullptr);

    // The wall clock, as a day number; local time now unless a test sets it.
    std::function<double()> Now;
    // The sample ticks' clock in milliseconds; a steady clock unless a test sets it.
    std::function<qint64()> ClockMs;

    double SampleTime = 0.0;  // day number of the last point or re-synchronisation
    double SampleStep = 0.0;  // the interval in days

    // Timer 1's interval (1 ms at least) and the sample step. A running timer restarts its
    // period from now, the ticks due before it taken first; true when that dropped a wake-up,
    // which whoever asked for it asks for again.
    bool SetInterval1(qint32 ms);
    qint32 Interval1() const { return interval1_; }
    // The rate tick's period; 1000 ms, shorter only in tests.
    void SetInterval2(int ms);
    bool Enabled1() const { return sampling_; }
    void SetEnabled1(bool on);
    bool Enabled2() const;
    void SetEnabled2(bool on);

    // Sample tick: advances the clock and adds the latest reading.
    void PlotTimerTimer1();
    // Rate tick: takes the datagram count, takes the ticks due, puts the clock back on the wall
    // clock and starts timer 1.
    void PlotTimerTimer2();
    // The latest reading has just been updated. The ticks due before it came are taken with the
    // reading they saw; true when the ticks still to come take another reading than before, so
    // that a wake-up for them is wanted.
    bool SampleChanged();
    // Takes every tick due by now, each with the reading it saw.
    void CatchUp();

    // The reading the ticks not yet taken will take.
    double HeldSample() const { return heldSample_; }
    // When (ClockMs) the first tick not yet taken is due.
    qint64 NextDueMs() const { return nextDueMs_; }
    // When the first tick whose time reaches x is due; the next tick's when that is the next
    // one or x lies behind the clock.
    qint64 DueMsOfTickReaching(double x) const;
    // Wakes the program at ms (ClockMs) to take the ticks due by then. A wake-up set for an
    // earlier tick still to be taken serves this one too. Nothing while timer 1 is off.
    void WakeAt(qint64 ms);
    // Wakes the program at ms, whatever wake-up was set before: for whoever weighs every
    // reason to wake at once (a later wake-up may be the right one, while readings bring the
    // ticks with them). Nothing while timer 1 is off.
    void SetWake(qint64 ms);
    // When the clock is set to wake; -1 when it sleeps until asked.
    qint64 WakeDueMs() const;

    // The datagrams counted over the period before the last rate tick; none before the first.
    std::optional<qint32> DatagramRate() const { return rate_; }
    // The sample now is a gap (NaN): no reading to chart.
    bool SamplingGap() const { return chartSample_ != chartSample_; }

signals:
    // Ticks were taken: their points are in. Whoever shows them may look at once, as each tick
    // is complete, and asks for the next wake-up it needs.
    void Sampled();
    // The rate tick took a new datagram count.
    void RateTaken();

private:
    bool TakeDueTicks();
    void TakeTick(double y);
    void OnSampleTimer();

    SampleSink &sink_;
    const double &chartSample_;
    qint32 &sampleCount_;
    // Timer 1 ticks every interval from the moment it was enabled, in steady_ time; wakeTimer_
    // wakes the program only for the ticks somebody asked for.
    QTimer *wakeTimer_ = nullptr;
    QElapsedTimer steady_;
    bool sampling_ = false;
    qint64 nextDueMs_ = 0;         // when the first tick not yet taken was due
    qint64 wakeMs_ = -1;           // when wakeTimer_ is set to wake, -1 when it is not
    double heldSample_ = 0;        // the reading since the last catch-up
    QTimer *rateTimer_ = nullptr;  // timer 2
    qint32 interval1_ = 0;
    std::optional<qint32> rate_;
};
