// The trace reduction's and the damage tracker's cases, as tables run against a rasteriser: the
// core tests' plain one (chart/ChartTraceTest) and Qt's painter (ui/chart/ChartTraceTest). With
// either, the reduced trace must colour exactly the pixels of every point joined to the next, and
// the damage tracker must cover every pixel new points change.
//
// A rasteriser R provides:
//   using Pen, Picture;
//   static std::vector<Pen> Pens();
//   static double Width(const Pen &);                 // for the messages
//   static Picture Reduced(const ChartChannel &, const PixelMap &x, const PixelMap &y,
//                          const QRect &clip, const Pen &, size_t *lines);  // the trace as drawn
//   static Picture Lines(const std::vector<QLine> &, const QRect &clip, const Pen &);
//   static bool Differs(const Picture &, const Picture &, int x, int y);
#pragma once

#include <gtest/gtest.h>

#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "chart/ChartChannel.h"
#include "chart/ChartTrace.h"
#include "chart/TraceDamage.h"

namespace trace_cases {

inline const QSize Canvas(752, 339);
inline const QRect Clip(60, 30, 660, 270);  // the data area

struct View {
    double xMin, xSpan, yMin, ySpan;
};

inline PixelMap XMap(const View &v) {
    return {double(Clip.left()), v.xMin, Clip.width() / v.xSpan};
}
inline PixelMap YMap(const View &v) {
    return {double(Clip.top() + Clip.height()), v.yMin, -Clip.height() / v.ySpan};
}

// A noisy reading sampled like the chart does: steps of one interval, and once a "second" a
// small step back or forward when the clock is corrected.
inline void FillLikeSampling(ChartChannel &ch, qint64 n, double x0, double step, unsigned seed,
                             double spread = 20.0) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, spread / 4);
    double x = x0, y = -60.0;
    for (qint64 i = 0; i < n; ++i) {
        x += step;
        if (i % 40 == 39) x += step * (double(int(rng() % 5)) - 2.5);
        y = 0.9 * y + 0.1 * -60.0 + noise(rng);
        ch.Add(x, std::round(y * 10) / 10);
    }
}

template <class R>
typename R::Picture Reduced(const ChartChannel &ch, const View &v, const typename R::Pen &pen,
                            size_t *lines = nullptr) {
    return R::Reduced(ch, XMap(v), YMap(v), Clip, pen, lines);
}

// Every point held, mapped by the same pixel maps, each joined to the next.
template <class R>
typename R::Picture Reference(const ChartChannel &ch, const View &v, const typename R::Pen &pen) {
    std::vector<QPoint> all;
    MapTrace(ch, {ch.HeadSeq(), ch.TailSeq()}, XMap(v), YMap(v), all);
    std::vector<QLine> lines;
    JoinPoints(all, lines);
    return R::Lines(lines, Clip, pen);
}

// Number of differing pixels, with the first one for the message.
template <class R>
int Differences(const typename R::Picture &a, const typename R::Picture &b, QPoint *first) {
    int n = 0;
    for (int y = 0; y < Canvas.height(); ++y)
        for (int x = 0; x < Canvas.width(); ++x)
            if (R::Differs(a, b, x, y) && n++ == 0) *first = QPoint(x, y);
    return n;
}

template <class R>
void ExpectSamePicture(const ChartChannel &ch, const View &v, const std::string &what) {
    for (const typename R::Pen &pen : R::Pens()) {
        QPoint at;
        EXPECT_EQ(Differences<R>(Reduced<R>(ch, v, pen), Reference<R>(ch, v, pen), &at), 0)
            << what << ", pen width " << R::Width(pen) << ", first at " << at.x() << "," << at.y();
    }
}

