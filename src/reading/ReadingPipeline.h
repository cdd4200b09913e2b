// From the raw value of the meter on show to the gauge value and the readout text: scaling,
// minimum and maximum, the Normal / Averaged / Peak Hold responses and Delta.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

#include "app/Settings.h"
#include "meters/MeterRecords.h"

// Module-level state of the averaging and the peak hold (one for the program).
extern int AverageIndex;  // next ring slot, 0 at start, never reset by a restart
extern double PeakValue;  // 0.0 at start

class ReadingPipeline {
public:
    // The ring holds the largest average (MaxAvgSize + 1 readings) and one spare slot.
    static constexpr int RingSize = Settings::MaxAvgSize + 2;

    explicit ReadingPipeline(const Settings &settings) : settings_(settings) {}

    double CurrentReading = 0, ChartSample = 0, MaxReading = 0, MinReading = 0, DeltaRef = 0;
    QByteArray MinMaxTag, DeltaTag;
    bool MaxDown = false, MinDown = false, DeltaDown = false;  // button states
    bool AverageRestart = true, PeakRestart = false;
    int ReadoutWidth = 0;
    std::array<double, RingSize> AverageRing{};

    // Steps of UpdateReading for the meter on show (nullptr: returns false, nothing changes).
    // On true, gaugeValue is the value for LevelMeter (before Delta) and readout the LevelLbl
    // text.
    bool UpdateReading(const TMeterRec *current, double &gaugeValue, QString &readout);
    double AverageReading(int count, double x);
    double PeakHoldReading(double x);
    void PeaktimerTimer() { PeakRestart = true; }
    void MaxBtnClick(bool down);  // down = state after the click; releases Min when down
    void MinBtnClick(bool down);
    void DeltaBtnClick(bool down);
    // The reading part of ApplyMeterSelection: ReadoutWidth 0, buttons up, tags empty,
    // DeltaRef 0, AverageRestart set.
    void ReleaseForNewMeter();

private:
    const Settings &settings_;
};
