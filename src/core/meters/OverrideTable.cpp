/*
 * Holds built-in rows, each a meter name, an attribute and a value, and applies them when the
 * radio reports range or units text for a meter in a MeterTable. Both lookups go through findRow,
 * which matches the meter's current name and the upper-cased key. Without a match, the radio's own
 * value passes through.
 */
#include "meters/OverrideTable.h"

#include <limits>

void OverrideTable::AddRangeOverride(QByteArrayView meterName, QByteArrayView attribute,
                                     qint32 value) {
    TRangeOverride row;
    row.MeterName = meterName;
    row.Attribute = attribute;
    row.Value = value;
    rows_.append(row);
}

const TRangeOverride *OverrideTable::findRow(const MeterTable &table, int index,
                                             QByteArrayView key) const {
    // An index the table does not hold has no row, so the callers fall back to the radio's text.
    if (!table.contains(index)) return nullptr;
    // Only the key is upper-cased; the stored attribute is compared exactly as it was added.
    const QByteArray upperKey = key.toByteArray().toUpper();
    const Str32 &name = table[index].Name;
    for (const TRangeOverride &row : rows_) {
        if (row.MeterName == name && row.Attribute == upperKey) return &row;
    }
    return nullptr;
}

qint32 OverrideTable::OverrideRange(const MeterTable &table, int index, QByteArrayView key,
                                    QByteArrayView valueText, bool *ok) const {
    // The value is converted first, also when a row will replace it, so a bad value always
    // fails the same way.
    double v = 0.0;
    const bool parsed = ParseDecimal(valueText, v);
    const double r = parsed ? RoundHalfEven(v) : 0.0;
    // The range is checked on the double before the cast at the end, since converting an
    // out-of-range double to qint32 is undefined; text such as "3e9" fails here.
    const bool fits = parsed && r >= std::numeric_limits<qint32>::min() &&
                      r <= std::numeric_limits<qint32>::max();
    if (ok) *ok = fits;
    if (!fits) return 0;
    // Example: text "12.5" rounds half to even to 12, but a matching row with value 20 makes the
    // result 20, with ok true.
    if (const TRangeOverride *row = findRow(table, index, key)) return row->Value;
    return static_cast<qint32>(r);
}

QByteArray OverrideTable::OverrideUnits(const MeterTable &table, int index, QByteArrayView key,
                                        QByteArrayView unitsText) const {
    if (const TRangeOverride *row = findRow(table, index, key)) return row->UnitsText.bytes();
    return unitsText.toByteArray();
}
