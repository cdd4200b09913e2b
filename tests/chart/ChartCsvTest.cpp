// Chart points saved as CSV: the header, the UTC times, the file read back against the ring, and
// a save that is cancelled, fails or meets a ring that changes under it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <random>
#include <vector>

#include "chart/ChartChannel.h"
#include "chart/ChartCsv.h"
#include "chart/ChartCsvExport.h"
#include "chart/DayTime.h"
#include "support/TestSupport.h"

namespace {

constexpr double Step = 25.0 / MsPerDay;

struct Point {
    double x;
    float y;
};

// A sampled-looking reading with the sample clock's steps back and forth, odd values among it.
void Fill(ChartChannel &ch, qint64 n, double x0, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-5.0, 5.0);
    double x = x0;
    for (qint64 i = 0; i < n; ++i) {
        x += Step;
        if (i % 40 == 39) x += Step * (double(int(rng() % 5)) - 2.5);
        double y = -60.0 + noise(rng);
        if (i % 997 == 0) y = (i % 2 ? 1e30 : -1e-30);  // clamped to float range / tiny
        if (i % 1009 == 0) y = 0.1;
        ch.Add(x, y);
    }
}

std::vector<Point> Held(const ChartChannel &ch, double xLo = -HUGE_VAL, double xHi = HUGE_VAL) {
    std::vector<Point> out;
    for (qint64 i = 0; i < ch.Count(); ++i)
        if (ch.X(i) >= xLo && ch.X(i) <= xHi) out.push_back({ch.X(i), ch.Y(i)});
    return out;
}

// The lines of a CSV file after its header, read back into points.
struct ReadBack {
    QByteArray header;
    std::vector<Point> points;
    bool ok = true;
};
ReadBack Read(const QString &path) {
    ReadBack r;
    const QList<QByteArray> lines = ReadFileBytes(path).split('\n');
    if (lines.isEmpty()) return {{}, {}, false};
    r.header = lines.front();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.isEmpty() && i == lines.size() - 1) break;
        if (!line.endsWith('\r')) r.ok = false;
        line.chop(1);
        const qsizetype comma = line.indexOf(',');
        const QDateTime t =
            QDateTime::fromString(QString::fromLatin1(line.left(comma)), Qt::ISODateWithMs);
        if (comma < 0 || !t.isValid() || t.timeSpec() != Qt::UTC) r.ok = false;
        // An empty value is a gap: no reading at that time.
        bool numberOk = false;
        const QByteArray value = line.mid(comma + 1);
        const float y = value.isEmpty() ? NAN : value.toFloat(&numberOk);
        if (!numberOk && !value.isEmpty()) r.ok = false;
        r.points.push_back({DayNumber(t.toLocalTime()), y});
    }
    return r;
}

void ExpectSame(const std::vector<Point> &expected, const ReadBack &got, const char *what) {
    ASSERT_TRUE(got.ok) << what;
    ASSERT_EQ(got.points.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Times to the millisecond (and a hair for the day numbers' rounding), readings exactly.
        ASSERT_NEAR(got.points[i].x, expected[i].x, 0.501 / MsPerDay) << what << ", line " << i;
        if (ChartChannel::IsGap(expected[i].y))
            ASSERT_TRUE(ChartChannel::IsGap(got.points[i].y)) << what << ", line " << i;
        else
            ASSERT_EQ(got.points[i].y, expected[i].y) << what << ", line " << i;
    }
}

// Runs an export to its end, calling between its slices.
ChartCsvExport::Outcome RunExport(ChartCsvExport &exporter,
                                  const std::function<void(int)> &between = {}) {
    ChartCsvExport::Outcome outcome = ChartCsvExport::Outcome::Failed;
    bool finished = false;
    QObject scope;  // the connection ends with this call
    QObject::connect(&exporter, &ChartCsvExport::Finished, &scope,
                     [&](ChartCsvExport::Outcome o, const QString &) {
                         outcome = o;
                         finished = true;
                     });
    for (int slice = 0; !finished && slice < 100000; ++slice) {
        if (between) between(slice);
        exporter.Step();
    }
    return outcome;
}

}  // namespace

