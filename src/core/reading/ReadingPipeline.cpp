/*
 * Turns the shown meter's raw value into the gauge value and the readout text, keeping extremes,
 * the average ring and the peak between calls. UpdateReading scales the value, tracks Min and Max,
 * applies a held extreme, then the response, and subtracts Delta only for the text. The button
 * handlers and ReleaseForNewMeter reset parts of this state, and PeaktimerTimer arms a restart
 * that the next PeakHoldReading takes up.
 */
#include "reading/ReadingPipeline.h"

#include "reading/Readout.h"

namespace {
// Min and Max start from these when pressed, so the first reading replaces them.
constexpr double MaxStart = -1000.0;
constexpr double MinStart = 1000.0;
// Hold times beyond this would overflow the timer's millisecond interval.
constexpr qint32 MaxHoldSeconds = 2000000;
}  // namespace

int PeakHoldPeriodMs(qint32 holdSeconds) {
    if (holdSeconds <= 0) return 0;
    // For example, 5 s gives 5000 ms, while 3000000 s is capped to 2000000 x 1000 = 2e9 ms, which
    // still fits an int.
    return qMin(holdSeconds, MaxHoldSeconds) * 1000;
}

bool ReadingPipeline::UpdateReading(const TMeterRec *current, double &gaugeValue,
                                    QString &readout) {
    if (!current) return false;
    // An entry never given a scale reads as unscaled rather than as inf or nan.
    const double scale = current->Scale != 0.0 ? current->Scale : 1.0;
    double v = current->RawValue / scale;
    CurrentReading = v;
    ChartSample = v;
    // Extremes are tracked on every call, even with no button down. Pressing Max or Min restarts
    // only its own extreme.
    if (v > MaxReading) MaxReading = v;
    if (v < MinReading) MinReading = v;
    if (MaxDown) v = MaxReading;
    if (MinDown) v = MinReading;
    switch (Response) {
        case ResponseMode::Averaged:
            v = AverageReading(settings_->AvgSize, v);
            break;
        case ResponseMode::PeakHold:
            v = PeakHoldReading(v);
            break;
        case ResponseMode::Normal:
        default:
            break;
    }
    gaugeValue = v;
    // gaugeValue is taken before this step, so the needle keeps the absolute reading and only the
    // text becomes relative.
    if (DeltaDown) v -= DeltaRef;
    readout =
        FormatReadout(v, settings_->DecimalPoints, *current, MinMaxTag, DeltaTag, ReadoutWidth);
    return true;
}

double ReadingPipeline::AverageReading(int count, double x) {
    count = qBound(0, count, Settings::MaxAvgSize);
    if (AverageRestart) {
        // A restart waits out zero readings so that the ring is never primed with zeros. The first
        // non-zero value fills slots 0..count.
        if (x == 0.0) return x;
        AverageRestart = false;
        for (int i = 0; i <= count; ++i)
            AverageRing[static_cast<size_t>(i)] = x;
    }
    if (AverageIndex < 0 || AverageIndex >= RingSize) AverageIndex = 0;
    AverageRing[static_cast<size_t>(AverageIndex)] = x;
    // The index wraps after slot count, so count + 1 slots are averaged; count 3 cycles slots 0..3
    // and divides by 4.
    if (++AverageIndex > count) AverageIndex = 0;
    double sum = 0.0;
    for (int i = 0; i <= count; ++i)
        sum += AverageRing[static_cast<size_t>(i)];
    return sum / (count + 1);
}

double ReadingPipeline::PeakHoldReading(double x) {
    if (PeakRestart) {
        PeakRestart = false;
        PeakValue = x;
    }
    if (x > PeakValue) PeakValue = x;
    return PeakValue;
}

void ReadingPipeline::MaxBtnClick(bool down) {
    MaxDown = down;
    MinMaxTag.clear();
    if (down) {
        MinDown = false;
        MaxReading = MaxStart;
        MinMaxTag = " Max";
    }
}

void ReadingPipeline::MinBtnClick(bool down) {
    MinDown = down;
    MinMaxTag.clear();
    if (down) {
        MaxDown = false;
        MinReading = MinStart;
        MinMaxTag = " Min";
    }
}

void ReadingPipeline::DeltaBtnClick(bool down) {
    DeltaDown = down;
    if (down) {
        // The reference is the scaled reading from the last UpdateReading, taken before any held
        // extreme or response.
        DeltaRef = CurrentReading;
        DeltaTag = " Delta";
    } else {
        DeltaRef = 0.0;
        DeltaTag.clear();
    }
}

void ReadingPipeline::ReleaseForNewMeter() {
    ReadoutWidth = 0;
    MaxDown = MinDown = DeltaDown = false;
    MinMaxTag.clear();
    DeltaTag.clear();
    DeltaRef = 0.0;
    AverageRestart = true;
}
