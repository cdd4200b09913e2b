#include "chart/ChartTrace.h"

#include <algorithm>
#include <climits>

namespace {

// Consecutive points that fall into one pixel column, each run written as the segment that joins
// it to the run before and, when it holds more than one point, the vertical segment of its extent.
// The vertical pieces of a run (first to lowest, lowest to highest, highest to last) colour
// exactly that one column from its lowest to its highest pixel, so one segment draws them all.
// Readings are kept as they are and mapped once per run: the map is monotonic, so the extreme
// readings give the extreme pixels. Segments wholly beside the clip are left out.
class RunBuilder {
public:
    RunBuilder(std::vector<QLine> &out, const PixelMap &ym, const QRect &clip)
        : out_(out),
          ym_(ym),
          left_(clip.left() - Slack),
          top_(clip.top() - Slack),
          right_(clip.right() + Slack),
          bottom_(clip.bottom() + Slack) {}

    bool InColumn(int col) const { return active_ && col == col_; }

    // Consecutive points, n > 0. While the column holds, the run's state stays in registers.
    // A gap ends the trace there: the reading after it is not joined to the one before.
    void Points(const double *x, const float *y, qint64 n, const PixelMap &xm) {
        qint64 k = 0;
        int col = 0;
        bool colKnown = false;
        while (k < n) {
            if (ChartChannel::IsGap(y[k])) {
                Gap();
                ++k;
                colKnown = false;
                continue;
            }
            if (!colKnown) col = xm(x[k]);
            colKnown = false;
            if (!InColumn(col)) {
                Flush();
                Start(col, y[k], y[k], y[k], y[k], false);
                ++k;
            }
            float lo = min_, hi = max_, last = last_;
            bool many = many_;
            for (; k < n; ++k) {
                const float v = y[k];
                if (ChartChannel::IsGap(v)) break;
                const int c = xm(x[k]);
                if (c != col) {
                    col = c;
                    colKnown = true;
                    break;
                }
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                last = v;
                many = true;
            }
            min_ = lo;
            max_ = hi;
            last_ = last;
            many_ = many;
        }
    }

    // A span of at least two readings in one column: its first, extreme and last readings.
    void Span(int col, float first, float lo, float hi, float last) {
        if (InColumn(col)) {
            min_ = std::min(min_, lo);
            max_ = std::max(max_, hi);
            last_ = last;
            many_ = true;
            return;
        }
        Flush();
        Start(col, first, lo, hi, last, true);
    }

    void Flush() {
        if (!active_) return;
        active_ = false;
        // Readings are mapped only for segments that can reach the clip, which keeps the points
        // either side of the view cheap.
        int first = Unmapped;
        if (joined_ && !ColumnsBeside(prevCol_, col_)) {
            first = ym_(first_);
            const int prev = prevLastPx_ != Unmapped ? prevLastPx_ : ym_(prevLast_);
            if (!RowsBeside(prev, first)) out_.emplace_back(prevCol_, prev, col_, first);
        }
        if (many_ && !ColumnsBeside(col_, col_)) {
            const int a = ym_(min_), b = ym_(max_);
            const int lo = std::min(a, b), hi = std::max(a, b);
            if (!RowsBeside(lo, hi)) out_.emplace_back(col_, lo, col_, hi);
        }
        joined_ = true;
        prevCol_ = col_;
        prevLast_ = last_;
        prevLastPx_ = many_ ? Unmapped : first;  // a lone point ends where it starts
    }

    // No reading here: what comes next starts afresh, unjoined. A lone reading joined to
    // nothing before the gap is drawn as a dot.
    void Gap() {
        if (active_ && !many_ && !joined_ && !ColumnsBeside(col_, col_)) {
            const int r = ym_(first_);
            if (!RowsBeside(r, r)) out_.emplace_back(col_, r, col_, r);
        }
        Flush();
        joined_ = false;
    }

private:
    // Pixels a segment may colour beyond the box of its ends (caps, the stroker's rounding).
    static constexpr int Slack = 2;

    void Start(int col, float first, float lo, float hi, float last, bool many) {
        active_ = true;
        col_ = col;
        first_ = first;
        min_ = lo;
        max_ = hi;
        last_ = last;
        many_ = many;
    }
    static constexpr int Unmapped = INT_MIN;

    // Whether a segment lies wholly to one side of the clip.
    bool ColumnsBeside(int c0, int c1) const {
        return (c0 < left_ && c1 < left_) || (c0 > right_ && c1 > right_);
    }
    bool RowsBeside(int r0, int r1) const {
        return (r0 < top_ && r1 < top_) || (r0 > bottom_ && r1 > bottom_);
    }

    std::vector<QLine> &out_;
    const PixelMap &ym_;
    const int left_, top_, right_, bottom_;
    bool active_ = false;
    bool many_ = false;
    bool joined_ = false;  // a run was written before: the next one is joined to it
    int col_ = 0;
    float first_ = 0;
    float min_ = 0;
    float max_ = 0;
    float last_ = 0;
    int prevCol_ = 0;
    float prevLast_ = 0;
    int prevLastPx_ = Unmapped;  // its pixel row, when already known
};

// Merges a summarised span into the run builder when all its points share one column. Gaps alone
// end the trace, whatever their width; readings with gaps among them are taken point by point.
bool TrySpan(RunBuilder &runs, const ChartChannel::Summary &s, const PixelMap &xm) {
    if (ChartChannel::AllGaps(s)) {
        runs.Gap();
        return true;
    }
    if (s.gaps) return false;
    const int col = xm(s.xMin);
    if (xm(s.xMax) != col) return false;
    runs.Span(col, s.yFirst, s.yMin, s.yMax, s.yLast);
    return true;
}

}  // namespace