TEST(ChartCsv, HeaderNamesTheMeterAndItsUnit) {
    const struct {
        const char *meter, *units, *expected;
    } cases[] = {
        {"Forward Power", "dBm", "Time (UTC),Forward Power (dBm)\r\n"},
        {"SWR", "", "Time (UTC),SWR\r\n"},
        {"", "", "Time (UTC),Value\r\n"},
        {"Level, main", "dB", "Time (UTC),\"Level, main (dB)\"\r\n"},
        {"The \"big\" one", "W", "Time (UTC),\"The \"\"big\"\" one (W)\"\r\n"},
        {"=HYPERLINK(1)", "V", "Time (UTC),'=HYPERLINK(1) (V)\r\n"},
        {"-12V\r\nrail", "V", "Time (UTC),'-12V  rail (V)\r\n"},
        {"Temp\xc3\xa9rature",
         "\xc2\xb0"
         "C",
         "Time (UTC),Temp\xc3\xa9rature (\xc2\xb0"
         "C)\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CsvHeader(QString::fromUtf8(c.meter), QString::fromUtf8(c.units)),
                  QByteArray(c.expected))
            << c.meter;
}

TEST(ChartCsv, IsoTimesInUtc) {
    const struct {
        qint64 ms;
        const char *text;
    } cases[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
        {1709210096789, "2024-02-29T12:34:56.789Z"},
        {253402300799999, "9999-12-31T23:59:59.999Z"},
        {-62135596800000, "0001-01-01T00:00:00.000Z"},
    };
    for (const auto &c : cases) {
        QByteArray out = "x";
        ASSERT_TRUE(AppendIsoUtc(out, c.ms)) << c.text;
        EXPECT_EQ(out, QByteArray("x") + c.text);
    }
    QByteArray out;
    EXPECT_FALSE(AppendIsoUtc(out, 253402300800000));  // year 10000
    EXPECT_FALSE(AppendIsoUtc(out, -62135596800001));  // year 0
    EXPECT_TRUE(out.isEmpty());
}

// A zone at +1 h that springs forward to +2 h and falls back again: every local time maps to the
// instant it names; a skipped one takes the offset before the change, a repeated one its first.
TEST(ChartCsv, LocalDayNumbersToUtcAcrossClockChanges) {
    constexpr qint64 H = 3600000, M = 60000;
    const qint64 spring = 1711846800000;  // 2024-03-31 01:00 UTC
    const qint64 autumn = 1729990800000;  // 2024-10-27 01:00 UTC
    auto zone = [&](qint64 utc) { return utc >= spring && utc < autumn ? 7200 : 3600; };
    // A local day number from local ms since 1970.
    auto day = [](qint64 localMs) { return 25569.0 + double(localMs) / MsPerDay; };
    const struct {
        const char *name;
        qint64 localMs, utcMs;
    } cases[] = {
        {"winter", spring - 5 * H + 1 * H, spring - 5 * H},
        {"just before the change", spring - M + 1 * H, spring - M},
        {"skipped hour", spring + 1 * H + 30 * M, spring + 30 * M},
        {"summer", spring + 5 * H + 2 * H, spring + 5 * H},
        {"before falling back", autumn - 30 * M + 2 * H, autumn - 30 * M},
        {"repeated hour", autumn + 30 * M + 1 * H, autumn - 30 * M},
        {"after the repeated hour", autumn + 2 * H + 1 * H, autumn + 2 * H},
    };
    for (const auto &c : cases) {
        UtcClock clock(zone);
        EXPECT_EQ(clock.UtcMs(day(c.localMs)), c.utcMs) << c.name;
    }
    // One clock across the change, minute by minute: the offset it keeps follows.
    UtcClock clock(zone);
    for (qint64 t = spring - 10 * M; t < spring + 10 * M; t += 17000) {
        if (t == spring) continue;
        EXPECT_EQ(clock.UtcMs(day(t + zone(t) * 1000LL)), t);
    }
    // The system's zone, as QDateTime sees it.
    UtcClock system;
    for (const qint64 t : {qint64(1700000000123), qint64(1720000000456), qint64(946684800000)}) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(t).toLocalTime();
        EXPECT_EQ(system.UtcMs(DayNumber(local)), t);
    }
}

// The whole ring, and the points in a view, written and read back.
TEST(ChartCsv, ReadBackEqualsTheRing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ChartChannel ch(30000);
    Fill(ch, 123457, 45000.5, 1);  // wrapped, the head inside a chunk
    // A while without readings: rows kept, their values empty.
    for (int i = 0; i < 50; ++i)
        ch.Add(ch.LastX() + 1.0 / 86400, std::nan(""));
    Fill(ch, 100, ch.LastX(), 2);
    const double first = ch.FirstX(), last = ch.LastX();
    const struct {
        const char *name;
        double xLo, xHi;
    } cases[] = {
        {"whole buffer", -HUGE_VAL, HUGE_VAL},
        {"points in view", first + (last - first) * 0.3, first + (last - first) * 0.31},
        {"a view before every point", first - 1.0, first - 0.5},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("%1.csv").arg(c.name));
        ChartCsvExport exporter(ch);
        exporter.SliceMs = 0;  // one batch a slice
        const SeqRange range = std::isinf(c.xLo) ? SeqRange{ch.HeadSeq(), ch.TailSeq()}
                                                 : VisibleSeqRange(ch, c.xLo, c.xHi);
        ASSERT_TRUE(exporter.Start(path, range, c.xLo, c.xHi, "Forward Power", "dBm"));
        EXPECT_EQ(RunExport(exporter), ChartCsvExport::Outcome::Saved) << c.name;
        const ReadBack got = Read(path);
        EXPECT_EQ(got.header, "Time (UTC),Forward Power (dBm)\r");
        ExpectSame(Held(ch, c.xLo, c.xHi), got, c.name);
    }
}

