// The cost of a meter datagram with meter windows open: it grows with the windows that show a
// meter the datagram carries, not with the number of windows.
#include <benchmark/benchmark.h>

#include <QLabel>
#include <memory>
#include <vector>

#include "base/Settings.h"
#include "radio/RadioSession.h"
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
}  // namespace
