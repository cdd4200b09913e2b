// The strip chart's hot paths, offscreen: the sample tick on a full ring, a full redraw of a
// 752 x 339 plot against QCustomPlot's stock graph on the same data, a scroll by one column
// against a whole redraw, the memory a point costs,
// and how often the shown window redraws while points arrive. Every benchmark fills its own ring
// and checks that what it measured really happened (the trace is on the plot).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <time.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "base/IniFile.h"
#include "base/Settings.h"
#include "chart/ChartCsvExport.h"
#include "chart/ChartTrace.h"
#include "chart/DayTime.h"
#include "chart/StripChart.h"
#include "meters/MeterTable.h"
#include "ui/chart/ChannelPlottable.h"
#include "ui/chart/ChartPlot.h"
#include "ui/chart/ChartWindow.h"

namespace {

constexpr int Meter = 1;
constexpr double Start = 45000.5;
constexpr double IntervalMs = 25.0;

// A chart as the main window owns it.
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
        chart.Clock().Now = [] { return Start; };
        chart.SetupChart();
        chart.SetEnabled2(false);
    }
    // The reading of point i: a slow swing with fine noise, within the default view -100..-20.
    static double Reading(qint64 i) {
        return -60.0 + 15.0 * std::sin(double(i) / 4000.0) + double(i % 13) * 0.5;
    }
    // Fills the whole ring through the sample tick.
    void Fill() {
        const qint64 n = chart.Channel.Capacity();
        for (qint64 i = 0; i < n; ++i) {
            sample = Reading(i);
            chart.PlotTimerTimer1();
        }
    }
};

// A new chart with its ring of mb filled.
std::unique_ptr<Bench> FilledChart(qint32 mb) {
    auto b = std::make_unique<Bench>(mb);
    b->Fill();
    return b;
}

double ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Bytes the heap has handed out and not taken back, mapped blocks included.
qint64 HeapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// Counts the paint events of the widgets it filters.
struct PaintCounter : QObject {
    int n = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        n += e->type() == QEvent::Paint;
        return false;
    }
};

// Shows the plot at the chart window's size and waits until it is exposed: only an exposed
// window paints, and the redraws measured include painting the widget.
bool ShowPlot(ChartPlot &plot) {
    plot.resize(TPlot::ClientWidth, TPlot::ClientHeight);
    plot.show();
    if (!QTest::qWaitForWindowExposed(&plot)) return false;
    plot.SyncFromModel();
    return true;
}

// Pixels of the plot in the trace colour: the proof that the trace was drawn in view.
int TracePixels(ChartPlot &plot) {
    const QImage frame = plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb trace = plot.Channel1->pen().color().rgb();
    int n = 0;
    for (int y = 0; y < frame.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            n += line[x] == trace;
    }
    return n;
}

// One point added to a full ring: the sample tick's whole work.
void BM_SampleTick(benchmark::State &state) {
    auto b = FilledChart(qint32(state.range(0)));
    for (auto _ : state) {
        b->sample += 0.001;
        b->chart.PlotTimerTimer1();
    }
    benchmark::DoNotOptimize(b->chart.Channel.LastX());
    state.counters["points"] = double(b->chart.Channel.Count());
}
BENCHMARK(BM_SampleTick)->Arg(10)->Arg(1024);

// The slowest ticks over more than one turn of the ring's exact re-summing, as high percentiles
// of wall time. (The thread's CPU time per tick is no better here: on this virtual machine it
// moves in steps, and it counts the time the host took the processor away.)
void BM_SampleTickWorst(benchmark::State &state) {
    auto b = FilledChart(qint32(state.range(0)));
    const qint64 ticks = std::min<qint64>(2 * b->chart.Channel.Capacity(), 3000000);
    std::vector<float> wall(size_t(ticks), 0.0f);
    for (auto _ : state) {
        for (qint64 i = 0; i < ticks; ++i) {
            b->sample = Bench::Reading(i);
            const auto t0 = std::chrono::steady_clock::now();
            b->chart.PlotTimerTimer1();
            const auto t1 = std::chrono::steady_clock::now();
            wall[size_t(i)] = std::chrono::duration<float, std::nano>(t1 - t0).count();
        }
    }
    std::sort(wall.begin(), wall.end());
    auto percentile = [&](double p) { return double(wall[size_t(double(ticks - 1) * p)]); };
    state.counters["p9999_wall_ns"] = percentile(0.9999);
    state.counters["p99999_wall_ns"] = percentile(0.99999);
    state.counters["max_wall_ns"] = double(wall.back());
    state.counters["ticks"] = double(ticks);
}
BENCHMARK(BM_SampleTickWorst)->Arg(10)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

