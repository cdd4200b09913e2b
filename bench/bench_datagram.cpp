// The meter datagram path: classify, check the sender, store the pairs. Also the same path
// through a real socket on loopback.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QHostAddress>
#include <QUdpSocket>

#include "BenchSupport.h"
#include "radio/MeterStreamReceiver.h"
#include "radio/MeterUdpPort.h"

namespace {
QByteArray MeterDatagram(int pairs) {
    return BenchMeterDatagram(pairs, 1, 1, -32000);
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

// Datagrams a second that the program takes through its own socket: a burst is queued on the
// socket first (with the timer paused), then the event loop drains it into the receiver. A
// sender in the same loop would measure the sender instead. Argument: 1 batched receive, 0 the
// portable one.
void BM_DatagramSocket(benchmark::State &state) {
    MeterTable table;
    MeterStreamReceiver receiver(table);
    receiver.RadioAddress = "127.0.0.1";
    MeterUdpPort port(receiver);
    port.SetReceiveMode(state.range(0) ? MeterUdpPort::ReceiveMode::Batched
                                       : MeterUdpPort::ReceiveMode::Portable);
    quint16 p = 45000;
    while (!port.Activate(p))
        ++p;
    port.SetDelivery(true);
    // Room for the whole burst; needs root, otherwise the system's limit sets the burst size.
    const int fd = int(port.SocketDescriptor());
    int want = 64 * 1024 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &want, sizeof want);
    int have = 0;
    socklen_t len = sizeof have;
    ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &have, &len);
    const int burst = qBound(100, have / 2048, 20000);

    const int out = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(p);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const QByteArray d = MeterDatagram(8);
    qint64 total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < burst; ++i)
            ::sendto(out, d.constData(), size_t(d.size()), 0, reinterpret_cast<sockaddr *>(&to),
                     sizeof to);
        const qint32 target = receiver.SampleCount + burst;
        state.ResumeTiming();
        while (receiver.SampleCount < target)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        total += burst;
    }
    ::close(out);
    state.counters["burst"] = burst;
    state.SetItemsProcessed(total);
}
BENCHMARK(BM_DatagramSocket)->ArgName("batched")->Arg(1)->Arg(0)->UseRealTime();
}  // namespace
