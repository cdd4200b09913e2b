/*
 * Holds chart points by sequence number in a deque of fixed chunks, head_ and tail_ marking the
 * live range. Add writes into the tail chunk, keeps the block summary current and, at group and
 * chunk ends, merges blocks into group summaries and groups into the chunk summary. Old points
 * leave one at a time or, when a whole chunk goes, by releasing it into a single spare for reuse.
 * The mean comes from compensated sums of completed chunks plus the tail chunk's running sum minus
 * what was dropped from the head chunk. When a chunk cannot be obtained, the ring shrinks to the
 * chunks already held.
 */
#include "chart/ChartChannel.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <new>

Q_LOGGING_CATEGORY(lcChartChannel, "dorv.chart.channel")

namespace {
// Starting bounds of a block that begins with a gap, so the first reading's min and max replace
// them.
constexpr float Inf = std::numeric_limits<float>::infinity();
}  // namespace

// Neumaier compensation: the low bits lost from the smaller operand go to carry. With sum 1e16 and
// v 1, t stays 1e16 and carry gains 1.
void ChartChannel::Total::Add(double v) {
    const double t = sum + v;
    if (std::fabs(sum) >= std::fabs(v))
        carry += (sum - t) + v;
    else
        carry += (v - t) + sum;
    sum = t;
}

ChartChannel::ChartChannel(qint64 capacity) {
    SetCapacity(capacity);
}

ChartChannel::~ChartChannel() = default;

bool ChartChannel::Add(double x, double y) {
    if (std::isnan(x)) return false;
    const bool gap = std::isnan(y);
    // Infinite y is clamped to the float range too, so only gaps are non-finite.
    const float fy = gap            ? std::numeric_limits<float>::quiet_NaN()
                     : y > FLT_MAX  ? FLT_MAX
                     : y < -FLT_MAX ? -FLT_MAX
                                    : static_cast<float>(y);
    if (tail_ - head_ >= capacity_) {
        // With capacity 0 nothing can be held.
        if (capacity_ <= 0) return false;
        // Drop first, so that a chunk emptied by it can take the new point.
        DropOne();
        // When the drop leaves head_ at a chunk boundary, the emptied head chunk becomes the spare
        // that StartChunk reuses for this point.
        if ((head_ & ChunkMask) == 0) ReleaseHeadChunk();
    }
    const qint64 off = tail_ & ChunkMask;
    if (off == 0 && !StartChunk()) return false;
    Chunk *c = tailChunk_;
    c->x[off] = x;
    c->y[off] = fy;
    Summary &b = c->block[off >> BlockShift];
    // Chunk memory is uninitialised, so the first point of a block overwrites its summary rather
    // than merging into it.
    if ((off & BlockMask) == 0) {
        b = gap ? Summary{x, x, Inf, -Inf, fy, fy, true} : Summary{x, x, fy, fy, fy, fy, false};
    } else {
        b.xMin = std::min(b.xMin, x);
        b.xMax = std::max(b.xMax, x);
        b.gaps = b.gaps || gap;
        if (!gap) {
            b.yMin = std::min(b.yMin, fy);
            b.yMax = std::max(b.yMax, fy);
            if (IsGap(b.yFirst)) b.yFirst = fy;
            b.yLast = fy;
        }
    }
    if (gap) {
        ++gaps_;
        ++tailGaps_;
    } else {
        tailSum_ += fy;
    }
    lastX_ = x;
    ++tail_;
    // Since 4096 is a multiple of 256, every chunk end is also a group end, so the chunk is
    // completed only after its last group.
    if ((tail_ & GroupMask) == 0) {
        CompleteGroup();
        if ((tail_ & ChunkMask) == 0) CompleteChunk();
    }
    return true;
}

std::unique_ptr<ChartChannel::Chunk> ChartChannel::Allocate() {
    // spare_ counts against the limit, being memory still held.
    if (memoryLimit_ >= 0 && (ChunksHeld() + 1) * ChunkBytes() > memoryLimit_) return nullptr;
    // Uninitialised on purpose: pages are touched only as points arrive.
    return std::unique_ptr<Chunk>(new (std::nothrow) Chunk);
}

bool ChartChannel::StartChunk() {
    std::unique_ptr<Chunk> c = std::move(spare_);
    if (!c) c = Allocate();
    if (!c) {
        // May release the head chunk into spare_ while dropping points to fit the reduced
        // capacity, giving a chunk without new memory.
        LimitToHeld();
        c = std::move(spare_);
        if (!c || capacity_ <= 0) return false;
    }
    // An empty deque lets numbering restart at the tail's chunk, so slotOf keeps indexing from
    // chunk number tail_ >> ChunkShift.
    if (chunks_.empty()) frontChunk_ = tail_ >> ChunkShift;
    try {
        chunks_.push_back(Slot{std::move(c)});
    } catch (const std::bad_alloc &) {
        LimitToHeld();
        return false;
    }
    tailChunk_ = chunks_.back().chunk.get();
    return true;
}

namespace {
// The summary of n consecutive summaries.
ChartChannel::Summary Merge(const ChartChannel::Summary *s, int n) {
    ChartChannel::Summary w = s[0];
    for (int k = 1; k < n; ++k) {
        w.xMin = std::min(w.xMin, s[k].xMin);
        w.xMax = std::max(w.xMax, s[k].xMax);
        w.yMin = std::min(w.yMin, s[k].yMin);
        w.yMax = std::max(w.yMax, s[k].yMax);
        w.gaps = w.gaps || s[k].gaps;
        // Gaps have no first or last reading.
        if (ChartChannel::IsGap(w.yFirst)) w.yFirst = s[k].yFirst;
        if (!ChartChannel::IsGap(s[k].yLast)) w.yLast = s[k].yLast;
    }
    return w;
}
}  // namespace