// The zooms compared with the stock graph: buffer MB and points in view, from zoomed in to the
// whole 1024 MB buffer.
void Zooms(benchmark::internal::Benchmark *b) {
    for (const auto &[mb, points] : {std::pair<int64_t, int64_t>{10, 40},
                                     {10, 600},
                                     {10, 6000},
                                     {10, 24000},
                                     {10, 96000},
                                     {10, 416667},
                                     {1024, 4266667},
                                     {1024, 42666667}})
        b->Args({mb, points});
}

// A full redraw (layout, title, axes, labels, grids, trace, and the paint of the widget) of the
// program's plot and of the same plot with QCustomPlot's stock graph in place of the trace,
// holding the same points, taken in turns in the same run. Arguments: ring budget in MB, points
// in view (at the 25 ms interval, the newest at the right edge).
void BM_RedrawVsStock(benchmark::State &state) {
    auto b = FilledChart(qint32(state.range(0)));
    StripChart &c = b->chart;
    const ChartChannel &ch = c.Channel;
    const qint64 inView = std::min<qint64>(state.range(1), ch.Count());
    c.SetAutoScroll(false);
    c.XAxis.Span = double(inView - 1) * IntervalMs / MsPerDay;
    c.XAxis.Min = ch.LastX() - c.XAxis.Span;

    ChartPlot ours(c);
    ChartPlot stock(c);
    for (ChartPlot *p : {&ours, &stock}) {
        if (!ShowPlot(*p)) {
            state.SkipWithError("the plot was never shown");
            return;
        }
    }
    stock.Channel1->setVisible(false);
    QCPGraph *graph = stock.addGraph();
    graph->setPen(ours.Channel1->pen());
    graph->setAntialiased(false);
    {
        QVector<QCPGraphData> data;
        data.reserve(ch.Count());
        for (qint64 i = 0; i < ch.Count(); ++i)
            data.append(QCPGraphData(ch.X(i), ch.Y(i)));
        graph->data()->set(data, true);
    }
    for (ChartPlot *p : {&ours, &stock})
        p->replot(QCustomPlot::rpImmediateRefresh);
    // The trace lies in view, drawn by both.
    const int oursPixels = TracePixels(ours);
    const int stockPixels = TracePixels(stock);
    if (oursPixels < 500 || stockPixels < 500) {
        state.SkipWithError("the trace is not on the plot");
        return;
    }

    PaintCounter paints;
    ours.installEventFilter(&paints);
    double oursNs = 0.0, stockNs = 0.0;
    bool oursFirst = true;  // in turns, so that neither always finds the caches warmed
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool isOurs = (k == 0) == oursFirst;
            const double t0 = ThreadCpuNs();
            (isOurs ? ours : stock).replot(QCustomPlot::rpImmediateRefresh);
            (isOurs ? oursNs : stockNs) += ThreadCpuNs() - t0;
        }
        oursFirst = !oursFirst;
    }
    const double n = double(state.iterations());
    state.counters["points_in_view"] =
        double(ch.LowerBound(c.XAxis.Min + c.XAxis.Span + 1e-12) - ch.LowerBound(c.XAxis.Min));
    state.counters["ours_ms"] = oursNs / n / 1e6;
    state.counters["stock_ms"] = stockNs / n / 1e6;
    state.counters["ratio"] = oursNs / stockNs;
    state.counters["trace_px"] = oursPixels;
    if (paints.n < state.iterations()) state.SkipWithError("the redraws did not paint the widget");
}
BENCHMARK(BM_RedrawVsStock)->Apply(Zooms)->Unit(benchmark::kMillisecond);

