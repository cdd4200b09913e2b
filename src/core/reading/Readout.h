// The readout text of a reading: rounding to the chosen decimals, units, tags, watts for power
// meters in dBm, and left padding that keeps the digits in place.
#pragma once

#include <QByteArrayView>
#include <QString>

#include "meters/MeterRecords.h"

// Room FormatFixed needs: the digits of the largest double, a sign, a point and two decimals.
constexpr int FixedBufferSize = 330;

// The nearest integer to v x scale, taken on the exact product (not the rounded double), ties to
// the even integer or away from zero.
double RoundScaledExact(double v, double scale, bool tiesToEven);

// Writes value with exactly `decimals` (0 to 2) digits after '.', at least one before it and a
// leading '-' for negative values (never for zero); the last digit is rounded from the exact
// value, ties to even or away from zero. Returns the number of characters written into buf,
// which holds FixedBufferSize characters.
int FormatFixed(double value, int decimals, bool tiesToEven, char *buf);

// The text part of UpdateReading, usable alone for tests and benchmarks.
QString FormatReadout(double v, int decimalPoints, const TMeterRec &meter, QByteArrayView minMaxTag,
                      QByteArrayView deltaTag, int &readoutWidth);
