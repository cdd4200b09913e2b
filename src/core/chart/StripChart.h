// The strip chart's model, the view of one meter's readings over time: the ring buffer of points,
// the plot's axes with their tracking, title and trace colour, the keyboard navigation, the
// buffer-size rule and the status as values. Its sampling clock (SampleClock) adds the points.
// Windows show it and forward their events to it; it words nothing and opens no window.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "chart/ChartChannel.h"
#include "chart/SampleClock.h"

#include "base/Settings.h"

class ChartPacer;
class MeterTable;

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

// What the status bar tells, as UpdateChartStatus last found it.
struct ChartStatus {
    bool taken = false;  // UpdateChartStatus has run: until then the status bar is blank
    qint32 intervalMs = 0;
    qint64 bufferMB = 0;       // the budget, or what the ring holds when memory ran out
    bool limited = false;      // memory ran out before the ring reached its budget
    qint64 bufferSeconds = 0;  // the time the ring holds at this interval
    bool autoScroll = false;
};

// A buffer time in whole days, hours and minutes.
struct BufferTime {
    qint64 days = 0;
    qint64 hours = 0;
    qint64 minutes = 0;
};

class StripChart : public QObject, private SampleSink {
    Q_OBJECT

public:
    static constexpr qint32 MinRamMB = 1;
    static constexpr qint32 MaxRamMB = 1024;

    // The chart settings (interval, buffer budget, trace colour) are changed through settings,
    // and the chart follows every change of them, whoever made it.
    StripChart(MeterTable &meters, Settings &settings, std::function<int()> currentMeter,
               const double &chartSample, qint32 &sampleCount, QObject *parent = nullptr);

    SampleClock &Clock() { return clock_; }
    const SampleClock &Clock() const { return clock_; }

    // Ring length in points for a budget in MB (24 bytes a point), rounded.
    static qint32 ChartPointsForMB(qint32 mb);
    // Whether a budget typed in the settings dialog is taken: 1 to 1024 MB.
    static bool AcceptsBufferMB(qint64 mb) { return mb >= MinRamMB && mb <= MaxRamMB; }
    // A buffer time in seconds as days, hours and minutes, 31 to 59 left-over seconds rounding
    // the minutes up.
    static BufferTime SplitBufferTime(qint64 seconds);

    // (Re)starts sampling for the current meter; nothing unless the chart is enabled and a
    // meter is current.
    void SetupChart();
    // Stores the interval (1 ms at least) as the "ChartInterval" setting; the sample clock
    // follows it.
    void SetChartInterval(qint32 ms);
    // Takes the status anew (Status) and announces it.
    void UpdateChartStatus();
    const ChartStatus &Status() const { return status_; }
    // The datagram rate, taken by the sample clock's rate tick; none before the first.
    std::optional<qint32> DatagramRate() const { return clock_.DatagramRate(); }
    // The reading sampled now is a gap: no value comes (the meter silent, the radio lost).
    bool SamplingGap() const { return clock_.SamplingGap(); }

    // The timers of the sample clock, by the names the rest of the program knows them.
    void PlotTimerTimer1() { clock_.PlotTimerTimer1(); }
    void PlotTimerTimer2() { clock_.PlotTimerTimer2(); }
    bool Enabled1() const { return clock_.Enabled1(); }
    void SetEnabled1(bool on) { clock_.SetEnabled1(on); }
    bool Enabled2() const { return clock_.Enabled2(); }
    void SetEnabled2(bool on) { clock_.SetEnabled2(on); }
    qint32 Interval1() const { return clock_.Interval1(); }
    // The reading behind chartSample has just been updated: the ticks due before it are taken
    // with the reading they saw, and a changed reading gets the wake-up it needs.
    void SampleChanged();

    // The pacer of the picture that shows this chart on screen, while it does (nullptr when
    // none does): the sample clock then wakes for the ticks it says the picture can show;
    // without one, at the next tick a changed reading needs.
    void SetPacer(ChartPacer *pacer) { pacer_ = pacer; }
    // Sets the sample clock's next wake-up: the pacer's, or the next tick.
    void RequestWake();

    ChartChannel Channel{10000};
    ChartAxis XAxis;
    ChartAxis YAxis;
    QString TitleCaption;
    int TitleFontSize = 8;
    qint32 TraceColor = 0x800000;  // the "ChartTraceColor" value; navy until the first set-up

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
    // A new budget from the settings dialog; false (nothing changes) unless AcceptsBufferMB.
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
    // The status (Status, DatagramRate) changed.
    void StatusChanged();
    // Anything the plot shows changed (Revision moved on), other than by a sample tick.
    void Changed();
    // Sample ticks added their points: the plot may follow at once, as each tick is complete.
    void Sampled();
    // The first set-up with "ChartOpen" set: the chart window is to be shown (once per run).
    void ReopenRequested();

private:
    void AddSample(double x, double y) override;
    void OnSettingChanged(SettingKey key);
    void ApplyChartInterval();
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
    SampleClock clock_;
    ChartPacer *pacer_ = nullptr;
    ChartStatus status_;
    quint64 revision_ = 0;
    bool reopened_ = false;
    bool gapTold_ = false;  // the status last said the trace breaks
};