// Following new points at the default settings (10 MB ring, 150 s view), one pixel column at a
// time: the scroll (the layers and the picture on screen move, the new column and the time axis
// are drawn and painted) against drawing the whole plot again for the same column, each with its
// paint, in thread CPU time and in turns.
void BM_ScrollVsWhole(benchmark::State &state) {
    auto b = FilledChart(10);
    StripChart &c = b->chart;
    c.SetAutoScroll(true);
    ChartPlot scrolled(c);
    ChartPlot whole(c);
    for (ChartPlot *p : {&scrolled, &whole}) {
        if (!ShowPlot(*p)) {
            state.SkipWithError("the plot was never shown");
            return;
        }
        p->replot(QCustomPlot::rpImmediateRefresh);
    }
    if (TracePixels(scrolled) < 500) {
        state.SkipWithError("the trace is not on the plot");
        return;
    }
    PaintCounter paints;
    scrolled.installEventFilter(&paints);
    const double pixel = scrolled.xAxis->range().size() / scrolled.axisRect()->width();
    qint64 i = c.Channel.Count();
    double scrollNs = 0.0, wholeNs = 0.0;
    qint64 scrolls = 0;
    bool scrollFirst = true;
    for (auto _ : state) {
        // The ticks of one more column, outside the measurement.
        const double until = c.Channel.LastX() + pixel;
        while (c.Channel.LastX() < until) {
            b->sample = Bench::Reading(i++);
            c.PlotTimerTimer1();
        }
        for (int k = 0; k < 2; ++k) {
            const bool scroll = (k == 0) == scrollFirst;
            ChartPlot &p = scroll ? scrolled : whole;
            const double t0 = ThreadCpuNs();
            p.SyncFromModel();
            if (scroll)
                p.Redraw();
            else
                p.replot(QCustomPlot::rpQueuedRefresh);
            QCoreApplication::processEvents();  // the paint it asked for
            (scroll ? scrollNs : wholeNs) += ThreadCpuNs() - t0;
            if (scroll) scrolls += scrolled.LastScroll() != 0;
        }
        scrollFirst = !scrollFirst;
    }
    const double n = double(state.iterations());
    state.counters["scroll_ms"] = scrollNs / n / 1e6;
    state.counters["whole_ms"] = wholeNs / n / 1e6;
    state.counters["ratio"] = scrollNs / wholeNs;
    if (scrolls < state.iterations()) state.SkipWithError("a redraw did not scroll");
    if (paints.n < state.iterations()) state.SkipWithError("the scrolls did not paint");
    if (TracePixels(scrolled) < 500) state.SkipWithError("the trace left the plot");
}
BENCHMARK(BM_ScrollVsWhole)->Unit(benchmark::kMillisecond);

