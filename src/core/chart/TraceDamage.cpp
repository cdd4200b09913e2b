#include "chart/TraceDamage.h"

#include <cmath>

#include <algorithm>
#include <utility>

#include "chart/ChartChannel.h"

namespace {
// Pixels a segment may colour beyond the box of its end points (caps, rounding of the stroker).
constexpr int Slack = 2;
// Points looked at backwards to learn the newest column's extent after a full draw.
constexpr qint64 RunLookBack = 64;
}  // namespace

void TraceDamage::Reset(const ChartChannel &channel, const PixelMap &xMap, const PixelMap &yMap,
                        const QRect &clip) {
    drawn_ = true;
    xMap_ = xMap;
    yMap_ = yMap;
    clip_ = clip;
    dirty_ = QRect();
    Follow(channel);
}

void TraceDamage::Follow(const ChartChannel &ch) {
    // Only where the ring stands is noted here, as a full draw costs nothing more; the rest is
    // worked out when it is first needed.
    generation_ = ch.Generation();
    tail_ = ch.TailSeq();
    headAtDraw_ = ch.HeadSeq();
    settled_ = false;
}

void TraceDamage::Settle(const ChartChannel &ch) {
    settled_ = true;
    const double a = xMap_.ValueAt(clip_.left() - Slack);
    const double b = xMap_.ValueAt(clip_.right() + Slack);
    visibleFrom_ = VisibleSeqRange(ch, std::min(a, b), std::max(a, b)).from;
    hasLast_ = tail_ > ch.HeadSeq() && !ChartChannel::IsGap(ch.YAt(tail_ - 1));
    runDrawn_ = false;
    if (!hasLast_) return;
    lastCol_ = xMap_(ch.XAt(tail_ - 1));
    lastRow_ = runLo_ = runHi_ = Row(ch.YAt(tail_ - 1));
    int points = 1;
    // The run's true extent may be larger; a smaller one only repaints a little more.
    const qint64 stop = std::max(ch.HeadSeq(), tail_ - RunLookBack);
    for (qint64 s = tail_ - 2;
         s >= stop && !ChartChannel::IsGap(ch.YAt(s)) && xMap_(ch.XAt(s)) == lastCol_; --s) {
        const int r = Row(ch.YAt(s));
        runLo_ = std::min(runLo_, r);
        runHi_ = std::max(runHi_, r);
        ++points;
    }
    runDrawn_ = points >= 2;
}

int TraceDamage::Row(double y) const {
    // Rows far beyond the clip all look alike to it.
    const int far = 2 * Slack + 1;
    return std::clamp(yMap_(y), clip_.top() - far, clip_.bottom() + far);
}

void TraceDamage::Add(int c0, int r0, int c1, int r1) {
    // Far-off columns are brought near, though not so near that the slack reaches the clip.
    const int far = 2 * Slack + 1;
    const int l = std::clamp(std::min(c0, c1), clip_.left() - far, clip_.right() + far);
    const int r = std::clamp(std::max(c0, c1), clip_.left() - far, clip_.right() + far);
    const QRect box(QPoint(l, std::min(r0, r1)), QPoint(r, std::max(r0, r1)));
    dirty_ |= box.adjusted(-Slack, -Slack, Slack, Slack) & clip_;
}

bool TraceDamage::NewestRunCovers(const ChartChannel &ch, double y) {
    if (!drawn_ || ch.Generation() != generation_ || ch.TailSeq() != tail_) return false;
    if (!settled_) {
        // As Take would find it; when it would find the drawing lost, Take works it out again.
        if (tail_ <= ch.HeadSeq()) return false;
        Settle(ch);
        if (visibleFrom_ <= ch.HeadSeq() && ch.HeadSeq() > headAtDraw_) {
            settled_ = false;
            return false;
        }
    }
    if (!hasLast_ || !runDrawn_ || std::isnan(y)) return false;
    const int r = Row(y);
    return r >= runLo_ && r <= runHi_;
}

QRect TraceDamage::Take(const ChartChannel &ch) {
    if (!drawn_) return {};
    Advance(ch);
    return std::exchange(dirty_, QRect());
}

bool TraceDamage::Pending(const ChartChannel &ch) {
    if (!drawn_) return false;
    Advance(ch);
    return !dirty_.isEmpty();
}

void TraceDamage::Advance(const ChartChannel &ch) {
    bool lost = ch.Generation() != generation_ || ch.TailSeq() < tail_;
    if (!lost && !settled_) {
        // Worked out now, from the points still held: when the view reaches back to the head,
        // points it showed may have gone since it was drawn.
        lost = tail_ <= ch.HeadSeq();
        if (!lost) {
            Settle(ch);
            lost = visibleFrom_ <= ch.HeadSeq() && ch.HeadSeq() > headAtDraw_;
        }
    }
    // Points the drawing may have used went from the head, or too many came to follow singly.
    if (lost || ch.HeadSeq() > visibleFrom_ || ch.TailSeq() - tail_ > MaxTracked) {
        Follow(ch);
        Settle(ch);
        dirty_ = clip_;
        return;
    }
    for (qint64 s = tail_; s < ch.TailSeq(); ++s) {
        if (ChartChannel::IsGap(ch.YAt(s))) {
            // The trace breaks; a lone reading before it may become a dot.
            if (hasLast_) Add(lastCol_, lastRow_, lastCol_, lastRow_);
            hasLast_ = false;
            continue;
        }
        const int c = xMap_(ch.XAt(s));
        const int r = Row(ch.YAt(s));
        if (!hasLast_) {
            // A lone point draws nothing.
            hasLast_ = true;
            runLo_ = runHi_ = r;
            runDrawn_ = false;
        } else if (c == lastCol_) {
            // Within the column's drawn extent the point retraces pixels already coloured.
            if (!runDrawn_ || r < runLo_ || r > runHi_) {
                runLo_ = std::min(runLo_, r);
                runHi_ = std::max(runHi_, r);
                Add(c, runLo_, c, runHi_);
            }
            runDrawn_ = true;  // two points or more: the run's vertical segment is drawn
        } else {
            Add(lastCol_, lastRow_, c, r);
            runLo_ = runHi_ = r;
            // A level join colours its end pixel exactly; others may land a column aside.
            runDrawn_ = r == lastRow_;
        }
        lastCol_ = c;
        lastRow_ = r;
    }
    tail_ = ch.TailSeq();
}
