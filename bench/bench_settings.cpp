// Reading a settings file at start-up: a real one, one of many sections, and a huge corrupt one.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/IniFile.h"
#include "base/Settings.h"

namespace {
enum Kind { Real, ManySections, Huge };

QByteArray Content(Kind kind) {
    QByteArray bytes;
    switch (kind) {
        case Real:
            bytes =
                "[Config]\r\nHoldTime=3\r\nAutoRun=1\r\nLastSource=TX\r\nLastName=FWDPWR\r\n"
                "LastNumber=1\r\nResponse=0\r\nFontSize=20\r\nChartOpen=1\r\n\r\n"
                "[Main]\r\nLeft=20\r\nTop=20\r\nWidth=420\r\nHeight=420\r\nMaximized=0\r\n";
            break;
        case ManySections:  // 80,000 sections, 1.2 MB
            for (int i = 0; i < 80000; ++i)
                bytes += "[S" + QByteArray::number(i) + "]\r\nK=1\r\n";
            break;
        case Huge:  // 50 MB of section lines
            bytes.reserve(50 * 1024 * 1024);
            for (int i = 0; bytes.size() < 50 * 1024 * 1024; ++i)
                bytes += "[Section" + QByteArray::number(i) + "]\r\n";
            break;
    }
    // Far behind the start: a file this size is not read that far.
    return kind == Real ? bytes : bytes + "[Config]\r\nFontSize=30\r\n";
}

// Loads every setting from a fresh store, as start-up does.
void BM_LoadSettings(benchmark::State &state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dorvmeter.ini"));
    const QByteArray bytes = Content(Kind(state.range(0)));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the file");
            return;
        }
    }
    bool read = true;
    for (auto _ : state) {
        Settings settings;
        settings.Load(path);
        // The real file's values are read; the others end long before their FontSize.
        read = read &&
               (state.range(0) == Real ? settings->LastName == "FWDPWR" : settings->FontSize == 20);
        benchmark::DoNotOptimize(settings->HoldTime);
    }
    if (!read) state.SkipWithError("the file was not read as expected");
    state.counters["file_MB"] = double(bytes.size()) / (1024 * 1024);
}
BENCHMARK(BM_LoadSettings)
    ->ArgName("file")
    ->Arg(Real)
    ->Arg(ManySections)
    ->Arg(Huge)
    ->Unit(benchmark::kMillisecond);
}  // namespace
