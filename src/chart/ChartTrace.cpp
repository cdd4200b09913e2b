#include "chart/ChartTrace.h"

#include <algorithm>

namespace {

// Consecutive points that fall into one pixel column.
class RunBuilder {
public:
    explicit RunBuilder(std::vector<QPoint> &out) : out_(out) {}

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
bool TrySpan(RunBuilder &runs, const ChartChannel &ch, const ChartChannel::Summary &s,
             qint64 first, qint64 last, const PixelMap &xm, const PixelMap &ym) {
    const int col = xm(s.xMin);
    if (xm(s.xMax) != col) return false;
    const int a = ym(s.yMin);
    const int b = ym(s.yMax);
    runs.Span(col, ym(ch.YAt(first)), std::min(a, b), std::max(a, b), ym(ch.YAt(last)));
    return true;
}

}  // namespace

SeqRange VisibleSeqRange(const ChartChannel &channel, double xLo, double xHi) {
    const qint64 n = channel.Count();
    const qint64 head = channel.HeadSeq();
    if (n == 0) return {head, head};
    constexpr qint64 Margin = ChartChannel::BlockPoints;
    const qint64 i0 = channel.LowerBound(xLo);
    const qint64 i1 = channel.LowerBound(xHi);
    const qint64 from = std::max<qint64>(0, i0 - 1 - Margin);
    const qint64 to = std::min<qint64>(n, i1 + 1 + Margin);
    return {head + from, head + std::max(from, to)};
}

void ReduceTrace(const ChartChannel &ch, SeqRange range, const PixelMap &xm, const PixelMap &ym,
                 std::vector<QPoint> &out) {
    RunBuilder runs(out);
    constexpr qint64 ChunkMask = ChartChannel::ChunkPoints - 1;
    constexpr qint64 BlockMask = ChartChannel::BlockPoints - 1;
    qint64 seq = range.from;
    const qint64 to = range.to;
    while (seq < to) {
        // A whole chunk, then whole blocks, in one column each; otherwise point by point.
        if ((seq & ChunkMask) == 0 && seq + ChartChannel::ChunkPoints <= to &&
            TrySpan(runs, ch, ch.ChunkSummary(seq), seq, seq + ChunkMask, xm, ym)) {
            seq += ChartChannel::ChunkPoints;
            continue;
        }
        if ((seq & BlockMask) == 0 && seq + ChartChannel::BlockPoints <= to &&
            TrySpan(runs, ch, ch.BlockSummary(seq), seq, seq + BlockMask, xm, ym)) {
            seq += ChartChannel::BlockPoints;
            continue;
        }
        const qint64 end = std::min(to, (seq | BlockMask) + 1);
        const double *x = ch.XData(seq);
        const float *y = ch.YData(seq);
        for (qint64 k = 0, m = end - seq; k < m; ++k)
            runs.Point(xm(x[k]), ym(y[k]));
        seq = end;
    }
    runs.Flush();
}

void MapTrace(const ChartChannel &ch, SeqRange range, const PixelMap &xm, const PixelMap &ym,
              std::vector<QPoint> &out) {
    for (qint64 s = range.from; s < range.to; ++s)
        out.emplace_back(xm(ch.XAt(s)), ym(ch.YAt(s)));
}
