// A radio describing many meters at once, as the program takes it: the status lines through the
// session's own path, a slice of the socket at a time with the event loop run between slices (so
// the session tells its listeners on its own clock, as in the program), with a meter view showing a
// meter, an alarm rule and the monitor's digest all following the table. The time per meter
// must not grow with the count: each takes the change once a batch, not a rebuild per line.
#include <benchmark/benchmark.h>

#include <QByteArrayList>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "alarms/AlarmEngine.h"
#include "base/Settings.h"
#include "monitor/MeterDigest.h"
#include "radio/RadioSession.h"
#include "view/MeterView.h"

namespace {
// Lines a 128 kB slice of the socket holds, about: one change told per slice.
constexpr int LinesPerSlice = 1000;

QByteArray Line(int n) {
    const QByteArray id = QByteArray::number(n);
    return "S10C05077|meter " + id + ".src=EXT#" + id + ".num=1#" + id + ".nam=X" + id + "#" + id +
           ".low=0.0#" + id + ".hi=100.0#" + id + ".desc=Extra meter " + id + "#" + id +
           ".unit=dB#" + id + ".fps=0#\n";
}

// toldEverySlice: the listeners told after every slice, as a radio that trickles its lines
// slower than the session's clock would have it: their cost per batch shows.
void Describe(benchmark::State &state, bool toldEverySlice) {
    const int count = int(state.range(0));
    QByteArrayList lines;
    lines.reserve(count);
    for (int n = 1; n <= count; ++n)
        lines.append(Line(n));
    QTemporaryDir dir;
    int described = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Settings settings;
        settings.Load(dir.filePath("dorvmeter.ini"));
        IniFile &ini = settings.Ini();
        ini.WriteString("W", "Source", "EXT");
        ini.WriteString("W", "Name", "X500");
        ini.WriteString("W", "Number", "1");
        auto session = std::make_unique<RadioSession>();
        session->Channel.ApiVersionNumber = 1.4;
        auto view = std::make_unique<MeterView>(*session, settings, MeterView::Kind::Window);
        view->Restore(ini, "W");
        auto alarms = std::make_unique<AlarmEngine>(*session, QString());
        AlarmRule rule;
        rule.Source = "EXT";
        rule.Name = "X900";
        rule.Number = "1";
        rule.Above = 90.0;
        alarms->SetRules({rule});
        auto digest = std::make_unique<MeterDigest>(*session);
        state.ResumeTiming();

        for (int i = 0; i < lines.size(); ++i) {
            session->Channel.HandleMeterStatus(lines[i]);
            if ((i + 1) % LinesPerSlice != 0) continue;
            if (toldEverySlice) session->FlushCatalogueChange();
            QCoreApplication::processEvents();
        }
        session->FlushCatalogueChange();  // as the reply to "sub meter all" does

        state.PauseTiming();
        // The work really happened: the table holds what a datagram can address, the view
        // found its meter.
        described = session->Meters.count() - 1;
        if (view->CurrentMeter() != 500 || described != std::min(count, 32767))
            state.SkipWithError("the meters were not all taken");
        // What follows the session goes before it.
        digest.reset();
        alarms.reset();
        view.reset();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["described"] = described;
    state.counters["us_per_meter"] =
        benchmark::Counter(double(state.iterations()) * count / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_DescribeMeters(benchmark::State &state) {
    Describe(state, false);
}
void BM_DescribeMetersToldEverySlice(benchmark::State &state) {
    Describe(state, true);
}
BENCHMARK(BM_DescribeMetersToldEverySlice)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32767)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DescribeMeters)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32767)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
}  // namespace
