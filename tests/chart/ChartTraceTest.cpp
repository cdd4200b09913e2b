// Trace reduction and damage tracking, against a plain rasteriser: the reduced trace must colour
// exactly the pixels of every point joined to the next, and the damage tracker must cover every
// pixel new points change. The window tests run the same cases with Qt's painter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "chart/ChartTrace.h"
#include "chart/TraceCases.h"
#include "chart/TraceDamage.h"

using namespace trace_cases;

namespace {

// One-pixel segments drawn alone: a segment colours, along its longer extent, one pixel per row
// or column, the one nearest the ideal line (halves rounded up), both ends included; so a
// vertical segment colours exactly its column from end to end, and nothing beside its box.
struct PlainRaster {
    struct Pen {};
    using Picture = std::vector<uint8_t>;  // Canvas' pixels, row by row; 1 where coloured

    static std::vector<Pen> Pens() { return {Pen{}}; }
    static double Width(const Pen &) { return 0.0; }

    static Picture Lines(const std::vector<QLine> &lines, const QRect &clip, const Pen &) {
        Picture picture(size_t(Canvas.width()) * size_t(Canvas.height()), 0);
        const QRect area = clip & QRect(QPoint(0, 0), Canvas);
        for (const QLine &line : lines)
            Draw(line, area, picture);
        return picture;
    }
    static Picture Reduced(const ChartChannel &ch, const PixelMap &x, const PixelMap &y,
                           const QRect &clip, const Pen &pen, size_t *count) {
        std::vector<QLine> lines;
        ReduceTraceInClip(ch, x, y, clip, lines);
        if (count) *count = lines.size();
        return Lines(lines, clip, pen);
    }
    static bool Differs(const Picture &a, const Picture &b, int x, int y) {
        const size_t i = size_t(y) * size_t(Canvas.width()) + size_t(x);
        return a[i] != b[i];
    }

private:
    static qint64 FloorDiv(qint64 a, qint64 b) {  // b > 0
        return a >= 0 ? a / b : -((-a + b - 1) / b);
    }
    // Only the part within area is worked out: far-off ends cost nothing.
    static void Draw(QLine line, const QRect &area, Picture &picture) {
        auto set = [&](qint64 x, qint64 y) {
            if (x >= area.left() && x <= area.right() && y >= area.top() && y <= area.bottom())
                picture[size_t(y) * size_t(Canvas.width()) + size_t(x)] = 1;
        };
        const bool alongX = std::abs(qint64(line.dx())) >= std::abs(qint64(line.dy()));
        // Along the longer extent, from its smaller end.
        qint64 m0 = alongX ? line.x1() : line.y1(), n0 = alongX ? line.y1() : line.x1();
        qint64 m1 = alongX ? line.x2() : line.y2(), n1 = alongX ? line.y2() : line.x2();
        if (m1 < m0) {
            std::swap(m0, m1);
            std::swap(n0, n1);
        }
        const qint64 dm = m1 - m0, dn = n1 - n0;
        const qint64 lo = alongX ? area.left() : area.top();
        const qint64 hi = alongX ? area.right() : area.bottom();
        for (qint64 m = std::max(m0, lo); m <= std::min(m1, hi); ++m) {
            const qint64 n = dm == 0 ? n0 : n0 + FloorDiv(2 * (m - m0) * dn + dm, 2 * dm);
            if (alongX)
                set(m, n);
            else
                set(n, m);
        }
    }
};

}  // namespace

TEST(ChartTrace, FewPointsInViewAreDrawnExactly) {
    FewPointsInViewAreDrawnExactly<PlainRaster>();
}

TEST(ChartTrace, DenseViewsEqualThePlainPolyline) {
    DenseViewsEqualThePlainPolyline<PlainRaster>();
}

TEST(ChartTrace, WrappedRingAndWildValues) {
    WrappedRingAndWildValues<PlainRaster>();
}

TEST(ChartTrace, DegenerateRuns) {
    DegenerateRuns<PlainRaster>();
}

TEST(ChartTrace, GapsBreakTheTrace) {
    GapsBreakTheTrace<PlainRaster>();
}

// The points looked at reach from the one before the view's left edge to the one after its
// right edge, also when a point lies exactly on an edge.
TEST(ChartTrace, TheVisibleRangeTakesThePointsAcrossTheEdges) {
    ChartChannel ch(1000);
    for (int i = 0; i < 1000; ++i)
        ch.Add(100.0 + i, 0.0);  // a day apart: no margin for the clock's steps back
    const struct {
        double xLo, xHi;
        qint64 before, after;  // the last point before the view, the first after it
    } cases[] = {
        {300.0, 400.0, 199, 301},  // both edges exactly on points
        {300.5, 399.5, 200, 300},
        {100.0, 1099.0, 0, 999},  // the first and the last point on the edges
        {50.0, 60.0, 0, 0},       // before every point
    };
    for (const auto &c : cases) {
        const SeqRange r = VisibleSeqRange(ch, c.xLo, c.xHi);
        EXPECT_LE(r.from, c.before) << c.xLo;
        EXPECT_GT(r.to, c.after) << c.xHi;
        EXPECT_LE(r.to - r.from, qint64(c.xHi - c.xLo) + 2 * 10 + 2) << c.xLo;  // a few margin
    }
}

TEST(TraceDamage, CoversEveryChangedPixel) {
    DamageCoversEveryChangedPixel<PlainRaster>();
}

TEST(TraceDamage, APointOverTheNewestColumnsDrawnRowsChangesNothing) {
    APointOverTheNewestColumnsDrawnRowsChangesNothing<PlainRaster>();
}

TEST(TraceDamage, ClearAndDroppedPointsRepaintTheWholeTrace) {
    ChartChannel ch(1000);
    FillLikeSampling(ch, 900, 45000.0, 1e-6, 3);
    const View v{ch.FirstX(), ch.LastX() - ch.FirstX() + 2e-4, -90, 60};
    TraceDamage damage;
    EXPECT_FALSE(damage.Pending(ch));  // nothing drawn yet
    EXPECT_TRUE(damage.Take(ch).isEmpty());
    damage.Reset(ch, XMap(v), YMap(v), Clip);
    EXPECT_TRUE(damage.Take(ch).isEmpty());
    FillLikeSampling(ch, 200, ch.LastX(), 1e-6, 4);  // the first 100 points, in view, go
    EXPECT_TRUE(damage.Pending(ch));
    EXPECT_EQ(damage.Take(ch), Clip);
    EXPECT_FALSE(damage.Pending(ch));
    ch.Clear();
    EXPECT_EQ(damage.Take(ch), Clip);
}
