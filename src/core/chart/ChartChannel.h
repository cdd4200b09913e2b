// The chart's points: a ring buffer of (day number, reading) pairs held in fixed chunks taken as
// points arrive, with a min/max summary per block so that a zoomed-out draw stays cheap.
#pragma once

#include <QtGlobal>
#include <deque>
#include <memory>

class ChartChannel {
public:
    // Summaries on three levels (block, group, chunk), so that a draw of many points visits
    // each pixel column's boundary at a few dozen summaries and points.
    static constexpr int BlockShift = 5;
    static constexpr int BlockPoints = 1 << BlockShift;  // points per summary block
    static constexpr int GroupShift = 8;
    static constexpr int GroupPoints = 1 << GroupShift;  // points per group of blocks
    static constexpr int ChunkShift = 12;
    static constexpr int ChunkPoints = 1 << ChunkShift;  // points per allocation
    static constexpr int BlocksPerChunk = ChunkPoints / BlockPoints;
    static constexpr int GroupsPerChunk = ChunkPoints / GroupPoints;

    // Extremes of the points of one block (or of one whole chunk), in any order of x, and the
    // y of its first and last point, so that a draw need not touch the points themselves. Gaps
    // (see Add) take no part: yFirst and yLast are the first and last readings, and a span of
    // gaps alone has yMin +inf, yMax -inf and NaN first and last.
    struct Summary {
        double xMin;
        double xMax;
        float yMin;
        float yMax;
        float yFirst;
        float yLast;
        bool gaps;  // some of its points are gaps
    };

    explicit ChartChannel(qint64 capacity = 10000);
    ~ChartChannel();
    ChartChannel(const ChartChannel &) = delete;
    ChartChannel &operator=(const ChartChannel &) = delete;

    // Appends a point; when the ring is full the oldest point goes. x may be smaller than the
    // previous x. A NaN x is refused (false); a NaN y is a gap: a time at which there was no
    // reading (the radio silent or lost), drawn as a break in the trace, never as a value.
    // y beyond float range is clamped.
    bool Add(double x, double y);
    static bool IsGap(float y) { return y != y; }
    // A summary of gaps alone.
    static bool AllGaps(const Summary &s) { return !(s.yMin <= s.yMax); }
    // Removes every point and gives the memory back; the requested capacity applies again.
    void Clear();
    // Changes at every Clear, when the numbering of the points starts again at 0, so that a
    // reader that keeps sequence numbers between events knows they no longer hold.
    quint64 Generation() const { return generation_; }

    // Sets the ring length; the newest points that fit stay.
    void SetCapacity(qint64 points);
    // Points the ring holds at most: the requested length, or less after a failed allocation.
    qint64 Capacity() const { return capacity_; }
    qint64 RequestedCapacity() const { return requested_; }
    // True when memory ran out and the ring was limited to what it had obtained.
    bool Limited() const { return capacity_ < requested_; }

    // A ceiling on the bytes of point storage; allocations beyond it fail as when the system
    // has no memory left. Negative: no ceiling.
    void SetMemoryLimit(qint64 bytes) { memoryLimit_ = bytes; }
    qint64 MemoryBytes() const;
    static constexpr qint64 ChunkBytes();

    qint64 Count() const { return tail_ - head_; }
    bool IsEmpty() const { return tail_ == head_; }
    // x of the oldest and newest point, -1 when empty.
    double FirstX() const { return IsEmpty() ? -1.0 : XAt(head_); }
    double LastX() const { return IsEmpty() ? -1.0 : lastX_; }
    // Mean of y over every reading held (gaps left out), 0 when there is none.
    double MeanY() const;
    // Gaps among the points held.
    qint64 Gaps() const { return gaps_; }

    // Point i, 0 being the oldest.
    double X(qint64 i) const { return XAt(head_ + i); }
    float Y(qint64 i) const { return YAt(head_ + i); }
    // First index whose x is at least x, found by bisection as if x ascended; Count() if none.
    qint64 LowerBound(double x) const;

