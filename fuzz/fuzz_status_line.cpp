// Meter status lines into the meter table, then the pick lists rebuilt and the remembered meter
// shown, as after every line the radio sends. The first byte picks the radio's API version.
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
    if (size < 1) return 0;
    // The versions whose units scale differently, either side of each boundary, and none yet.
    static const double Versions[] = {0, 1.0, 1.1, 1.2, 1.3, 1.4, 2.0, 3.9, -1, 1e9};
    const double version = Versions[data[0] % std::size(Versions)];
    // Several lines in one input, as one read from the socket may hold.
    for (const QByteArray &line : Bytes(data + 1, size - 1).split('\n')) {
        const StatusResult r = ParseMeterStatus(line + '\n', table, overrides, version, tokens);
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