// The trace alone, drawn into an image of the plot's size with the plot's data area and pixel
// maps: the program's reduction and segments against QCPGraph's own drawing of the same points.
void BM_TraceAloneVsStock(benchmark::State &state) {
    auto b = FilledChart(qint32(state.range(0)));
    const ChartChannel &ch = b->chart.Channel;
    const qint64 inView = std::min<qint64>(state.range(1), ch.Count());
    const double span = double(inView - 1) * IntervalMs / MsPerDay;
    const double first = ch.LastX() - span;
    const QRect clip(60, 30, 690, 270);
    const PixelMap xm{double(clip.left()), first, clip.width() / span};
    const PixelMap ym{double(clip.bottom() + 1), -100, -clip.height() / 80.0};
    const QPen pen(Qt::red, 0);

    struct StockGraph : QCPGraph {
        using QCPGraph::QCPGraph;
        void Draw(QCPPainter *p) { draw(p); }
    };
    QCustomPlot host;
    host.setGeometry(0, 0, 752, 339);
    host.axisRect()->setOuterRect(host.rect());
    host.axisRect()->setAutoMargins(QCP::msNone);
    host.axisRect()->setMargins(
        QMargins(clip.left(), clip.top(), 752 - clip.right() - 1, 339 - clip.bottom() - 1));
    host.xAxis->setRange(first, first + span);
    host.yAxis->setRange(-100, -20);
    host.replot();
    auto *graph = new StockGraph(host.xAxis, host.yAxis);
    graph->setPen(pen);
    graph->setAntialiased(false);
    {
        QVector<QCPGraphData> data;
        data.reserve(ch.Count());
        for (qint64 i = 0; i < ch.Count(); ++i)
            data.append(QCPGraphData(ch.X(i), ch.Y(i)));
        graph->data()->set(data, true);
    }
    QImage ours(752, 339, QImage::Format_ARGB32_Premultiplied);
    QImage stock = ours;
    TraceScratch scratch;
    double oursNs = 0.0, stockNs = 0.0;
    for (auto _ : state) {
        ours.fill(Qt::white);
        stock.fill(Qt::white);
        const double t0 = ThreadCpuNs();
        {
            QPainter p(&ours);
            p.setClipRect(clip);
            DrawTrace(p, ch, xm, ym, clip, pen, scratch);
        }
        const double t1 = ThreadCpuNs();
        {
            QCPPainter p(&stock);
            p.setClipRect(clip);
            graph->Draw(&p);
        }
        const double t2 = ThreadCpuNs();
        oursNs += t1 - t0;
        stockNs += t2 - t1;
    }
    auto red = [](const QImage &img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) == qRgb(255, 0, 0);
        return n;
    };
    if (red(ours) < 500 || red(stock) < 500) state.SkipWithError("the trace is not in view");
    const double n = double(state.iterations());
    state.counters["ours_us"] = oursNs / n / 1e3;
    state.counters["stock_us"] = stockNs / n / 1e3;
    state.counters["ratio"] = oursNs / stockNs;
}
BENCHMARK(BM_TraceAloneVsStock)->Apply(Zooms)->Unit(benchmark::kMicrosecond);