    // Access by sequence number: points are numbered from 0 since the last Clear; the live
    // ones are HeadSeq() to TailSeq() - 1. Blocks and chunks start at multiples of their size.
    qint64 HeadSeq() const { return head_; }
    qint64 TailSeq() const { return tail_; }
    double XAt(qint64 seq) const { return chunkOf(seq)->x[seq & ChunkMask]; }
    float YAt(qint64 seq) const { return chunkOf(seq)->y[seq & ChunkMask]; }
    const double *XData(qint64 seq) const { return &chunkOf(seq)->x[seq & ChunkMask]; }
    const float *YData(qint64 seq) const { return &chunkOf(seq)->y[seq & ChunkMask]; }
    // Summary of the block holding seq; covers the whole block once it is complete.
    const Summary &BlockSummary(qint64 seq) const {
        return chunkOf(seq)->block[(seq & ChunkMask) >> BlockShift];
    }
    // The summaries of all blocks of the chunk holding seq.
    const Summary *BlockSummaries(qint64 seq) const { return chunkOf(seq)->block; }
    // The summaries of all groups of the chunk holding seq; a group's is valid once complete.
    const Summary *GroupSummaries(qint64 seq) const { return chunkOf(seq)->group; }
    // Summary of the chunk holding seq; valid only once the chunk is complete.
    const Summary &ChunkSummary(qint64 seq) const { return slotOf(seq).whole; }

private:
    static constexpr qint64 ChunkMask = ChunkPoints - 1;
    static constexpr qint64 BlockMask = BlockPoints - 1;
    static constexpr qint64 GroupMask = GroupPoints - 1;
    // Exact recomputation of the running total after this many completed chunks.
    static constexpr int RecomputeEvery = 256;

    struct Chunk {
        double x[ChunkPoints];
        float y[ChunkPoints];
        Summary block[BlocksPerChunk];
        Summary group[GroupsPerChunk];
    };
    // A chunk with what is known of it once complete, kept together so that a zoomed-out draw
    // and the exact re-summing walk a compact list instead of every chunk's memory.
    struct Slot {
        std::unique_ptr<Chunk> chunk;
        Summary whole{};
        double sum = 0.0;  // of all its y
        qint64 gaps = 0;   // of its points
    };

    // Sum with running compensation, so that adding and removing chunk sums does not drift.
    struct Total {
        double sum = 0.0;
        double carry = 0.0;
        void Add(double v);
        double Value() const { return sum + carry; }
    };

    const Slot &slotOf(qint64 seq) const {
        return chunks_[static_cast<size_t>((seq >> ChunkShift) - frontChunk_)];
    }
    Chunk *chunkOf(qint64 seq) const { return slotOf(seq).chunk.get(); }
    bool StartChunk();
    void CompleteGroup();
    void CompleteChunk();
    void ReleaseHeadChunk();
    void DropTo(qint64 newHead);
    void DropOne();  // the head point, counted out of the sums
    void LimitToHeld();
    void RecomputeTotal();
    std::unique_ptr<Chunk> Allocate();
    qint64 ChunksHeld() const { return qint64(chunks_.size()) + (spare_ ? 1 : 0); }

    std::deque<Slot> chunks_;       // front holds head_, back holds tail_ - 1
    std::unique_ptr<Chunk> spare_;  // a released chunk kept for the next one
    Chunk *tailChunk_ = nullptr;
    qint64 frontChunk_ = 0;  // chunk number of chunks_.front()
    qint64 head_ = 0;
    qint64 tail_ = 0;
    qint64 capacity_ = 0;
    qint64 requested_ = 0;
    qint64 memoryLimit_ = -1;
    double lastX_ = -1.0;
    quint64 generation_ = 0;
    Total complete_;              // sums of the complete chunks held
    double tailSum_ = 0.0;        // y added to the incomplete tail chunk
    double headDropped_ = 0.0;    // y already dropped from the head chunk
    qint64 gaps_ = 0;             // gaps among the points held
    qint64 tailGaps_ = 0;         // gaps in the incomplete tail chunk
    qint64 headDroppedGaps_ = 0;  // gaps already dropped from the head chunk
    int completedSinceRecompute_ = 0;
};

constexpr qint64 ChartChannel::ChunkBytes() {
    return sizeof(Chunk);
}
