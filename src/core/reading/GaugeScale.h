// Scale arithmetic of the analogue gauge: where its ticks sit, what they read and where the
// needle points. Angles are in degrees, counter-clockwise from the positive x axis (3 o'clock).
#pragma once

#include <QString>
#include <QVector>

struct GaugeTick {
    double value = 0.0;
    double angle = 0.0;  // degrees
    bool major = false;  // labelled
    QString label;       // one decimal on major ticks, empty on short ones
};

struct GaugeScaleLayout {
    // The scale is symmetric about 12 o'clock: it runs from 90 + Sweep/2 (minimum, left) to
    // 90 - Sweep/2 (maximum, right).
    double sweep = 120.0;
    int majorTicks = 5;    // labelled, including both ends
    int minorPerStep = 4;  // short ticks between two labelled ones
    int labelDecimals = 1;
};

// The angle of value on a scale from minimum to maximum, value held within the range. A range
// that is empty or not finite puts the needle at the minimum's end.
double GaugeAngle(double minimum, double maximum, double value,
                  const GaugeScaleLayout &layout = {});

// Every tick from minimum to maximum, in increasing value; labels use '.' whatever the locale.
QVector<GaugeTick> GaugeTicks(double minimum, double maximum, const GaugeScaleLayout &layout = {});

// A tick label: value with the given decimals, '.' as separator, no "-0.0".
QString GaugeLabel(double value, int decimals);
