// Meter status lines into the meter table, then the pick lists rebuilt and the remembered meter
// shown, as after every line the radio sends.
#include "FuzzSupport.h"
#include "meters/MeterSelection.h"
#include "meters/MeterStatusParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnsureApplication();
    MeterTable table;
    OverrideTable overrides;
    overrides.AddRangeOverride("SWR", "HI", 5);
    QByteArrayList tokens;
    MeterSelection selection(table);
    // Several lines in one input, as one read from the socket may hold.
    for (const QByteArray &line : Bytes(data, size).split('\n')) {
        const StatusResult r = ParseMeterStatus(line + '\n', table, overrides, 1.3, tokens);
        if (table.count() > MeterTable::MaxMeterNumber + 1) __builtin_trap();
        if (r != StatusResult::Parsed) continue;
        selection.FillSourceCombo();
        selection.ShowMeterInCombos(selection.FindMeter("TX", "FWDPWR", "1"));
        if (selection.Sources.count() > 0) {
            selection.Sources.choose(0);
            selection.SourceComboChange();
        }
    }
    return 0;
}