void ChartChannel::CompleteGroup() {
    constexpr int BlocksPerGroup = GroupPoints / BlockPoints;
    // Group of the point just added: with tail_ 512, (511 & 4095) >> 8 is group 1, merged from
    // blocks 8 to 15.
    const qint64 g = ((tail_ - 1) & ChunkMask) >> GroupShift;
    tailChunk_->group[g] = Merge(&tailChunk_->block[g * BlocksPerGroup], BlocksPerGroup);
}

void ChartChannel::CompleteChunk() {
    Slot &slot = chunks_.back();
    const Chunk *c = slot.chunk.get();
    slot.sum = tailSum_;
    slot.gaps = tailGaps_;
    slot.whole = Merge(c->group, GroupsPerChunk);
    // From here on the chunk's sum lives only in complete_ and its slot, and the tail counters
    // restart for the next chunk.
    complete_.Add(tailSum_);
    tailSum_ = 0.0;
    tailGaps_ = 0;
    // Adding and subtracting chunk sums still leaves rounding, so every 256 completed chunks the
    // total is summed afresh.
    if (++completedSinceRecompute_ >= RecomputeEvery) RecomputeTotal();
}

void ChartChannel::ReleaseHeadChunk() {
    // The head chunk is complete: all of its points were added before they could be dropped.
    std::unique_ptr<Chunk> c = std::move(chunks_.front().chunk);
    // The values dropped one by one were part of this sum, so headDropped_ restarts with the
    // chunk.
    complete_.Add(-chunks_.front().sum);
    // The gaps of its points not dropped one by one go with it.
    gaps_ -= chunks_.front().gaps - headDroppedGaps_;
    chunks_.pop_front();
    ++frontChunk_;
    headDropped_ = 0.0;
    headDroppedGaps_ = 0;
    // When the released chunk was also the tail, the ring is empty and the next Add starts a
    // chunk.
    if (c.get() == tailChunk_) tailChunk_ = nullptr;
    if (!spare_) spare_ = std::move(c);
}

void ChartChannel::DropTo(qint64 newHead) {
    while (head_ < newHead) {
        // Whole chunks between head_ and newHead go at once: from head_ 100 to 9000 two chunks are
        // released, then 808 points are dropped one by one.
        const qint64 chunkEnd = ((head_ >> ChunkShift) + 1) << ChunkShift;
        if (newHead >= chunkEnd) {
            head_ = chunkEnd;
            ReleaseHeadChunk();
        } else {
            while (head_ < newHead)
                DropOne();
        }
    }
}

void ChartChannel::DropOne() {
    const float y = chunks_.front().chunk->y[head_ & ChunkMask];
    if (IsGap(y)) {
        ++headDroppedGaps_;
        --gaps_;
    } else {
        headDropped_ += y;
    }
    ++head_;
}

void ChartChannel::LimitToHeld() {
    // A ring of (chunks - 1) whole chunks never spans more chunks than are held now.
    const qint64 held = qint64(chunks_.size());
    // Three chunks held give 8192 points, so the ring fits in them with room to spare.
    const qint64 cap = held > 1 ? (held - 1) * ChunkPoints : 0;
    qCWarning(lcChartChannel) << "no memory for more chart points; ring limited from" << capacity_
                              << "to" << cap << "points";
    capacity_ = std::min(capacity_, cap);
    // Keeps at most capacity_ - 1 points, leaving room for the point being added; a capacity of 0
    // drops every point.
    DropTo(tail_ - std::max<qint64>(0, std::min(Count(), capacity_ - 1)));
    if (capacity_ == 0) DropTo(tail_);
    RecomputeTotal();
}

void ChartChannel::RecomputeTotal() {
    completedSinceRecompute_ = 0;
    Total t;
    // Only chunks below the tail's chunk are complete; the tail chunk's readings are in tailSum_
    // instead.
    const qint64 complete = (tail_ >> ChunkShift) - frontChunk_;
    for (qint64 k = 0; k < complete && k < qint64(chunks_.size()); ++k)
        t.Add(chunks_[size_t(k)].sum);
    complete_ = t;
}

void ChartChannel::Clear() {
    chunks_.clear();
    spare_.reset();
    tailChunk_ = nullptr;
    frontChunk_ = 0;
    head_ = tail_ = 0;
    lastX_ = -1.0;
    complete_ = {};
    tailSum_ = 0.0;
    headDropped_ = 0.0;
    gaps_ = tailGaps_ = headDroppedGaps_ = 0;
    completedSinceRecompute_ = 0;
    // Undoes any limit set after a failed allocation.
    capacity_ = requested_;
    ++generation_;
}

void ChartChannel::SetCapacity(qint64 points) {
    // A negative length becomes 0.
    requested_ = std::max<qint64>(0, points);
    capacity_ = requested_;
    if (Count() > capacity_) {
        DropTo(tail_ - capacity_);
        // The spare is freed so that shrinking gives memory back.
        spare_.reset();
        RecomputeTotal();
    }
}

qint64 ChartChannel::MemoryBytes() const {
    return ChunksHeld() * ChunkBytes();
}

double ChartChannel::MeanY() const {
    // Gaps have no reading, so they count neither in the sum nor in n.
    const qint64 n = Count() - gaps_;
    if (n <= 0) return 0.0;
    return (complete_.Value() + tailSum_ - headDropped_) / double(n);
}

qint64 ChartChannel::LowerBound(double x) const {
    qint64 lo = 0, hi = Count();
    while (lo < hi) {
        // The result is exact only when x ascends; otherwise it is some index where the bisection
        // stops.
        const qint64 mid = lo + (hi - lo) / 2;
        if (X(mid) < x)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}
