// The cost of a meter datagram with meter windows open: it grows with the windows that show a
// meter the datagram carries, not with the number of windows.
#include <benchmark/benchmark.h>

#include <QLabel>
#include <QtTest/QTest>
#include <cmath>
#include <memory>
#include <vector>

#include "base/Settings.h"
#include "radio/RadioSession.h"
#include "ui/common/FramePacer.h"
#include "ui/meter/LevelMeter.h"
#include "ui/meter/MeterPanel.h"
#include "ui/meter/MeterWindow.h"

namespace {
QByteArray Datagram(int raw) {
    // Meters 1 to 14, as a real datagram carries them.
    QByteArray d(28, '\0');
    d[14] = char(0x80);
    d[15] = char(0x02);
    for (int meter = 1; meter <= 14; ++meter) {
        const int value = raw + meter;
        d.append(char(meter >> 8)).append(char(meter & 0xFF));
        d.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
    }
    return d;
}

// Arguments: windows open; of them, how many show a meter the datagram carries.
void BM_DatagramWithMeterWindows(benchmark::State &state) {
    const int windows = int(state.range(0));
    const int shown = int(state.range(1));
    RadioSession session;
    Settings settings;
    session.Channel.ApiVersionNumber = 1.4;
    for (int n = 1; n <= 80; ++n) {
        const QByteArray i = QByteArray::number(n);
        session.HandleMeterStatus("S1|meter " + i + ".src=TX-#" + i + ".num=1#" + i + ".nam=M" + i +
                                  "#" + i + ".unit=dBm#" + i + ".low=-150#" + i + ".hi=20#\n");
    }
    MeterStreamReceiver &receiver = session.Stream;
    receiver.RadioAddress = "127.0.0.1";
    std::vector<std::unique_ptr<TMeterWindow>> open;
    for (int w = 0; w < windows; ++w) {
        auto window = std::make_unique<TMeterWindow>(session, settings, nullptr);
        // The first ones show meters the datagram carries; the others meters it does not.
        const int meter = w < shown ? 1 + w % 14 : 30 + w;
        MeterView &view = window->View;
        view.RefreshMeterLists();
        view.ChooseSource(view.Selection.Sources.indexOf("TX"));
        view.ChooseName(view.Selection.Names.indexOf("M" + QByteArray::number(meter)));
        if (window->CurrentMeter() != meter) {
            state.SkipWithError("a window did not take its meter");
            return;
        }
        open.push_back(std::move(window));
    }
    int raw = 0;
    for (auto _ : state) {
        const QByteArray d = Datagram(raw++ % 1000);
        receiver.OnUdpDataIn(d, "127.0.0.1");
    }
    // The shown windows' readouts followed the datagrams.
    if (shown > 0 && open.front()->Panel->LevelLbl->text() == MeterView::NoNumber)
        state.SkipWithError("the readout did not follow");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DatagramWithMeterWindows)
    ->ArgNames({"windows", "showing"})
    ->Args({1, 1})
    ->Args({32, 1})
    ->Args({8, 8})
    ->Args({32, 8});

// One frame of a shown meter window on a meter that never rests: a datagram whose reading
// differs from the last one, the needle and the digits painted and sent to the screen. The
// frame pacer's clock moves a frame between datagrams, so that each one is painted at once, as
// the radio's 28 a second are. Run under a display (QT_QPA_PLATFORM=xcb under Xvfb) for the
// cost of sending the pixels to the X server as well; the event loop's wake-up is not in it.
// Argument cold: 1 flushes the caches between frames (by reading and writing a buffer larger
// than them, outside the timing), as the 35 ms between a radio's datagrams do: the other
// programs run in between, and the frame's code and data are fetched from memory again.
void BM_ShownWindowFrame(benchmark::State &state) {
    const bool cold = state.range(0) != 0;
    std::vector<char> evict(cold ? 64 << 20 : 0);
    RadioSession session;
    Settings settings;
    session.Channel.ApiVersionNumber = 1.4;
    session.HandleMeterStatus(
        "S1|meter 1.src=TX-#1.num=1#1.nam=FWDPWR#1.unit=dBm#1.low=-150#"
        "1.hi=20#\n");
    MeterStreamReceiver &receiver = session.Stream;
    receiver.RadioAddress = "127.0.0.1";
    TMeterWindow window(session, settings, nullptr);
    MeterView &view = window.View;
    view.RefreshMeterLists();
    view.ChooseSource(view.Selection.Sources.indexOf("TX"));
    view.ChooseName(view.Selection.Names.indexOf("FWDPWR"));
    window.resize(326, 300);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    FramePacer *pacer = window.Panel->findChild<FramePacer *>();
    qint64 now = 0;
    pacer->ClockMs = [&now] { return now; };
    QCoreApplication::processEvents();
    const int paintsBefore = pacer->Paints();
    // A signal that fades in and out with noise on top; the readout's tenth of a dB changes with
    // every reading.
    quint32 seed = 12345;
    int last = 0;
    int frame = 0;
    char sum = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (size_t i = 0; i < evict.size(); i += 64)
                sum = char(sum + ++evict[i]);
            state.ResumeTiming();
        }
        now += FramePacer::FrameIntervalMs;
        seed = seed * 1664525u + 1013904223u;
        const double dbm = -70 + 30 * std::sin(frame++ / 40.0) + double(seed >> 24) / 25.5 - 5;
        int raw = int(std::lround(dbm * 128));
        if (std::abs(raw - last) < 26) raw = last + (raw < last ? -26 : 26);
        last = raw;
        // Meter 1 (the one on show) carries raw; the others are not in the catalogue.
        receiver.OnUdpDataIn(Datagram(raw - 1), "127.0.0.1");
    }
    // Every datagram was painted at once, and the needle followed the last one.
    if (pacer->Paints() - paintsBefore != int(state.iterations()))
        state.SkipWithError("not every reading was painted");
    if (std::abs(window.Panel->LevelMeterGauge->Value() - last / 128.0) > 1e-9)
        state.SkipWithError("the needle did not follow");
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShownWindowFrame)->ArgName("cold")->Arg(0)->Arg(1);
}  // namespace
