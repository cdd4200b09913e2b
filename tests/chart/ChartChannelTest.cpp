/*
 * Tests ChartChannel, a fixed-capacity ring of points held in chunks, against a deque model.
 * Adding past capacity drops the oldest points, and a capacity change keeps the newest. After
 * every step, Count, FirstX, LastX, MeanY and each X and Y must agree with the model. Other tests
 * check that memory is taken and given back by whole chunks, that NaN readings become gaps kept
 * out of the mean and summaries, that block, group and chunk summaries match their points, and
 * that a memory limit caps the capacity.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <deque>
#include <random>

#include "chart/ChartChannel.h"
#include "chart/StripChart.h"

namespace {

// y is a float so the model rounds values the same way the channel's Y does.
struct Pt {
    double x;
    float y;
};

// The plain model the ring must agree with: a deque that drops from the front.
class Reference {
public:
    explicit Reference(qint64 capacity) : capacity_(capacity) {}
    // A capacity of zero or less holds nothing, and a full deque drops its front before the push,
    // as the ring does.
    void Add(double x, double y) {
        if (capacity_ <= 0) return;
        if (qint64(points_.size()) >= capacity_) points_.pop_front();
        points_.push_back({x, float(y)});
    }
    void SetCapacity(qint64 c) {
        capacity_ = c;
        while (qint64(points_.size()) > c)
            points_.pop_front();
    }
    void Clear() { points_.clear(); }
    double Mean() const {
        if (points_.empty()) return 0.0;
        // The model sums in long double so its mean is a tight reference.
        long double s = 0;
        for (const Pt &p : points_)
            s += p.y;
        return double(s / points_.size());
    }
    const std::deque<Pt> &Points() const { return points_; }

private:
    qint64 capacity_;
    std::deque<Pt> points_;
};

// An empty channel must report both ends as -1 and a mean of 0. Otherwise both ends, the mean
// within a relative 1e-9, and every point by index from the oldest must match.
void ExpectSame(const ChartChannel &ch, const Reference &ref) {
    const auto &pts = ref.Points();
    ASSERT_EQ(ch.Count(), qint64(pts.size()));
    if (pts.empty()) {
        EXPECT_EQ(ch.FirstX(), -1.0);
        EXPECT_EQ(ch.LastX(), -1.0);
        EXPECT_EQ(ch.MeanY(), 0.0);
        return;
    }
    EXPECT_EQ(ch.FirstX(), pts.front().x);
    EXPECT_EQ(ch.LastX(), pts.back().x);
    EXPECT_NEAR(ch.MeanY(), ref.Mean(), 1e-9 * (1 + std::fabs(ref.Mean())));
    for (size_t i = 0; i < pts.size(); ++i) {
        ASSERT_EQ(ch.X(qint64(i)), pts[i].x) << i;
        ASSERT_EQ(ch.Y(qint64(i)), pts[i].y) << i;
    }
}

}  // namespace

// One MB counts as 1000000 bytes and the quotient rounds to nearest: 1000000 / 24 = 41666.67 gives
// 41667, and 1024 MB gives 42666667.
TEST(ChartPointsForMB, BudgetOf24BytesAPoint) {
    const struct {
        qint32 mb;
        qint32 points;
    } cases[] = {{1, 41667},   {2, 83333},       {3, 125000}, {10, 416667},
                 {11, 458333}, {1024, 42666667}, {0, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(StripChart::ChartPointsForMB(c.mb), c.points) << c.mb;
    // Far beyond any budget the result saturates instead of wrapping.
    EXPECT_EQ(StripChart::ChartPointsForMB(1 << 30), std::numeric_limits<qint32>::max());
}

TEST(ChartChannel, EmptyReadsAsMinusOneAndZeroMean) {
    ChartChannel ch(100);
    EXPECT_TRUE(ch.IsEmpty());
    EXPECT_EQ(ch.FirstX(), -1.0);
    EXPECT_EQ(ch.LastX(), -1.0);
    EXPECT_EQ(ch.MeanY(), 0.0);
    EXPECT_EQ(ch.LowerBound(5.0), 0);
    // Chunks are taken only when points arrive.
    EXPECT_EQ(ch.MemoryBytes(), 0);  // nothing taken before the first point
}

// Eight adds into five slots keep x 3..7, whose y values 30..70 average 50.
TEST(ChartChannel, OverflowDropsTheOldest) {
    ChartChannel ch(5);
    for (int i = 0; i < 8; ++i)
        ch.Add(i, 10.0 * i);
    EXPECT_EQ(ch.Count(), 5);
    EXPECT_EQ(ch.FirstX(), 3.0);
    EXPECT_EQ(ch.LastX(), 7.0);
    EXPECT_DOUBLE_EQ(ch.MeanY(), 50.0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ch.X(i), 3.0 + i);
}

// Points are not sorted by x; a step back is stored where it arrived.
TEST(ChartChannel, OutOfOrderPointsAreKeptInTheOrderAdded) {
    ChartChannel ch(10);
    const double xs[] = {1.0, 2.0, 3.0, 2.5, 4.0};
    for (double x : xs)
        ASSERT_TRUE(ch.Add(x, x));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ch.X(i), xs[i]);
    EXPECT_EQ(ch.FirstX(), 1.0);
    EXPECT_EQ(ch.LastX(), 4.0);  // the newest, not the largest
}

// LowerBound gives the index of the first point whose x is not below the target: 0 before them all
// and Count after them all. 100.25 lies between 100 and 100.5, so it gives 1.
TEST(ChartChannel, BisectionFindsTheVisibleRange) {
    ChartChannel ch(20000);
    for (int i = 0; i < 20000; ++i)
        ch.Add(100.0 + i * 0.5, 0.0);
    EXPECT_EQ(ch.LowerBound(0.0), 0);
    EXPECT_EQ(ch.LowerBound(100.0), 0);
    EXPECT_EQ(ch.LowerBound(100.25), 1);
    EXPECT_EQ(ch.LowerBound(100.0 + 9999 * 0.5), 9999);
    EXPECT_EQ(ch.LowerBound(1e9), 20000);
}

// A NaN x is refused. An infinite y, or one beyond float range, is clamped to plus or minus
// FLT_MAX, and the two clamped values cancel in the mean.
TEST(ChartChannel, BadValuesHaveADefinedOutcome) {
    ChartChannel ch(10);
    EXPECT_FALSE(ch.Add(std::nan(""), 1.0));
    EXPECT_EQ(ch.Count(), 0);
    EXPECT_TRUE(ch.Add(1.0, INFINITY));
    EXPECT_TRUE(ch.Add(2.0, -1e300));
    EXPECT_EQ(ch.Y(0), FLT_MAX);
    EXPECT_EQ(ch.Y(1), -FLT_MAX);
    EXPECT_TRUE(std::isfinite(ch.MeanY()));
    // No reading: a gap, kept as such and out of the mean.
    EXPECT_TRUE(ch.Add(3.0, std::nan("")));
    EXPECT_TRUE(ChartChannel::IsGap(ch.Y(2)));
    EXPECT_EQ(ch.Gaps(), 1);
    EXPECT_EQ(ch.MeanY(), 0.0);
    // A capacity of zero refuses every point.
    ChartChannel none(0);
    EXPECT_FALSE(none.Add(1.0, 1.0));
    EXPECT_EQ(none.Count(), 0);
}

// Random adds, capacity changes and clears across many chunks, checked against the plain model.
TEST(ChartChannel, AgreesWithAPlainRingUnderRandomUse) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> value(-150.0, 50.0);
    qint64 capacity = 10000;
    ChartChannel ch(capacity);
    Reference ref(capacity);
    double x = 45000.0;
    const qint64 capacities[] = {10000, 1, 4096, 4097, 9000, 30000, 257, 12288};
    for (int round = 0; round < 40; ++round) {
        const int adds = int(rng() % 20000);
        for (int i = 0; i < adds; ++i) {
            // About one step in fifty goes back 0.3, so x is mostly but not always rising.
            x += (rng() % 50 == 0) ? -0.3 : 0.1;  // now and then a step back
            // Values are rounded to one decimal before both sides see them.
            const double y = std::round(value(rng) * 10) / 10;
            ch.Add(x, y);
            ref.Add(x, y);
        }
        ExpectSame(ch, ref);
        // op 0 clears, 1 to 3 pick a new capacity, and 4 and 5 change nothing before the next
        // batch.
        const int op = int(rng() % 6);
        if (op == 0) {
            ch.Clear();
            ref.Clear();
        } else if (op < 4) {
            capacity = capacities[rng() % std::size(capacities)];
            ch.SetCapacity(capacity);
            ref.SetCapacity(capacity);
        }
        ExpectSame(ch, ref);
        // Memory follows the points held, never the budget, with at most two chunks spare.
        const qint64 chunks = ch.MemoryBytes() / ChartChannel::ChunkBytes();
        EXPECT_LE(chunks, ch.Count() / ChartChannel::ChunkPoints + 3);
    }
}

// The head reaching a chunk's end exactly, by points added to a full ring or by a shorter ring:
// the chunk it leaves goes at once, and the ring goes on agreeing with the plain model.
// Gaps among readings, through drops, capacity changes and clears: the mean is of the readings
// alone and every summary's extremes and ends are its readings'.
TEST(ChartChannel, GapsStayOutOfTheMeanAndTheSummariesThroughTheRing) {
    std::mt19937 rng(99);
    ChartChannel ch(9000);
    std::deque<float> plain;
    qint64 capacity = 9000;
    double x = 0.0;
    for (int round = 0; round < 60000; ++round) {
        if (round % 15000 == 14999) {
            capacity = 3000 + qint64(rng() % 8000);
            ch.SetCapacity(capacity);
            while (qint64(plain.size()) > capacity)
                plain.pop_front();
        }
        // Stretches of gaps of any length, as a meter falls silent for a while.
        const bool gap = (round / 700) % 3 == 1 && rng() % 4 != 0;
        // Readings run from -100.0 to 100.0 in tenths.
        const float y = gap ? NAN : float(int(rng() % 2001) - 1000) / 10.0f;
        ASSERT_TRUE(ch.Add(x += 1.0, y));
        plain.push_back(y);
        if (qint64(plain.size()) > capacity) plain.pop_front();
    }
    qint64 gaps = 0;
    double sum = 0.0;
    for (const float y : plain) {
        if (ChartChannel::IsGap(y))
            ++gaps;
        else
            sum += y;
    }
    ASSERT_EQ(ch.Count(), qint64(plain.size()));
    EXPECT_EQ(ch.Gaps(), gaps);
    EXPECT_NEAR(ch.MeanY(), sum / double(qint64(plain.size()) - gaps), 1e-6);
    // Masking the low bits starts at the block boundary at or below HeadSeq, which holds only if
    // BlockPoints is a power of two. Blocks that reach before the head are skipped, and only whole
    // blocks up to TailSeq are checked.
    for (qint64 s = ch.HeadSeq() & ~qint64(ChartChannel::BlockPoints - 1);
         s + ChartChannel::BlockPoints <= ch.TailSeq(); s += ChartChannel::BlockPoints) {
        if (s < ch.HeadSeq()) continue;
        const ChartChannel::Summary &b = ch.BlockSummary(s);
        float lo = INFINITY, hi = -INFINITY, first = NAN, last = NAN;
        bool any = false;
        for (qint64 k = s; k < s + ChartChannel::BlockPoints; ++k) {
            const float y = ch.YAt(k);
            any = any || ChartChannel::IsGap(y);
            if (ChartChannel::IsGap(y)) continue;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
            if (ChartChannel::IsGap(first)) first = y;
            last = y;
        }
        // gaps is a flag: true when any point in the block is a gap.
        EXPECT_EQ(b.gaps, any);
        // A block of gaps alone has no readings, so lo stays above hi and its stored extremes are
        // not compared.
        if (ChartChannel::AllGaps(b)) {
            EXPECT_TRUE(lo > hi);
            continue;
        }
        EXPECT_EQ(b.yMin, lo);
        EXPECT_EQ(b.yMax, hi);
        EXPECT_EQ(b.yFirst, first);
        EXPECT_EQ(b.yLast, last);
    }
    ch.Clear();
    // Clear also resets the gap count.
    EXPECT_EQ(ch.Gaps(), 0);
}

// Each case ends with HeadSeq equal to points added minus points kept. For example, capacity 10000
// with 10000 + C adds drops C points, so the head is C.
TEST(ChartChannel, TheHeadLandsExactlyOnAChunkBoundary) {
    constexpr qint64 C = ChartChannel::ChunkPoints;
    const struct {
        const char *name;
        qint64 capacity;
        qint64 adds;
        qint64 shrinkTo;  // -1: the capacity stays
        qint64 head;      // where the head then is
    } cases[] = {
        {"one chunk, wrapped once", C, 2 * C, -1, C},
        {"one point short of the boundary", C, 2 * C - 1, -1, C - 1},
        {"one point past the boundary", C, 2 * C + 1, -1, C + 1},
        {"two chunks, wrapped by one", 2 * C, 3 * C, -1, C},
        {"not a chunk multiple, wrapped onto a boundary", 10000, 10000 + C, -1, C},
        {"not a chunk multiple, wrapped onto the second", 10000, 10000 + 2 * C, -1, 2 * C},
        {"a shorter ring cuts at the first chunk's end", 20000, 20000, 20000 - C, C},
        {"a shorter ring cuts at the third chunk's end", 20000, 20000, 20000 - 3 * C, 3 * C},
    };
    for (const auto &c : cases) {
        ChartChannel ch(c.capacity);
        Reference ref(c.capacity);
        qint64 i = 0;
        auto add = [&](qint64 n) {
            for (const qint64 end = i + n; i < end; ++i) {
                // y varies from point to point within 0.0..99.9, and the same value goes to both
                // sides.
                const double y = double(i * 7919 % 1000) / 10.0;
                ch.Add(double(i), y);
                ref.Add(double(i), y);
            }
        };
        add(c.adds);
        if (c.shrinkTo >= 0) {
            ch.SetCapacity(c.shrinkTo);
            ref.SetCapacity(c.shrinkTo);
        }
        EXPECT_EQ(ch.HeadSeq(), c.head) << c.name;
        ExpectSame(ch, ref);
        EXPECT_LE(ch.MemoryBytes() / ChartChannel::ChunkBytes(), ch.Count() / C + 3) << c.name;
        // On past the boundary, half a chunk and then a whole one.
        add(C / 2);
        ExpectSame(ch, ref);
        add(C);
        ExpectSame(ch, ref);
    }
}

// Shrinking to 5000 keeps x 15000..19999 and frees chunks. Growing to 50000 takes no memory until
// points come, and the next add extends the ring instead of dropping a point.
TEST(ChartChannel, CapacityChangeKeepsTheNewestThatFit) {
    ChartChannel ch(20000);
    for (int i = 0; i < 20000; ++i)
        ch.Add(i, i % 7);
    const qint64 before = ch.MemoryBytes();
    ch.SetCapacity(5000);
    EXPECT_EQ(ch.Count(), 5000);
    EXPECT_EQ(ch.FirstX(), 15000.0);
    EXPECT_EQ(ch.LastX(), 19999.0);
    EXPECT_LT(ch.MemoryBytes(), before);  // the chunks dropped are given back
    ch.SetCapacity(50000);                // growing keeps everything and takes nothing yet
    EXPECT_EQ(ch.Count(), 5000);
    ch.Add(20000, 1);
    EXPECT_EQ(ch.Count(), 5001);
}

TEST(ChartChannel, MeanStaysExactOverManyTurnsOfTheRing) {
    // Values that are not exact in binary, over 300 turns of a ring that is not a chunk multiple.
    ChartChannel ch(10007);
    Reference ref(10007);
    for (int i = 0; i < 3000000; ++i) {
        const double y = 0.1 * (i % 1000) - 37.3;
        ch.Add(i, y);
        ref.Add(i, y);
    }
    // The 1e-9 tolerance leaves no room for rounding built up over three million adds and drops.
    EXPECT_NEAR(ch.MeanY(), ref.Mean(), 1e-9);
}

TEST(ChartChannel, BlockSummariesCoverTheirPoints) {
    ChartChannel ch(100000);
    std::mt19937 rng(7);
    for (int i = 0; i < 3 * ChartChannel::ChunkPoints; ++i)
        ch.Add(1000.0 + i - double(rng() % 3), double(int(rng() % 2001) - 1000));
    for (qint64 b = 0; b + ChartChannel::BlockPoints <= ch.TailSeq();
         b += ChartChannel::BlockPoints) {
        const ChartChannel::Summary &s = ch.BlockSummary(b);
        double xMin = 1e300, xMax = -1e300;
        float yMin = FLT_MAX, yMax = -FLT_MAX;
        for (qint64 k = b; k < b + ChartChannel::BlockPoints; ++k) {
            xMin = std::min(xMin, ch.XAt(k));
            xMax = std::max(xMax, ch.XAt(k));
            yMin = std::min(yMin, ch.YAt(k));
            yMax = std::max(yMax, ch.YAt(k));
        }
        ASSERT_EQ(s.xMin, xMin);
        ASSERT_EQ(s.xMax, xMax);
        ASSERT_EQ(s.yMin, yMin);
        ASSERT_EQ(s.yMax, yMax);
        ASSERT_EQ(s.yFirst, ch.YAt(b));
        ASSERT_EQ(s.yLast, ch.YAt(b + ChartChannel::BlockPoints - 1));
    }
    // GroupSummaries(g) returns the summaries of the chunk that holds g, indexed by the group's
    // place in that chunk.
    for (qint64 g = 0; g < 2 * ChartChannel::ChunkPoints; g += ChartChannel::GroupPoints) {
        const ChartChannel::Summary &s =
            ch.GroupSummaries(g)[(g % ChartChannel::ChunkPoints) / ChartChannel::GroupPoints];
        float lo = FLT_MAX, hi = -FLT_MAX;
        for (qint64 k = g; k < g + ChartChannel::GroupPoints; ++k) {
            lo = std::min(lo, ch.YAt(k));
            hi = std::max(hi, ch.YAt(k));
        }
        ASSERT_EQ(s.yMin, lo);
        ASSERT_EQ(s.yMax, hi);
        ASSERT_EQ(s.yFirst, ch.YAt(g));
        ASSERT_EQ(s.yLast, ch.YAt(g + ChartChannel::GroupPoints - 1));
    }
    // The second chunk covers sequence numbers ChunkPoints to 2 * ChunkPoints - 1.
    const ChartChannel::Summary &c = ch.ChunkSummary(ChartChannel::ChunkPoints);
    double xMin = 1e300, xMax = -1e300;
    float yMin = FLT_MAX, yMax = -FLT_MAX;
    for (qint64 k = ChartChannel::ChunkPoints; k < 2 * ChartChannel::ChunkPoints; ++k) {
        xMin = std::min(xMin, ch.XAt(k));
        xMax = std::max(xMax, ch.XAt(k));
        yMin = std::min(yMin, ch.YAt(k));
        yMax = std::max(yMax, ch.YAt(k));
    }
    EXPECT_EQ(c.xMin, xMin);
    EXPECT_EQ(c.xMax, xMax);
    EXPECT_EQ(c.yMin, yMin);
    EXPECT_EQ(c.yMax, yMax);
    EXPECT_EQ(c.yFirst, ch.YAt(ChartChannel::ChunkPoints));
    EXPECT_EQ(c.yLast, ch.YAt(2 * ChartChannel::ChunkPoints - 1));
}

TEST(ChartChannel, FailedAllocationKeepsWhatWasObtainedAndSaysSo) {
    ChartChannel ch(100000);
    // Under a three-chunk limit the ring holds two chunks of points though 100000 were asked for.
    // Limited reports this, and the newest points are still kept.
    ch.SetMemoryLimit(3 * ChartChannel::ChunkBytes());
    for (int i = 0; i < 50000; ++i)
        ch.Add(i, 2.0);
    EXPECT_TRUE(ch.Limited());
    EXPECT_EQ(ch.RequestedCapacity(), 100000);
    EXPECT_EQ(ch.Capacity(), 2 * ChartChannel::ChunkPoints);
    EXPECT_EQ(ch.Count(), ch.Capacity());
    EXPECT_EQ(ch.LastX(), 49999.0);  // sampling goes on with the newest points
    EXPECT_EQ(ch.FirstX(), 49999.0 - ch.Capacity() + 1);
    EXPECT_DOUBLE_EQ(ch.MeanY(), 2.0);
    EXPECT_LE(ch.MemoryBytes(), 3 * ChartChannel::ChunkBytes());

    // Nothing at all to be had: the chart stays empty but usable.
    ChartChannel starved(1000);
    // A limit of 0 allows no chunk at all. -1 lifts the limit, and after Clear the requested
    // capacity is back.
    starved.SetMemoryLimit(0);
    EXPECT_FALSE(starved.Add(1.0, 1.0));
    EXPECT_EQ(starved.Count(), 0);
    EXPECT_TRUE(starved.Limited());
    starved.SetMemoryLimit(-1);
    starved.Clear();  // memory back: the requested length applies again
    EXPECT_FALSE(starved.Limited());
    EXPECT_TRUE(starved.Add(1.0, 1.0));
}
