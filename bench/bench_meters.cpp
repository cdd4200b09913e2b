// The catalogue path of a connect: status lines of a radio's meters, each followed by the
// refresh of the lists (source list rebuilt, remembered meter shown and selected).
#include <benchmark/benchmark.h>

#include <QByteArrayList>

#include "meters/MeterSelection.h"
#include "meters/MeterStatusParser.h"

namespace {
// 200 lines shaped like a real radio's: meters 1 to 60 over five sources, described again as
// slices open and amplifiers report.
QByteArrayList StatusLines() {
    static const char *const sources[] = {"COD-", "TX-", "RAD", "SLC", "AMP"};
    static const char *const units[] = {"dBFS", "dBm", "Volts", "degC", "SWR", "RPM"};
    QByteArrayList lines;
    for (int i = 0; i < 200; ++i) {
        const int n = i % 60 + 1;
        const QByteArray num = QByteArray::number(n);
        QByteArray line = "S10C05077|meter ";
        line += num + ".src=" + sources[n % 5] + "#";
        line += num + ".num=" + QByteArray::number(n % 7) + "#";
        line += num + ".nam=METER" + num + "#";
        line += num + ".low=-150.0#" + num + ".hi=20.0#";
        line += num + ".desc=Signal strength of signals after stage " + num + "#";
        line += num + ".unit=" + units[n % 6] + "#" + num + ".fps=10#\n";
        lines << line;
    }
    return lines;
}

void BM_StatusLinesWithRefresh(benchmark::State &state) {
    const QByteArrayList lines = StatusLines();
    OverrideTable overrides;
    overrides.AddRangeOverride("SWR", "HI", 5);
    QByteArrayList tokens;
    for (auto _ : state) {
        MeterTable table;
        MeterSelection selection(table);
        for (const QByteArray &line : lines) {
            ParseMeterStatus(line, table, overrides, 1.4, tokens);
            selection.FillSourceCombo();
            selection.ShowMeterInCombos(selection.FindMeter("TX", "METER26", "5"));
        }
        benchmark::DoNotOptimize(selection.CurrentMeter);
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
    state.SetLabel("one item = one line and its refresh; time is for all 200");
}
BENCHMARK(BM_StatusLinesWithRefresh)->Unit(benchmark::kMillisecond);

void BM_ParseOneLine(benchmark::State &state) {
    const QByteArray line = StatusLines().at(20);
    OverrideTable overrides;
    MeterTable table;
    QByteArrayList tokens;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseMeterStatus(line, table, overrides, 1.4, tokens));
}
BENCHMARK(BM_ParseOneLine);
}  // namespace
