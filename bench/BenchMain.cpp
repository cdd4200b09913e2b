// The main of every benchmark program: the Qt application object that the code measured needs
// (a QApplication, offscreen unless a platform is set, for the chart's drawing; otherwise a
// QCoreApplication), then Google Benchmark.
#include <benchmark/benchmark.h>

#ifdef DORV_BENCH_WIDGETS
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QCoreApplication>
using BenchApplication = QCoreApplication;
#endif

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
