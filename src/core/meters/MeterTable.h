// The meter table: one TMeterRec per meter number, growing as the radio names new numbers.
#pragma once

#include <vector>

#include "meters/MeterRecords.h"

class MeterTable {
public:
    // The largest number a meter datagram can carry; larger numbers never grow the table.
    static constexpr int MaxMeterNumber = 32767;

    // Status lines for numbers above MaxMeterNumber, left out since the table was emptied
    // (the session says how many once the radio has described its meters).
    quint64 Refused = 0;

    int count() const { return static_cast<int>(entries_.size()); }
    int lastIndex() const { return count() - 1; }
    bool contains(int index) const { return index >= 0 && index < count(); }

    TMeterRec &operator[](int index) { return entries_[static_cast<size_t>(index)]; }
    const TMeterRec &operator[](int index) const { return entries_[static_cast<size_t>(index)]; }

    // Status-parser growth: the entry at number gets the defaults, any others added are
    // all-zero. Returns false (nothing changes) for a number outside 0..MaxMeterNumber.
    bool GrowForStatus(int number);
    // Stream growth: every added entry is all-zero.
    bool GrowForStream(int number);

    // Resets the texts, RawValue and range of a removed meter; chart fields stay. An index
    // outside the table is ignored.
    void ClearMeter(int index);

    // Empties the table, for the catalogue of another radio.
    void Clear();

    // Entry pointer for the hot datagram path; valid until the next growth.
    TMeterRec *data() { return entries_.data(); }

private:
    std::vector<TMeterRec> entries_;
};
