// What sleeping and being woken costs the process on this machine, with no work between: the
// floor under every datagram, timer and repaint that wakes the program. Each iteration sleeps
// about 10 ms; the CPU column is the cost of one wake-up (Google Benchmark's CPU time is the
// process's). Compare with `bench/cpu-usage`: a program woken N times a second spends at least
// N times this.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {
constexpr int SleepMs = 10;

// A bare system call that sleeps until its time-out.
void BM_WakeBare(benchmark::State &state) {
    int woken = 0;
    for (auto _ : state)
        if (::poll(nullptr, 0, SleepMs) == 0) ++woken;
    if (woken != int(state.iterations())) state.SkipWithError("a sleep ended early");
}
BENCHMARK(BM_WakeBare)->Iterations(200)->Unit(benchmark::kMicrosecond);

// Qt's event loop woken by a timer, as the program's timers wake it.
void BM_WakeEventLoop(benchmark::State &state) {
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    int fired = 0;
    QObject::connect(&timer, &QTimer::timeout, [&fired] { ++fired; });
    timer.start(SleepMs);
    for (auto _ : state) {
        const int before = fired;
        while (fired == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    timer.stop();
    if (fired < int(state.iterations())) state.SkipWithError("the timer did not fire each time");
}
BENCHMARK(BM_WakeEventLoop)->Iterations(200)->Unit(benchmark::kMicrosecond);
}  // namespace