// Sparse points, one pixel column each, also with the view's edges exactly on points: the point
// on the left edge falls in the first column, the one on the right edge just beyond the last.
template <class R>
void FewPointsInViewAreDrawnExactly() {
    ChartChannel ch(1000);
    FillLikeSampling(ch, 200, 0.0, 1.0, 1);
    std::vector<QLine> out;
    const View all{0, 210, -90, 60};
    const QRect everywhere(-100000, -100000, 200000, 200000);  // nothing beside it to leave out
    ReduceTrace(ch, {ch.HeadSeq(), ch.TailSeq()}, XMap(all), YMap(all), everywhere, out);
    EXPECT_EQ(out.size(), 199u);  // one pixel column per point: each joined to the next
    const struct {
        const char *name;
        View view;
    } cases[] = {
        {"200 points", all},
        {"edges on points 50 and 150", {ch.X(50), ch.X(150) - ch.X(50), -90, 60}},
        {"left edge on the first point", {ch.X(0), 100, -90, 60}},
        {"right edge on the last point", {ch.X(199) - 100, 100, -90, 60}},
    };
    for (const auto &c : cases)
        ExpectSamePicture<R>(ch, c.view, c.name);
    EXPECT_EQ(XMap(cases[1].view)(ch.X(50)), Clip.left());
    EXPECT_EQ(XMap(cases[1].view)(ch.X(150)), Clip.right() + 1);
}

template <class R>
void DenseViewsEqualThePlainPolyline() {
    ChartChannel ch(416667);
    FillLikeSampling(ch, 416667, 45000.0, 25.0 / 86400000, 2);
    const double first = ch.FirstX(), last = ch.LastX();
    const double span = last - first;
    const View cases[] = {
        {first, span, -90, 60},                          // everything
        {first + span * 0.3, span * 0.01, -80, 40},      // a zoomed slice, points both sides
        {last - 150.0 / 86400, 150.0 / 86400, -90, 60},  // the default 150 s at the end
        {first - span * 0.5, span * 0.7, -65, 3},        // the trace leaves the top and bottom
        {first + span * 0.1, span * 0.2, 1e6, 10},       // every point far below the view
        {first + span * 0.1, span * 3e-5, -90, 60},      // a handful of points
        {ch.X(1000), ch.X(1400) - ch.X(1000), -90, 60},  // the edges exactly on points
    };
    int k = 0;
    for (const View &v : cases)
        ExpectSamePicture<R>(ch, v, "view " + std::to_string(k++));
    // Drawing cost follows the pixels: two segments per column at most.
    size_t drawn = 0;
    Reduced<R>(ch, cases[0], R::Pens().front(), &drawn);
    EXPECT_LE(drawn, size_t(2 * (Clip.width() + 8)));
}

template <class R>
void WrappedRingAndWildValues() {
    ChartChannel ch(50000);
    FillLikeSampling(ch, 123457, 100.0, 0.001, 3, 400.0);  // head in the middle of a block
    ch.Add(ch.LastX() + 0.001, 1e30);
    ch.Add(ch.LastX() + 0.001, -1e30);
    FillLikeSampling(ch, 3000, ch.LastX(), 0.001, 4, 400.0);
    const double first = ch.FirstX(), span = ch.LastX() - first;
    ExpectSamePicture<R>(ch, {first, span, -300, 400}, "wrapped ring, whole");
    ExpectSamePicture<R>(ch, {first + span * 0.9, span * 0.1, -100, 100}, "wrapped ring, end");
}

template <class R>
void DegenerateRuns() {
    ChartChannel one(10);
    one.Add(5.0, 1.0);
    ExpectSamePicture<R>(one, {0, 10, 0, 2}, "single point");
    ChartChannel column(100000);
    for (int i = 0; i < 5000; ++i)  // all in one pixel column, in blocks and chunks
        column.Add(5.0 + i * 1e-9, (i % 3) - 1.0);
    ExpectSamePicture<R>(column, {0, 10, -2, 4}, "one column");
    ChartChannel flat(100000);
    for (int i = 0; i < 5000; ++i)  // all in one pixel
        flat.Add(5.0 + i * 1e-9, 1.0);
    ExpectSamePicture<R>(flat, {0, 10, 0, 2}, "one pixel");
}

