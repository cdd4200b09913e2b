// The state the main window hands the strip chart, with a clock the tests set.
#pragma once

#include <gtest/gtest.h>

#include "base/Settings.h"
#include "chart/StripChart.h"
#include "meters/MeterTable.h"

class ChartFixture : public ::testing::Test {
protected:
    static constexpr int Meter = 3;
    static constexpr double Noon = 45000.5;  // a day number at 12:00:00

    ChartFixture() {
        chart.Clock().Now = [this] { return now; };
        meters.GrowForStatus(Meter);
        TMeterRec &m = meters[Meter];
        m.Description = QByteArrayView("Forward Power");
        m.Units = QByteArrayView("dBm");
        m.Low = -150;
        m.High = 20;
        m.ChartYMin = -150;
        m.ChartYSpan = 170;
    }

    void Select(int meter) {
        current = meter;
        chart.SetupChart();
    }
    QByteArray Saved(const char *key) { return settings.Ini().ReadString("Config", key, "<none>"); }
    // Fills the channel with points at x = first, first + step, ... and y alternating lo, hi.
    void Fill(int n, double first, double step, double lo = 0.0, double hi = 10.0) {
        for (int i = 0; i < n; ++i)
            chart.Channel.Add(first + i * step, i % 2 ? hi : lo);
    }

    MeterTable meters;
    Settings settings;
    int current = -1;
    double sample = 0.0;
    qint32 sampleCount = 0;
    double now = Noon;
    StripChart chart{meters, settings, [this] { return current; }, sample, sampleCount};
};
