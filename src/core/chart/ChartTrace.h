// Turns the chart's points into the segments that are drawn: points mapped to whole pixels, every
// run of consecutive points in one pixel column drawn as one vertical segment over its extent, and
// each run joined to the next from its last point to the next one's first. Drawn as separate
// aliased segments, that colours exactly the pixels that joining every point to the next colours.
#pragma once

#include <climits>

#include <QLine>
#include <QPoint>
#include <QRect>
#include <vector>

#include "chart/ChartChannel.h"

// value -> pixel: origin + (value - lower) * scale, rounded to a whole pixel and kept within
// +/- Limit so that far-off points stay drawable.
struct PixelMap {
    static constexpr double Limit = 4194304.0;  // 2^22

    double origin = 0.0;
    double lower = 0.0;
    double scale = 1.0;

    int operator()(double v) const {
        double p = origin + (v - lower) * scale;
        if (!(p > -Limit))  // NaN included
            p = -Limit;
        else if (p > Limit)
            p = Limit;
        // Rounds half up without a call to floor: the shifted value is positive, so truncation
        // is flooring. Monotonic, which the block extremes rely on.
        return int(p + (Limit + 0.5)) - int(Limit);
    }
    // The value at pixel p (no rounding).
    double ValueAt(double p) const { return lower + (p - origin) / scale; }
};

// Sequence numbers [from, to) of the points whose joining lines can reach the columns xLo..xHi (in
// axis values), found by bisection; a margin of points on each side covers the sample clock's
// small steps back in x.
struct SeqRange {
    qint64 from = 0;
    qint64 to = 0;
};
SeqRange VisibleSeqRange(const ChartChannel &channel, double xLo, double xHi);

// Appends to out the segments that draw [from, to) within clip (segments wholly beside it are
// left out).
void ReduceTrace(const ChartChannel &channel, SeqRange range, const PixelMap &xMap,
                 const PixelMap &yMap, const QRect &clip, std::vector<QLine> &out);

// Appends the segments that draw every point that can show within clip: ReduceTrace over the
// points whose joining lines can reach it, a couple of pixels around it included.
void ReduceTraceInClip(const ChartChannel &channel, const PixelMap &xMap, const PixelMap &yMap,
                       const QRect &clip, std::vector<QLine> &out);

// Appends every point of [from, to) mapped to pixels, unreduced; a gap as GapPoint.
inline const QPoint GapPoint(INT_MIN, INT_MIN);
void MapTrace(const ChartChannel &channel, SeqRange range, const PixelMap &xMap,
              const PixelMap &yMap, std::vector<QPoint> &out);

// Consecutive points joined as separate segments: the picture the reduced trace must equal. Each
// segment is drawn alone, with both its ends, so that what a segment colours does not depend on
// the segments around it (a polyline's joins do). Nothing joins a point to a gap; a lone reading
// just before a gap (a gap or the start before it) is a dot, so that no reading goes unseen.
void JoinPoints(const std::vector<QPoint> &points, std::vector<QLine> &lines);
