// Applies the radio's meter status lines ("|meter" lines of the command channel) to the meter
// table.
#pragma once

#include <vector>

#include <QByteArrayList>
#include <QByteArrayView>

#include "meters/MeterTable.h"
#include "meters/OverrideTable.h"

enum class StatusResult { NotStatus, Parsed, Failed };

// Applies one received line (its line feed included) to the table. NotStatus: the line has no
// "|meter" (nothing changed). Failed: a HI or LOW value was not a number; processing stopped at
// that item (earlier items stay applied). Parsed: all items done. tokenList is the shared list
// the line is split into; it holds the items as stripped afterwards.
// touched, when given, gets the number of every meter the line changed (once each in a row).
StatusResult ParseMeterStatus(QByteArrayView line, MeterTable &table,
                              const OverrideTable &overrides, double apiVersionNumber,
                              QByteArrayList &tokenList, std::vector<int> *touched = nullptr);

// The divisor a UNIT value selects (letter case ignored), or 0.0 when it selects none and the
// entry keeps its scale.
double ScaleForUnit(QByteArrayView unit, double apiVersionNumber);