// Stretches without a reading (the meter silent, the radio lost) are gaps: the trace breaks there
// and is never joined across, whether a gap is one point, part of a block or many chunks, and a
// lone reading between gaps still shows.
template <class R>
void GapsBreakTheTrace() {
    ChartChannel ch(300000);
    const double step = 1.0;
    const qint64 gaps[][2] = {{0, 3},         {2000, 2001},     {5000, 5100},
                              {9000, 9031},   {20000, 30000},   {30001, 30050},
                              {70000, 70001}, {100000, 140000}, {199990, 200000}};
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 5.0);
    double y = -60.0;
    for (qint64 i = 0; i < 200000; ++i) {
        bool gap = false;
        for (const auto &g : gaps)
            gap = gap || (i >= g[0] && i < g[1]);
        y = 0.9 * y + 0.1 * -60.0 + noise(rng);
        ch.Add(i * step, gap ? std::nan("") : std::round(y * 10) / 10);
    }
    EXPECT_EQ(ch.Gaps(), 3 + 1 + 100 + 31 + 10000 + 49 + 1 + 40000 + 10);
    const struct {
        const char *name;
        View view;
    } cases[] = {
        {"everything", {0, 200000, -90, 60}},
        {"around a short gap", {1900, 200, -90, 60}},
        {"a lone reading between two gaps", {29950, 150, -90, 60}},
        {"a gap inside a block", {8950, 120, -90, 60}},
        {"a gap of many chunks", {90000, 60000, -90, 60}},
        {"the end, a gap last", {199900, 100, -90, 60}},
        {"the start, a gap first", {0, 50, -90, 60}},
    };
    for (const auto &c : cases)
        ExpectSamePicture<R>(ch, c.view, c.name);
    // Over a wide gap nothing is drawn at all.
    std::vector<QLine> out;
    const View wide{100000, 40000, -90, 60};
    ReduceTraceInClip(ch, XMap(wide), YMap(wide), Clip, out);
    for (const QLine &l : out)
        EXPECT_TRUE(l.x1() <= Clip.left() + 1 || l.x1() >= Clip.right()) << l.x1();
}

// After each few new points, every pixel of the trace that changed lies in the area the damage
// tracker reports, and a change it reports as none changed no pixel; in most steps of a dense
// trace at the right edge nothing, or a few columns, change.
template <class R>
void DamageCoversEveryChangedPixel() {
    struct Case {
        const char *name;
        qint64 before;  // points added before the first full draw
        double step;    // x step, days
        double spread;  // noise of the reading
        View view;      // relative to the first x: min offset and span in steps
        double yMin, ySpan;
        double capacity;
        bool mostlyQuiet;  // most steps change no pixel
    };
    const Case cases[] = {
        {"dense, the newest at the right edge", 5900, 1, 20, {0, 6000, 0, 0}, -90, 60, 1e6, false},
        {"sparse, zoomed in", 30, 1, 20, {0, 40, 0, 0}, -90, 60, 1e6, false},
        {"the view ends before the newest points",
         3000,
         1,
         20,
         {0, 2000, 0, 0},
         -90,
         60,
         1e6,
         true},
        {"every point below the view", 3000, 1, 5, {0, 6000, 0, 0}, 100, 10, 1e6, true},
        {"a flat reading", 3000, 1, 0, {0, 6000, 0, 0}, -90, 60, 1e6, true},
        {"a full ring, the head in view", 3000, 1, 20, {0, 6000, 0, 0}, -90, 60, 3000, false},
        {"a full ring, the head far left", 3000, 1, 20, {1500, 1000, 0, 0}, -90, 60, 3000, true},
    };
    const typename R::Pen pen = R::Pens().front();
    for (const Case &c : cases) {
        ChartChannel ch(qint64(c.capacity));
        const double x0 = 45000.0, step = c.step * 25.0 / 86400000;
        FillLikeSampling(ch, c.before, x0, step, 11, c.spread);
        const View v{x0 + c.view.xMin * step, c.view.xSpan * step, c.yMin, c.ySpan};
        typename R::Picture drawn = Reduced<R>(ch, v, pen);
        TraceDamage damage;
        damage.Reset(ch, XMap(v), YMap(v), Clip);
        int quiet = 0, steps = 0;
        std::mt19937 rng(7);
        for (int k = 0; k < 200; ++k, ++steps) {
            FillLikeSampling(ch, 1 + rng() % 3, ch.LastX(), step, 100 + k, c.spread);
            // Now and then the points are looked at before more come, as a reading soon after
            // a redraw does: what they changed waits for Take.
            bool pending = false;
            if (k % 3 == 1) {
                pending = damage.Pending(ch);
                FillLikeSampling(ch, 1, ch.LastX(), step, 1000 + k, c.spread);
            }
            const QRect area = damage.Take(ch);
            if (pending) {
                ASSERT_FALSE(area.isEmpty()) << c.name << ", step " << k;
            }
            typename R::Picture now = Reduced<R>(ch, v, pen);
            int outside = 0;
            QPoint at;
            for (int y = 0; y < Canvas.height(); ++y)
                for (int x = 0; x < Canvas.width(); ++x)
                    if (R::Differs(now, drawn, x, y) && !area.contains(x, y) && outside++ == 0)
                        at = QPoint(x, y);
            ASSERT_EQ(outside, 0) << c.name << ", step " << k << ", first at " << at.x() << ","
                                  << at.y() << ", damage " << area.x() << "," << area.y() << " "
                                  << area.width() << "x" << area.height();
            quiet += area.isEmpty();
            drawn = std::move(now);
        }
        if (c.mostlyQuiet) {
            EXPECT_GT(quiet, steps / 2) << c.name;
        }
    }
}

