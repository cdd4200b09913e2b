// The strip chart's hot paths, offscreen: the sample tick on a full ring, a full redraw of a
// 752 x 339 plot, the memory a point costs, and how often redraws follow new points.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>

#include "base/IniFile.h"
#include "base/Settings.h"
#include "chart/ChartTrace.h"
#include "chart/DayTime.h"
#include "chart/StripChart.h"
#include "meters/MeterTable.h"
#include "ui/ChannelPlottable.h"
#include "ui/ChartPlot.h"
#include "ui/PlotU.h"

namespace {

constexpr int Meter = 1;
constexpr double Start = 45000.5;

// A chart as the main window owns it, with its ring filled from a sampled-looking reading.
struct Bench {
    MeterTable meters;
    Settings settings;
    int current = Meter;
    double sample = -60.0;
    qint32 count = 0;
    StripChart chart{meters, settings, [this] { return current; }, sample, count};

    explicit Bench(qint32 mb) {
        meters.GrowForStatus(Meter);
        meters[Meter].Description = QByteArrayView("Forward Power");
        meters[Meter].Units = QByteArrayView("dBm");
        meters[Meter].ChartYMin = -100;
        meters[Meter].ChartYSpan = 80;
        settings.Set(SettingKey::StripChartRam, mb);
        chart.Now = [] { return Start; };
        chart.SetupChart();
        chart.SetEnabled2(false);
    }
    void Fill() {
        const qint64 n = chart.Channel.Capacity();
        for (qint64 i = 0; i < n; ++i) {
            sample = -60.0 + 15.0 * std::sin(double(i) / 4000.0) + double(i % 13) * 0.5;
            chart.PlotTimerTimer1();
        }
    }
};

Bench &Filled(qint32 mb) {
    static std::map<qint32, std::unique_ptr<Bench>> benches;
    auto &b = benches[mb];
    if (!b) {
        b = std::make_unique<Bench>(mb);
        b->Fill();
    }
    return *b;
}

qint64 ResidentBytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// One point added to a full ring: the sample tick's whole work.
void BM_SampleTick(benchmark::State &state) {
    Bench &b = Filled(qint32(state.range(0)));
    for (auto _ : state) {
        b.sample += 0.001;
        b.chart.PlotTimerTimer1();
    }
    benchmark::DoNotOptimize(b.chart.Channel.LastX());
    state.counters["points"] = double(b.chart.Channel.Count());
}
BENCHMARK(BM_SampleTick)->Arg(10)->Arg(1024);

// The slowest single tick over more than one turn of the ring's exact re-summing.
void BM_SampleTickWorst(benchmark::State &state) {
    Bench &b = Filled(qint32(state.range(0)));
    const qint64 ticks = std::min<qint64>(2 * b.chart.Channel.Capacity(), 3000000);
    double worst = 0.0;
    for (auto _ : state) {
        for (qint64 i = 0; i < ticks; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            b.chart.PlotTimerTimer1();
            const auto t1 = std::chrono::steady_clock::now();
            worst = std::max(worst, std::chrono::duration<double, std::nano>(t1 - t0).count());
        }
    }
    state.counters["worst_ns"] = worst;
    state.counters["ticks"] = double(ticks);
}
BENCHMARK(BM_SampleTickWorst)->Arg(10)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

// A full redraw of the plot, axes and labels included, painted to the (offscreen) window.
void BM_Redraw(benchmark::State &state) {
    const qint32 mb = qint32(state.range(0));
    const bool all = state.range(1) != 0;
    Bench &b = Filled(mb);
    StripChart &c = b.chart;
    const double first = c.Channel.FirstX(), last = c.Channel.LastX();
    c.XAxis.Span = all ? last - first : 150.0 / SecondsPerDay;
    c.XAxis.Min = all ? first : last - c.XAxis.Span;
    ChartPlot plot(c);
    plot.resize(TPlot::ClientWidth, TPlot::ClientHeight);
    plot.show();
    plot.SyncFromModel();
    plot.replot(QCustomPlot::rpImmediateRefresh);
    for (auto _ : state) {
        plot.replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["points_in_view"] = double(c.Channel.LowerBound(c.XAxis.Min + c.XAxis.Span) -
                                              c.Channel.LowerBound(c.XAxis.Min));
}
BENCHMARK(BM_Redraw)->Args({10, 0})->Args({10, 1})->Args({1024, 1})->Unit(benchmark::kMicrosecond);

// The reduction alone, every point in view of a 660-pixel data area.
void BM_ReduceAll(benchmark::State &state) {
    Bench &b = Filled(qint32(state.range(0)));
    const ChartChannel &ch = b.chart.Channel;
    const double first = ch.FirstX(), span = ch.LastX() - first;
    const PixelMap xm{60, first, 660 / span};
    const PixelMap ym{300, -100, -270 / 80.0};
    const QRect clip(60, 30, 660, 270);
    std::vector<QLine> out;
    for (auto _ : state) {
        out.clear();
        ReduceTrace(ch, VisibleSeqRange(ch, first, first + span), xm, ym, clip, out);
    }
    state.counters["lines_drawn"] = double(out.size());
}
BENCHMARK(BM_ReduceAll)->Arg(10)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Process growth while the largest ring fills, per point held.
void BM_MemoryPerPoint(benchmark::State &state) {
    for (auto _ : state) {
        const qint64 before = ResidentBytes();
        auto b = std::make_unique<Bench>(1024);
        b->Fill();
        const qint64 after = ResidentBytes();
        state.counters["bytes_per_point"] =
            double(after - before) / double(b->chart.Channel.Count());
        state.counters["channel_bytes_per_point"] =
            double(b->chart.Channel.MemoryBytes()) / double(b->chart.Channel.Count());
        state.counters["points"] = double(b->chart.Channel.Count());
    }
}
BENCHMARK(BM_MemoryPerPoint)->Iterations(1)->Unit(benchmark::kMillisecond);

// Redraws a second of the shown chart window while its timers add a point every 10 ms.
void BM_RedrawPacing(benchmark::State &state) {
    for (auto _ : state) {
        Bench b(10);
        b.settings.Set(SettingKey::ChartInterval, 10);
        QWidget mainWindow;
        TPlot plot(b.chart, b.settings.Ini(), &mainWindow);
        plot.show();  // runs the set-up: timer 2 runs, timer 1 starts at its first tick
        b.chart.SetInterval2(100);
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        const int redrawsBefore = plot.RedrawCount();
        const qint64 pointsBefore = b.chart.Channel.Count();
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.counters["redraws_per_s"] = (plot.RedrawCount() - redrawsBefore) / seconds;
        state.counters["points_per_s"] = (b.chart.Channel.Count() - pointsBefore) / seconds;
    }
}
BENCHMARK(BM_RedrawPacing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
