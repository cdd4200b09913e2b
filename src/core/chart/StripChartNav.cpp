// Keyboard navigation of the strip chart: moves and zooms of the two axes within fixed limits,
// each limit tested before the step.
#include "chart/DayTime.h"
#include "chart/StripChart.h"
#include "meters/MeterTable.h"

namespace {
// Limits of the keyboard moves: the X span stays between one second and one day, and Y between
// -300 and 300 with spans of 0.01 to 500. Each limit is tested before the step, so one step may
// pass it: a span of 0.6 day zooms out to 1.2 days.
constexpr double OneSecond = 1.0 / SecondsPerDay;
constexpr double OneDay = 1.0;
constexpr double YLimit = 300.0;
constexpr double MinYSpan = 0.01;
constexpr double MaxYSpan = 500.0;
}  // namespace

void StripChart::SetAutoScroll(bool on) {
    // The view stays as it is: tracking resumes from the current min and span.
    XAxis.TrackingEnabled = on;
    UpdateChartStatus();
    Touch();
}

void StripChart::ToggleAutoScroll() {
    SetAutoScroll(!XAxis.TrackingEnabled);
}

void StripChart::StepRight() {
    const double min = XAxis.Min, span = XAxis.Span;
    // A step that would bring the view's start within one span of the last point goes to the end
    // instead and turns auto-scroll on. With span 100, last point 1000 and Min 899, 900 >= 900
    // gives Min 900.
    if (min + span / 100 >= XLast() - span)
        GoToEnd();
    else
        XAxis.Min = min + span / 100;
    Touch();
}

void StripChart::StepLeft() {
    // Moving left turns auto-scroll off first, so the next sample does not pull the view back to
    // the end.
    SetAutoScroll(false);
    const double min = XAxis.Min, span = XAxis.Span;
    // Min never goes before the first point: with first point 50, Min 50.5 and span 100, 49.5 is
    // not above 50, so Min becomes 50.
    XAxis.Min = min - span / 100 > XFirst() ? min - span / 100 : XFirst();
    Touch();
}

void StripChart::PageRight() {
    const double min = XAxis.Min, span = XAxis.Span;
    // The same rule as StepRight, with a whole span as the step.
    if (min + span >= XLast() - span)
        GoToEnd();
    else
        XAxis.Min = min + span;
    Touch();
}

void StripChart::PageLeft() {
    SetAutoScroll(false);
    const double min = XAxis.Min, span = XAxis.Span;
    XAxis.Min = min - span > XFirst() ? min - span : XFirst();
    Touch();
}

void StripChart::GoToStart() {
    SetAutoScroll(false);
    XAxis.Min = XFirst();
    Touch();
}

void StripChart::GoToEnd() {
    // Puts the last point at the right edge; SetAutoScroll then takes the status and calls Touch.
    XAxis.Min = XLast() - XAxis.Span;
    SetAutoScroll(true);
}

void StripChart::ShiftYDown() {
    // Tested before the step, so Min may end up below -300 by up to a hundredth of the span.
    if (YAxis.Min <= -YLimit) return;
    YAxis.Min = YAxis.Min - YAxis.Span / 100;
    Touch();
}

void StripChart::ShiftYUp() {
    // Likewise, the top edge may pass 300 by up to a hundredth of the span.
    if (YAxis.Min + YAxis.Span >= YLimit) return;
    YAxis.Min = YAxis.Min + YAxis.Span / 100;
    Touch();
}

void StripChart::ZoomYIn() {
    if (YAxis.Span < MinYSpan) return;
    YAxis.Span = YAxis.Span / 2;
    // The zoom centres on the channel's mean Y, not on the view's middle: span 120 and mean -80
    // give span 60 starting at -110.
    YAxis.Min = Channel.MeanY() - YAxis.Span / 2;
    Touch();
}

void StripChart::ZoomYOut() {
    if (YAxis.Span > MaxYSpan) return;
    YAxis.Span = YAxis.Span * 2;
    YAxis.Min = Channel.MeanY() - YAxis.Span / 2;
    Touch();
}

void StripChart::ZoomXIn() {
    // A span of 1.5 s still halves to 0.75 s; only a span at or under one second stops.
    if (XAxis.Span <= OneSecond) return;
    XAxis.Span = XAxis.Span / 2;
    Touch();
}

void StripChart::ZoomXOut() {
    if (XAxis.Span >= OneDay) return;
    XAxis.Span = XAxis.Span * 2;
    Touch();
}

void StripChart::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // With Ctrl held, Left and Right zoom X out and in, and Up and Down zoom Y in and out.
    if (modifiers & Qt::ControlModifier) {
        switch (key) {
            case Qt::Key_Left:
                ZoomXOut();
                break;
            case Qt::Key_Up:
                ZoomYIn();
                break;
            case Qt::Key_Right:
                ZoomXIn();
                break;
            case Qt::Key_Down:
                ZoomYOut();
                break;
            default:
                break;
        }
    } else {
        switch (key) {
            case Qt::Key_Space:
                ToggleAutoScroll();
                break;
            case Qt::Key_PageUp:
                PageLeft();
                break;
            case Qt::Key_PageDown:
                PageRight();
                break;
            case Qt::Key_End:
                GoToEnd();
                break;
            case Qt::Key_Home:
                GoToStart();
                break;
            case Qt::Key_Left:
                StepLeft();
                break;
            case Qt::Key_Up:
                ShiftYDown();
                break;
            case Qt::Key_Right:
                StepRight();
                break;
            case Qt::Key_Down:
                ShiftYUp();
                break;
            default:
                break;
        }
    }
    // Every key, handled or not, stores the axes, and the next SetupChart for that meter restores
    // this view from the record.
    StoreView();
}

void StripChart::StoreView() {
    const int cur = currentMeter_();
    // Without a current meter record the view lives only in the axes.
    if (cur < 1 || !meters_.contains(cur)) return;
    TMeterRec &meter = meters_[cur];
    meter.ChartYMin = YAxis.Min;
    meter.ChartYSpan = YAxis.Span;
    meter.ChartSpan = XAxis.Span;
}
