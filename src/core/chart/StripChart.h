// The strip chart's state and logic: the sampling clock and its two timers, the ring buffer, the
// plot's axes with their tracking, the status texts and the keyboard navigation. The chart
// window only shows this model and forwards its events to it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <limits>

#include "chart/ChartChannel.h"

#include "base/Settings.h"

class MeterTable;
class QTimer;

// One plot axis, showing Min to Min + Span.
struct ChartAxis {
    double Min = 0.0;
    double Span = 1.0;
    bool TrackingEnabled = false;
    bool AlignFirstPending = false;  // the next point added gets the first-point alignment
    QString Title;
    bool TitleShow = false;
    int TitleFontSize = 8;
    QString DateTimeFormat;
};

class StripChart : public QObject {
    Q_OBJECT

public:
    static constexpr int RateIntervalMs = 1000;
    static constexpr qint32 MinRamMB = 1;
    static constexpr qint32 MaxRamMB = 1024;
    static constexpr double DaysPerMs = 1.1574074074074074e-08;
    // Windows colours (0x00BBGGRR) of the auto-scroll pane's text.
    static constexpr qint32 ScrollOnColor = 0x008000;   // green
    static constexpr qint32 ScrollOffColor = 0xFF0000;  // blue

    // The chart settings (interval, buffer budget, trace colour) are changed through settings,
    // and the chart follows every change of them, whoever made it.
    StripChart(MeterTable &meters, Settings &settings, std::function<int()> currentMeter,
               const double &chartSample, qint32 &sampleCount, QObject *parent = nullptr);

    // The clock, as a day number; local time now unless a test sets it.
    std::function<double()> Now;
    // The sample ticks' clock in milliseconds; a steady clock unless a test sets it.
    std::function<qint64()> ClockMs;
    // Shows the chart window, or brings it to the front when it is shown already.
    std::function<void()> ShowChartWindow;
    std::function<bool()> ChartWindowVisible;

    // Ring length in points for a budget in MB (24 bytes a point), rounded.
    static qint32 ChartPointsForMB(qint32 mb);

    // (Re)starts sampling for the current meter; nothing unless the chart is enabled and a
    // meter is current.
    void SetupChart();
    // Stores the interval (1 ms at least) as the "ChartInterval" setting; the sample clock
    // follows it.
    void SetChartInterval(qint32 ms);
    void UpdateChartStatus();
    // "<d> d <h> h <m> m " for a buffer time in seconds, the minutes rounded.
    static QString BufferTimeText(qint64 seconds);
    // Sample tick: advances the sample clock and adds the latest reading.
    void PlotTimerTimer1();
    // The reading behind chartSample has just been updated. The ticks due before it came are
    // taken with the reading they saw, and a changed reading is taken at the next tick, on time.
    void SampleChanged();
    // Takes every tick due by now, each with the reading it saw.
    void CatchUp();
    // Whoever shows the points asks for the ticks that would change the picture: the tick
    // whose time reaches x (a new pixel column), or the next one. Ticks nobody asked for are
    // taken later, all at once, with the reading they saw: a steady reading costs no wake-up.
    void WakeForSampleAt(double x);
    void WakeForNextSample();
    // Set by whoever shows the points: asked, when the reading changes, for the wake-up that
    // the ticks at the new reading need. Without it, the next tick wakes.
    std::function<void()> WakeForHeldSample;
    // Set by whoever shows the points: the sample clock wakes no sooner than this (ClockMs),
    // as the picture is not redrawn sooner anyway; the ticks due by then are taken together.
    qint64 WakeNotBeforeMs = std::numeric_limits<qint64>::min();
    // The reading the ticks not yet taken will take.
    double HeldSample() const { return heldSample_; }
    // When (ClockMs) the sample clock is set to wake; -1 when it sleeps until asked.
    qint64 WakeDueMs() const;
    // Rate tick: shows the datagram rate, puts the clock back on the wall clock, starts timer 1.
    void PlotTimerTimer2();

    // The two timers of the sampling clock.
    bool Enabled1() const;
    void SetEnabled1(bool on);
    bool Enabled2() const;
    void SetEnabled2(bool on);
    qint32 Interval1() const { return interval1_; }
    // The rate tick's period; 1000 ms, shorter only in tests.
    void SetInterval2(int ms);

