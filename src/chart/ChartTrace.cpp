/*
 * Turns a channel's points into the few screen points needed to draw them. VisibleSeqRange narrows
 * the sequence numbers to the visible x range plus a margin. ReduceTrace walks that range and
 * takes a whole chunk, group or block at once from its precomputed summary when all its points
 * land in one pixel column, and single points otherwise. RunBuilder merges consecutive points of
 * one column into at most four output points, while MapTrace maps every point without reduction.
 */
#include "chart/ChartTrace.h"

#include <algorithm>

namespace {

// Consecutive points that fall into one pixel column.
class RunBuilder {
public:
    explicit RunBuilder(std::vector<QPoint> &out) : out_(out) {}

    // A point in the open column only widens its extremes; a point in another column flushes the
    // old run first. Columns are compared for equality only, so a step back in x to an earlier
    // column starts a new run.
    void Point(int col, int py) {
        if (active_ && col == col_) {
            min_ = std::min(min_, py);
            max_ = std::max(max_, py);
            last_ = py;
            many_ = true;
            return;
        }
        Flush();
        Start(col, py, py, py, py, false);
    }

    // A span of at least two points in one column: its first, extremes and last pixel.
    void Span(int col, int first, int lo, int hi, int last) {
        if (active_ && col == col_) {
            min_ = std::min(min_, lo);
            max_ = std::max(max_, hi);
            last_ = last;
            many_ = true;
            return;
        }
        Flush();
        Start(col, first, lo, hi, last, true);
    }

    // A single-point run emits one point and any larger run emits four. For example, pixels 5, 9,
    // 2, 7 in column c give (c,5), (c,2), (c,9), (c,7).
    void Flush() {
        if (!active_) return;
        out_.emplace_back(col_, first_);
        if (many_) {
            // Vertical moves only: together they cover min..max, as the full run does.
            out_.emplace_back(col_, min_);
            out_.emplace_back(col_, max_);
            out_.emplace_back(col_, last_);
        }
        active_ = false;
    }

private:
    void Start(int col, int first, int lo, int hi, int last, bool many) {
        active_ = true;
        col_ = col;
        first_ = first;
        min_ = lo;
        max_ = hi;
        last_ = last;
        many_ = many;
    }

    std::vector<QPoint> &out_;
    bool active_ = false;
    bool many_ = false;
    int col_ = 0;
    int first_ = 0;
    int min_ = 0;
    int max_ = 0;
    int last_ = 0;
};

// Merges a summarised span into the run builder when all its points share one column.
bool TrySpan(RunBuilder &runs, const ChartChannel::Summary &s, const PixelMap &xm,
             const PixelMap &ym) {
    // Only the summary's smallest and largest x are mapped: when both land in one column, every
    // point of the span does. The mapped y extremes are reordered because the y map may invert
    // them.
    const int col = xm(s.xMin);
    if (xm(s.xMax) != col) return false;
    const int a = ym(s.yMin);
    const int b = ym(s.yMax);
    runs.Span(col, ym(s.yFirst), std::min(a, b), std::max(a, b), ym(s.yLast));
    return true;
}

}  // namespace

SeqRange VisibleSeqRange(const ChartChannel &channel, double xLo, double xHi) {
    const qint64 n = channel.Count();
    const qint64 head = channel.HeadSeq();
    // An empty channel gives the empty range at the head.
    if (n == 0) return {head, head};
    constexpr qint64 Margin = 256;  // points either side, for steps back in x
    // The LowerBound results are indexes 0..n from the oldest point, and adding head turns them
    // into sequence numbers. One point before xLo and one past xHi are kept so the line reaches
    // the edges, plus Margin more on either side.
    const qint64 i0 = channel.LowerBound(xLo);
    const qint64 i1 = channel.LowerBound(xHi);
    const qint64 from = std::max<qint64>(0, i0 - 1 - Margin);
    const qint64 to = std::min<qint64>(n, i1 + 1 + Margin);
    // std::max stops to from falling below from, so the range is never reversed.
    return {head + from, head + std::max(from, to)};
}

void ReduceTrace(const ChartChannel &ch, SeqRange range, const PixelMap &xm, const PixelMap &ym,
                 std::vector<QPoint> &out) {
    RunBuilder runs(out);
    constexpr qint64 ChunkMask = ChartChannel::ChunkPoints - 1;
    constexpr qint64 BlockMask = ChartChannel::BlockPoints - 1;
    constexpr qint64 GroupMask = ChartChannel::GroupPoints - 1;
    qint64 seq = range.from;
    const qint64 to = range.to;
    while (seq < to) {
        // A whole chunk in one column; otherwise its groups, their blocks, then single points.
        const qint64 start = seq & ~ChunkMask;
        // A summary is used only when its whole unit starts at a boundary and ends inside the
        // range, so no point outside the range is drawn.
        if (seq == start && start + ChartChannel::ChunkPoints <= to &&
            TrySpan(runs, ch.ChunkSummary(start), xm, ym)) {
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
                TrySpan(runs, groups[off >> ChartChannel::GroupShift], xm, ym)) {
                seq += ChartChannel::GroupPoints;
                continue;
            }
            if ((off & BlockMask) == 0 && seq + ChartChannel::BlockPoints <= to &&
                TrySpan(runs, blocks[off >> ChartChannel::BlockShift], xm, ym)) {
                seq += ChartChannel::BlockPoints;
                continue;
            }
            // (seq | BlockMask) + 1 is the start of the next block. Single points are mapped up to
            // there, or to the chunk's end, and then the coarser summaries are tried again.
            const qint64 stop = std::min(end, (seq | BlockMask) + 1) - start;
            for (qint64 k = off; k < stop; ++k)
                runs.Point(xm(x[k]), ym(y[k]));
            seq = start + stop;
        }
    }
    // The last open run is emitted only here.
    runs.Flush();
}

void MapTrace(const ChartChannel &ch, SeqRange range, const PixelMap &xm, const PixelMap &ym,
              std::vector<QPoint> &out) {
    // One output point per sequence number, read through XAt and YAt, with no merging of columns.
    for (qint64 s = range.from; s < range.to; ++s)
        out.emplace_back(xm(ch.XAt(s)), ym(ch.YAt(s)));
}
