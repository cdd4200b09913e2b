/*
 * Grows the meter table on demand for status lines and the stream, and resets a removed meter's
 * fields.
 */
#include "meters/MeterTable.h"

bool MeterTable::GrowForStatus(int number) {
    if (number < 0 || number > MaxMeterNumber) return false;
    if (number <= lastIndex()) return true;
    // Resizing value-initialises the new records to all-zero, and only the last one gets the
    // defaults. For example, growing a table of 3 to number 5 leaves 3 and 4 zero.
    entries_.resize(static_cast<size_t>(number) + 1);
    TMeterRec &e = entries_.back();
    e.Scale = MeterDefaults::Scale;
    e.High = MeterDefaults::High;
    e.Low = MeterDefaults::Low;
    return true;
}

bool MeterTable::GrowForStream(int number) {
    if (number < 0 || number > MaxMeterNumber) return false;
    if (number > lastIndex()) entries_.resize(static_cast<size_t>(number) + 1);
    return true;
}

void MeterTable::ClearMeter(int index) {
    if (!contains(index)) return;
    TMeterRec &e = entries_[static_cast<size_t>(index)];
    e.Name.clear();
    e.Source.clear();
    e.Number.clear();
    e.Units.clear();
    e.Description.clear();
    e.RawValue = 0;
    e.High = MeterDefaults::High;
    e.Low = MeterDefaults::Low;
    e.Scale = MeterDefaults::Scale;
    // The chart fields and Arrivals keep their values.
    e.Fps = 0;
}

void MeterTable::Clear() {
    entries_.clear();
}