// The reduction alone, every point in view of a 660-pixel data area.
void BM_ReduceAll(benchmark::State &state) {
    auto b = FilledChart(qint32(state.range(0)));
    const ChartChannel &ch = b->chart.Channel;
    const double first = ch.FirstX(), span = ch.LastX() - first;
    const QRect clip(60, 30, 660, 270);
    const PixelMap xm{60, first, 660 / span};
    const PixelMap ym{300, -100, -270 / 80.0};
    std::vector<QLine> out;
    for (auto _ : state) {
        out.clear();
        ReduceTrace(ch, VisibleSeqRange(ch, first, first + span), xm, ym, clip, out);
    }
    state.counters["lines_drawn"] = double(out.size());
    if (out.size() < 660) state.SkipWithError("the trace was not reduced to its columns");
}
BENCHMARK(BM_ReduceAll)->Arg(10)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Memory taken from the heap while the largest ring fills, per point held. (Counted by the
// allocator rather than from the process's resident size, which a benchmark run before this one
// may have grown already.)
void BM_MemoryPerPoint(benchmark::State &state) {
    for (auto _ : state) {
        const qint64 before = HeapBytes();
        auto b = FilledChart(1024);
        const qint64 after = HeapBytes();
        state.counters["bytes_per_point"] =
            double(after - before) / double(b->chart.Channel.Count());
        state.counters["channel_bytes_per_point"] =
            double(b->chart.Channel.MemoryBytes()) / double(b->chart.Channel.Count());
        state.counters["points"] = double(b->chart.Channel.Count());
    }
}
BENCHMARK(BM_MemoryPerPoint)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole 42,666,667-point buffer saved as CSV the way the window does it: in slices of the
// GUI thread's event loop, the file committed (and synced) at the end. Reports the points
// written a second, the file's size, and the longest time the event loop waited for a slice.
void BM_CsvExportWholeBuffer(benchmark::State &state) {
    auto b = FilledChart(1024);
    const ChartChannel &ch = b->chart.Channel;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.csv"));
    for (auto _ : state) {
        ChartCsvExport exporter(ch);
        QEventLoop loop;
        ChartCsvExport::Outcome outcome = ChartCsvExport::Outcome::Failed;
        // A zero-interval probe: the gaps between its turns are how long the loop was held,
        // the last one (the commit's) up to the end.
        QElapsedTimer sinceTurn;
        qint64 longestNs = 0;
        QObject::connect(&exporter, &ChartCsvExport::Finished,
                         [&](ChartCsvExport::Outcome o, const QString &) {
                             longestNs = std::max(longestNs, sinceTurn.nsecsElapsed());
                             outcome = o;
                             loop.quit();
                         });
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            longestNs = std::max(longestNs, sinceTurn.nsecsElapsed());
            sinceTurn.restart();
        });
        QElapsedTimer clock;
        clock.start();
        sinceTurn.start();
        probe.start(0);
        if (!exporter.Start(path, {ch.HeadSeq(), ch.TailSeq()}, -HUGE_VAL, HUGE_VAL,
                            QStringLiteral("Forward Power"), QStringLiteral("dBm"))) {
            state.SkipWithError("the file could not be opened");
            return;
        }
        loop.exec();
        const double seconds = clock.nsecsElapsed() / 1e9;
        probe.stop();
        if (outcome != ChartCsvExport::Outcome::Saved) {
            state.SkipWithError("the file was not saved");
            return;
        }
        // The file holds a header and a line per point.
        QFile f(path);
        qint64 lines = 0;
        if (f.open(QIODevice::ReadOnly)) {
            QByteArray block;
            while (!(block = f.read(8 << 20)).isEmpty())
                lines += block.count('\n');
        }
        if (lines != ch.Count() + 1) state.SkipWithError("the file does not hold every point");
        state.counters["points_per_s"] = double(ch.Count()) / seconds;
        state.counters["file_MB"] = double(f.size()) / 1e6;
        state.counters["longest_wait_ms"] = double(longestNs) / 1e6;
        state.counters["points"] = double(ch.Count());
        f.remove();
    }
}
BENCHMARK(BM_CsvExportWholeBuffer)->Iterations(1)->Unit(benchmark::kMillisecond);

// The shown chart window for two seconds while its timers add a point every 10 ms, on the wall
// clock, and a noisy reading changes 28 times a second: how many times a second it redrew the
// whole plot, and how many times it repainted only the columns that changed.
void BM_RedrawPacing(benchmark::State &state) {
    for (auto _ : state) {
        Bench b(10);
        b.chart.Clock().Now = &DayNumberNow;
        b.settings.Set(SettingKey::ChartInterval, 10);
        QWidget mainWindow;
        TPlot plot(b.chart, b.settings.Ini(), &mainWindow);
        plot.show();  // runs the set-up: timer 2 runs, timer 1 starts at its first tick
        if (!QTest::qWaitForWindowExposed(&plot)) {
            state.SkipWithError("the chart window was never shown");
            return;
        }
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> noise(-3.0, 3.0);
        QTimer reading;
        QObject::connect(&reading, &QTimer::timeout, [&] { b.sample = -60.0 + noise(rng); });
        reading.start(36);
        QEventLoop loop;
        QTimer::singleShot(1200, &loop, &QEventLoop::quit);
        loop.exec();
        const int redrawsBefore = plot.RedrawCount();
        const int repaintsBefore = plot.RepaintCount();
        const qint64 pointsBefore = b.chart.Channel.Count();
        QElapsedTimer clock;
        clock.start();
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.counters["redraws_per_s"] = (plot.RedrawCount() - redrawsBefore) / seconds;
        state.counters["repaints_per_s"] = (plot.RepaintCount() - repaintsBefore) / seconds;
        state.counters["points_per_s"] = (b.chart.Channel.Count() - pointsBefore) / seconds;
        if (b.chart.Channel.Count() == pointsBefore) state.SkipWithError("no points were added");
    }
}
BENCHMARK(BM_RedrawPacing)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
