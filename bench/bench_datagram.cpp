// The meter datagram path: classify, check the sender, store the pairs. Also the same path
// through a real socket on loopback.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QUdpSocket>

#include "radio/MeterStreamReceiver.h"
#include "radio/MeterUdpPort.h"

namespace {
QByteArray MeterDatagram(int pairs) {
    QByteArray d(28, '\0');
    d[14] = char(0x80);
    d[15] = char(0x02);
    for (int k = 0; k < pairs; ++k) {
        const int number = 1 + k;
        const int raw = -32000 + 37 * k;
        d.append(char(number >> 8)).append(char(number & 0xFF));
        d.append(char((raw >> 8) & 0xFF)).append(char(raw & 0xFF));
    }
    return d;
}

void BM_DatagramLogic(benchmark::State &state) {
    MeterTable table;
    MeterStreamReceiver receiver(table);
    receiver.RadioAddress = "192.0.2.27";
    int updates = 0;
    receiver.ReadingUpdate = [&updates] { ++updates; };
    const QByteArray d = MeterDatagram(static_cast<int>(state.range(0)));
    const QByteArray sender = "192.0.2.27";
    for (auto _ : state) {
        benchmark::DoNotOptimize(receiver.OnUdpDataIn(d.constData(), d.size(), sender));
    }
    benchmark::DoNotOptimize(updates);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DatagramLogic)->Arg(1)->Arg(8)->Arg(64);

// Datagrams a second that the program takes through its own socket: a sender on loopback
// writes bursts, the event loop drains them into the receiver.
void BM_DatagramSocket(benchmark::State &state) {
    MeterTable table;
    MeterStreamReceiver receiver(table);
    receiver.RadioAddress = "127.0.0.1";
    MeterUdpPort port(receiver);
    quint16 p = 45000;
    while (!port.Activate(p))
        ++p;
    port.SetDelivery(true);
    QUdpSocket sender;
    sender.bind(QHostAddress::LocalHost, 0);
    const QByteArray d = MeterDatagram(8);
    constexpr int Burst = 200;  // well inside the socket buffer, so nothing is lost
    qint64 total = 0;
    for (auto _ : state) {
        const qint32 target = receiver.SampleCount + Burst;
        for (int i = 0; i < Burst; ++i)
            sender.writeDatagram(d, QHostAddress::LocalHost, p);
        while (receiver.SampleCount < target)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        total += Burst;
    }
    state.SetItemsProcessed(total);
}
BENCHMARK(BM_DatagramSocket)->UseRealTime();
}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