SeqRange VisibleSeqRange(const ChartChannel &channel, double xLo, double xHi) {
    const qint64 n = channel.Count();
    const qint64 head = channel.HeadSeq();
    if (n == 0) return {head, head};
    // The bisection takes x as ascending; the sample clock steps back only when it is put back
    // on the wall clock, once a second and by less than that. Points within a second of the
    // view, and a few more, cover such a step; more than MaxMargin are never taken.
    constexpr qint64 MinMargin = 8;
    constexpr qint64 MaxMargin = 256;
    constexpr double StepBack = 1.0 / 86400.0;
    constexpr qint64 ChunkMask = ChartChannel::ChunkPoints - 1;
    const qint64 tail = channel.TailSeq();
    qint64 chunk = -1;
    const double *xs = nullptr;
    auto xAt = [&](qint64 s) {
        if ((s & ~ChunkMask) != chunk) {
            chunk = s & ~ChunkMask;
            xs = channel.XData(chunk);
        }
        return xs[s & ChunkMask];
    };
    // The point before the view and the one after it are joined into it.
    qint64 from = std::max(head, head + channel.LowerBound(xLo) - 1);
    for (qint64 k = 0; from > head && k < MaxMargin; ++k) {
        if (k >= MinMargin && !(xAt(from - 1) >= xLo - StepBack)) break;
        --from;
    }
    qint64 to = std::min(tail, head + channel.LowerBound(xHi) + 1);
    for (qint64 k = 0; to < tail && k < MaxMargin; ++k) {
        if (k >= MinMargin && !(xAt(to) <= xHi + StepBack)) break;
        ++to;
    }
    return {from, std::max(from, to)};
}

void ReduceTrace(const ChartChannel &ch, SeqRange range, const PixelMap &xm, const PixelMap &ym,
                 const QRect &clip, std::vector<QLine> &out) {
    RunBuilder runs(out, ym, clip);
    constexpr qint64 ChunkMask = ChartChannel::ChunkPoints - 1;
    constexpr qint64 BlockMask = ChartChannel::BlockPoints - 1;
    constexpr qint64 GroupMask = ChartChannel::GroupPoints - 1;
    qint64 seq = range.from;
    const qint64 to = range.to;
    while (seq < to) {
        // A whole chunk in one column; otherwise its groups, their blocks, then single points.
        const qint64 start = seq & ~ChunkMask;
        if (seq == start && start + ChartChannel::ChunkPoints <= to &&
            TrySpan(runs, ch.ChunkSummary(start), xm)) {
            seq += ChartChannel::ChunkPoints;
            continue;
        }
        const qint64 end = std::min(to, start + ChartChannel::ChunkPoints);
        const ChartChannel::Summary *groups = ch.GroupSummaries(start);
        const ChartChannel::Summary *blocks = ch.BlockSummaries(start);
        const double *x = ch.XData(start);
        const float *y = ch.YData(start);
        while (seq < end) {
            const qint64 off = seq - start;
            if ((off & GroupMask) == 0 && seq + ChartChannel::GroupPoints <= to &&
                TrySpan(runs, groups[off >> ChartChannel::GroupShift], xm)) {
                seq += ChartChannel::GroupPoints;
                continue;
            }
            if ((off & BlockMask) == 0 && seq + ChartChannel::BlockPoints <= to &&
                TrySpan(runs, blocks[off >> ChartChannel::BlockShift], xm)) {
                seq += ChartChannel::BlockPoints;
                continue;
            }
            const qint64 stop = std::min(end, (seq | BlockMask) + 1) - start;
            runs.Points(x + off, y + off, stop - off, xm);
            seq = start + stop;
        }
    }
    runs.Flush();
}

void ReduceTraceInClip(const ChartChannel &channel, const PixelMap &xMap, const PixelMap &yMap,
                       const QRect &clip, std::vector<QLine> &out) {
    const double a = xMap.ValueAt(clip.left() - 2);
    const double b = xMap.ValueAt(clip.right() + 2);
    ReduceTrace(channel, VisibleSeqRange(channel, std::min(a, b), std::max(a, b)), xMap, yMap, clip,
                out);
}

void MapTrace(const ChartChannel &ch, SeqRange range, const PixelMap &xm, const PixelMap &ym,
              std::vector<QPoint> &out) {
    for (qint64 s = range.from; s < range.to; ++s)
        out.push_back(ChartChannel::IsGap(ch.YAt(s)) ? GapPoint
                                                     : QPoint(xm(ch.XAt(s)), ym(ch.YAt(s))));
}

void JoinPoints(const std::vector<QPoint> &points, std::vector<QLine> &lines) {
    lines.clear();
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i - 1] != GapPoint && points[i] != GapPoint)
            lines.emplace_back(points[i - 1], points[i]);
        else if (points[i] == GapPoint && points[i - 1] != GapPoint &&
                 (i == 1 || points[i - 2] == GapPoint))
            lines.emplace_back(points[i - 1], points[i - 1]);
}
