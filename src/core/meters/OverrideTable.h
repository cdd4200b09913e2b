// Built-in rows that replace the range or units the radio reports for a named meter.
#pragma once

#include <QVector>

#include "meters/MeterTable.h"

class OverrideTable {
public:
    void AddRangeOverride(QByteArrayView meterName, QByteArrayView attribute, qint32 value);

    // The HI or LOW value to store for the meter at index: the value text rounded half to even,
    // unless a row for the meter's current name and this attribute replaces it. ok is false
    // (and the result 0) when the text is not a number or does not round into 32 bits.
    qint32 OverrideRange(const MeterTable &table, int index, QByteArrayView key,
                         QByteArrayView valueText, bool *ok) const;

    // The units text to store for the meter at index.
    QByteArray OverrideUnits(const MeterTable &table, int index, QByteArrayView key,
                             QByteArrayView unitsText) const;

    int count() const { return static_cast<int>(rows_.size()); }
    const TRangeOverride &row(int i) const { return rows_[i]; }

private:
    const TRangeOverride *findRow(const MeterTable &table, int index, QByteArrayView key) const;

    QVector<TRangeOverride> rows_;
};