    double SampleTime = 0.0;  // day number of the last point or re-synchronisation
    double SampleStep = 0.0;  // the interval in days

    ChartChannel Channel{10000};
    ChartAxis XAxis;
    ChartAxis YAxis;
    QString TitleCaption;
    int TitleFontSize = 8;
    qint32 TraceColor = 0x800000;  // navy until the first set-up

    // Texts of the status bar and the "Auto Scroll" check, as UpdateChartStatus left them.
    QString StatusText;
    QString RateText;
    QString ScrollText;
    qint32 ScrollFontColor = ScrollOffColor;
    bool AutoScrollChecked = false;

    // Auto-scroll is the X axis' tracking; switching it never moves the view.
    void SetAutoScroll(bool on);
    void ToggleAutoScroll();

    void StepRight();
    void StepLeft();
    void PageRight();
    void PageLeft();
    void GoToStart();
    void GoToEnd();
    void ShiftYDown();
    void ShiftYUp();
    void ZoomYIn();
    void ZoomYOut();
    void ZoomXIn();
    void ZoomXOut();
    // Runs the key's operation (Qt::Key_*) and stores the axes into the current meter record.
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Popup "Clear": points go, the view's span and the Y axis stay.
    void ClearChart();
    // Popup "Reset": points go, default X span, Y axis from the meter's Low to High.
    void ResetChart();

    // Ring length from the buffer budget (kept within 1..1024 MB).
    void ApplyRingBufferSize();
    // A new budget from the settings dialog; false (nothing changes) outside 1..1024.
    bool ChangeRingBufferMB(qint64 mb);
    void ChangeTraceColor(qint32 color);

    // The user dragged or wheeled an axis: that axis no longer tracks; the status follows on
    // the next mouse move.
    void SetXViewByMouse(double min, double span);
    void SetYViewByMouse(double min, double span);

    const SettingValues &ChartSettings() const { return settings_.Values(); }
    // Whether the chart window is still to be reopened at a set-up ("ChartOpen" at start).
    bool ReopenPending() const { return ReopensWithSetting && settings_->ChartOpen && !reopened_; }
    // Whether "ChartOpen" reopens this chart's window: the main window's chart; the chart of a
    // meter window keeps that in the window's own section.
    bool ReopensWithSetting = true;
    int CurrentMeter() const { return currentMeter_(); }
    // StripChartRam within 1..1024: the budget the ring is sized from.
    qint32 BufferMB() const;
    // Changes with everything the plot shows, so a paced redraw knows when it is due.
    quint64 Revision() const { return revision_; }

signals:
    // The status texts or the "Auto Scroll" check changed.
    void StatusChanged();
    // Anything the plot shows changed (Revision moved on), other than by a sample tick.
    void Changed();
    // A sample tick added its point: the plot may follow at once, as the tick is complete.
    void Sampled();

private:
    void OnSettingChanged(SettingKey key);
    void ApplyChartInterval();
    void AddPoint(double x, double y);
    void StoreView();
    void Touch() {
        ++revision_;
        emit Changed();
    }
    double XFirst() const { return Channel.FirstX(); }
    double XLast() const { return Channel.LastX(); }

    MeterTable &meters_;
    Settings &settings_;
    std::function<int()> currentMeter_;
    const double &chartSample_;
    qint32 &sampleCount_;
    bool TakeDueTicks();
    void WakeAt(qint64 ms);
    void OnSampleTimer();
    void TakeTick(double y);

    // Timer 1 ticks every ChartInterval from the moment it was enabled, in sampleClock_ time;
    // sampleTimer_ wakes the program only for the ticks somebody needs to see now.
    QTimer *sampleTimer_ = nullptr;
    QElapsedTimer sampleClock_;
    bool sampling_ = false;
    qint64 nextDueMs_ = 0;         // when the first tick not yet taken was due
    qint64 wakeMs_ = -1;           // when sampleTimer_ is set to wake, -1 when it is not
    double heldSample_ = 0;        // the reading since the last catch-up
    QTimer *rateTimer_ = nullptr;  // timer 2: the datagram rate, once a second
    qint32 interval1_ = 0;
    quint64 revision_ = 0;
    bool reopened_ = false;
};
