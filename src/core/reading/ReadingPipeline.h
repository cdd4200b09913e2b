// From the raw value of the meter on show to the gauge value and the readout text: scaling,
// minimum and maximum, the Normal / Averaged / Peak Hold responses and Delta.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

#include "base/Settings.h"
#include "meters/MeterRecords.h"

// The response of the reading; the settings file stores it as its number. Any other number
// reads as Normal.
enum class ResponseMode : qint32 { Normal = 0, Averaged = 1, PeakHold = 2 };

// Period of the peak-hold timer for a hold time in seconds; 0 when a hold is never released
// (a hold time of 0 or less). Long hold times are capped where a millisecond interval ends.
int PeakHoldPeriodMs(qint32 holdSeconds);

class ReadingPipeline {
public:
    // The ring holds the largest average (MaxAvgSize + 1 readings) and one spare slot.
    static constexpr int RingSize = Settings::MaxAvgSize + 2;

    // settings gives the average count and the readout's decimals.
    explicit ReadingPipeline(const Settings &settings) : settings_(settings) {}

    ResponseMode Response = ResponseMode::Normal;

    double CurrentReading = 0, ChartSample = 0, MaxReading = 0, MinReading = 0, DeltaRef = 0;
    QByteArray MinMaxTag, DeltaTag;
    bool MaxDown = false, MinDown = false, DeltaDown = false;  // button states
    bool AverageRestart = true, PeakRestart = false;
    int ReadoutWidth = 0;
    std::array<double, RingSize> AverageRing{};
    int AverageIndex = 0;  // next ring slot; never reset by a restart
    double PeakValue = 0.0;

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