// Sampling goes on while the file is written: the oldest points leave the ring; the file holds
// the points as they were when the save started, and fails rather than read points let go.
TEST(ChartCsv, RingChangesDuringASave) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using Outcome = ChartCsvExport::Outcome;
    const struct {
        const char *name;
        std::function<void(ChartChannel &, int)> between;
        Outcome outcome;
    } cases[] = {
        {"sampling on", [](ChartChannel &ch, int) { Fill(ch, 40, ch.LastX(), 2); }, Outcome::Saved},
        {"cleared",
         [](ChartChannel &ch, int s) {
             if (s == 2) ch.Clear();
         },
         Outcome::Failed},
        {"made smaller",
         [](ChartChannel &ch, int s) {
             if (s == 2) ch.SetCapacity(1000);
         },
         Outcome::Failed},
        {"outrun by the head",
         [](ChartChannel &ch, int s) {
             if (s == 1) Fill(ch, 90000, ch.LastX(), 3);
         },
         Outcome::Failed},
    };
    for (const auto &c : cases) {
        ChartChannel ch(100000);
        Fill(ch, 150000, 45000.5, 4);
        const std::vector<Point> atStart = Held(ch);
        const QString path = dir.filePath(QStringLiteral("ring.csv"));
        QFile::remove(path);
        ChartCsvExport exporter(ch);
        exporter.SliceMs = 0;
        QString error;
        QObject::connect(&exporter, &ChartCsvExport::Finished,
                         [&](Outcome, const QString &e) { error = e; });
        ASSERT_TRUE(exporter.Start(path, {ch.HeadSeq(), ch.TailSeq()}, -HUGE_VAL, HUGE_VAL,
                                   "Forward Power", "dBm"));
        const Outcome outcome = RunExport(exporter, [&](int s) { c.between(ch, s); });
        EXPECT_EQ(outcome, c.outcome) << c.name;
        if (outcome == Outcome::Saved) {
            ExpectSame(atStart, Read(path), c.name);
        } else {
            EXPECT_FALSE(error.isEmpty()) << c.name;
            EXPECT_FALSE(QFile::exists(path)) << c.name;
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), outcome == Outcome::Saved)
            << c.name << ": nothing half-written beside it";
    }
}

// Cancelled or failed, the file that was there stays as it was, and nothing is left beside it.
TEST(ChartCsv, CancelAndFailureLeaveNoHalfWrittenFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ChartChannel ch(400000);
    Fill(ch, 400000, 45000.5, 5);
    const QString path = dir.filePath(QStringLiteral("kept.csv"));
    {
        QFile before(path);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("what was there\n");
    }
    auto unchanged = [&] {
        return ReadFileBytes(path) == "what was there\n" &&
               QDir(dir.path()).entryList(QDir::Files).size() == 1;
    };

    // Cancelled after a slice.
    ChartCsvExport exporter(ch);
    exporter.SliceMs = 0;
    ASSERT_TRUE(exporter.Start(path, {ch.HeadSeq(), ch.TailSeq()}, -HUGE_VAL, HUGE_VAL, "M", ""));
    ASSERT_TRUE(exporter.Running());
    EXPECT_GT(exporter.PointsDone(), 0);
    EXPECT_LT(exporter.PointsDone(), exporter.PointsTotal());
    exporter.Cancel();
    EXPECT_FALSE(exporter.Running());
    EXPECT_TRUE(unchanged());

    // A folder that does not exist: refused at once, with the reason.
    EXPECT_FALSE(exporter.Start(dir.filePath(QStringLiteral("no/such/x.csv")),
                                {ch.HeadSeq(), ch.TailSeq()}, -HUGE_VAL, HUGE_VAL, "M", ""));
    EXPECT_FALSE(exporter.Error().isEmpty());

    // The file system refuses the writing half way (a size limit of 256 kB).
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ASSERT_TRUE(exporter.Start(path, {ch.HeadSeq(), ch.TailSeq()}, -HUGE_VAL, HUGE_VAL, "M", ""));
    const ChartCsvExport::Outcome outcome = RunExport(exporter);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(outcome, ChartCsvExport::Outcome::Failed);
    EXPECT_FALSE(exporter.Error().isEmpty());
    EXPECT_TRUE(unchanged());
}