// When the tracker finds the newest column drawn through over a point's row, one more point
// there in that column changes no pixel: the chart need not wake the program for it.
template <class R>
void APointOverTheNewestColumnsDrawnRowsChangesNothing() {
    ChartChannel ch(100000);
    const double x0 = 45000.0, step = 25.0 / 86400000;
    FillLikeSampling(ch, 3000, x0, step, 5, 20);
    const View v{x0, 6000 * step, -90, 60};
    const typename R::Pen pen = R::Pens().front();
    const PixelMap xMap = XMap(v);
    TraceDamage damage;
    damage.Reset(ch, xMap, YMap(v), Clip);
    std::mt19937 rng(9);
    int level = 0, within = 0, refused = 0;
    for (int k = 0; k < 600; ++k) {
        // A run of the same reading now and then, as a steady meter gives.
        const double y = rng() % 3 ? ch.Y(ch.Count() - 1) : -80.0 + rng() % 50;
        ch.Add(ch.LastX() + step, y);
        damage.Take(ch);
        const double next = ch.LastX() + step;
        if (xMap(next) != xMap(ch.LastX())) continue;
        // Level with the newest, or a small step off it, as a noisy reading gives.
        const bool isLevel = rng() % 2;
        const double candidate = ch.Y(ch.Count() - 1) + (isLevel ? 0.0 : double(rng() % 9) - 4.0);
        if (!damage.NewestRunCovers(ch, candidate)) {
            refused += !isLevel;
            continue;
        }
        (isLevel ? level : within)++;
        const typename R::Picture before = Reduced<R>(ch, v, pen);
        ch.Add(next, candidate);
        EXPECT_TRUE(damage.Take(ch).isEmpty()) << "step " << k;
        QPoint at;
        ASSERT_EQ(Differences<R>(Reduced<R>(ch, v, pen), before, &at), 0)
            << "step " << k << ", first at " << at.x() << "," << at.y();
    }
    EXPECT_GT(level, 50);
    EXPECT_GT(within, 20);
    EXPECT_GT(refused, 20);
    // Nothing drawn, or points not yet looked at: the next point may change the picture.
    TraceDamage fresh;
    EXPECT_FALSE(fresh.NewestRunCovers(ch, ch.Y(ch.Count() - 1)));
    ch.Add(ch.LastX() + step, -60);
    EXPECT_FALSE(damage.NewestRunCovers(ch, -60));
}

}  // namespace trace_cases
