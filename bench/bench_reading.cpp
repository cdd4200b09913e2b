// One meter datagram from the wire to the readout text: the receiver stores its pairs, then the
// reading of the meter on show is scaled, filtered and formatted.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"
#include "radio/MeterStreamReceiver.h"
#include "reading/ReadingPipeline.h"
#include "reading/Readout.h"

namespace {
// A datagram like the radio's busiest: 14 pairs.
QByteArray MeterDatagram() {
    return BenchMeterDatagram(14, 1, 2, -6400);
}

// Arguments: response mode (0 Normal, 1 Averaged over 101, 2 Peak Hold), power meter (1: the
// watts text too).
void BM_DatagramToReadout(benchmark::State &state) {
    MeterTable table;
    table.GrowForStatus(27);
    constexpr int current = 19;
    TMeterRec &m = table[current];
    m.Name = QByteArrayView(state.range(1) ? "FWDPWR" : "HWALC");
    m.Units = QByteArrayView(state.range(1) ? "dBm" : "dBFS");
    m.Scale = 128;
    Settings settings;
    settings.Set(SettingKey::AvgSize, 100);
    settings.Set(SettingKey::DecimalPoints, 1);
    ReadingPipeline pipeline(settings);
    pipeline.Response = static_cast<ResponseMode>(state.range(0));
    double gauge = 0;
    QString readout;
    MeterStreamReceiver receiver(table);
    receiver.RadioAddress = "192.0.2.27";
    receiver.ReadingUpdate = [&] { pipeline.UpdateReading(&table[current], gauge, readout); };
    const QByteArray d = MeterDatagram();
    const QByteArray sender = "192.0.2.27";
    for (auto _ : state) {
        receiver.OnUdpDataIn(d.constData(), d.size(), sender);
        benchmark::DoNotOptimize(readout.constData());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DatagramToReadout)
    ->ArgNames({"response", "power"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({1, 1});

void BM_FormatReadout(benchmark::State &state) {
    TMeterRec m;
    m.Name = QByteArrayView("FWDPWR");
    m.Units = QByteArrayView("dBm");
    int width = 0;
    double v = 40.04;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatReadout(v, 1, m, " Max", {}, width));
        v += 0.01;
    }
}
BENCHMARK(BM_FormatReadout);
}  // namespace
