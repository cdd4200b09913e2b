#include "chart/ChartPacer.h"

#include <algorithm>
#include <cmath>

#include "chart/ChartChannel.h"
#include "chart/SampleClock.h"

void ChartPacer::Drawn(const ChartChannel &channel, const PixelMap &xMap, const PixelMap &yMap,
                       const QRect &clip) {
    damage_.Reset(channel, xMap, yMap, clip);
    // The time axis' pixels per day: a column's time in milliseconds.
    const double columnMs = xMap.scale != 0.0 ? 86400000.0 / std::abs(xMap.scale) : 0.0;
    intervalMs_ =
        int(std::clamp(columnMs / 2.0, double(RedrawIntervalMs), double(SlowRedrawIntervalMs)));
}

qint64 ChartPacer::RedrawWaitMs(qint64 nowMs) const {
    if (!redrawnAtMs_) return 0;
    return std::clamp<qint64>(intervalMs_ - (nowMs - *redrawnAtMs_), 0, intervalMs_);
}

std::optional<qint64> ChartPacer::NextRedrawMs() const {
    if (!redrawnAtMs_) return std::nullopt;
    return *redrawnAtMs_ + intervalMs_;
}

std::optional<qint64> ChartPacer::ReadingLateMs() const {
    // Less than a second apart counts as regular.
    if (!lastReadingMs_ || !readingGapMs_ || *readingGapMs_ <= 0 || *readingGapMs_ >= 1000)
        return std::nullopt;
    return *lastReadingMs_ + *readingGapMs_ * 3 / 2;
}

qint64 ChartPacer::RedrawDelayMs(qint64 nowMs) const {
    qint64 wait = RedrawWaitMs(nowMs);
    if (const std::optional<qint64> late = ReadingLateMs()) wait = std::max(wait, *late - nowMs);
    return std::max<qint64>(wait, 0);
}

void ChartPacer::ReadingArrived(qint64 nowMs) {
    if (lastReadingMs_) readingGapMs_ = nowMs - *lastReadingMs_;
    lastReadingMs_ = nowMs;
}

qint64 ChartPacer::SampleWakeMs(const SampleClock &clock, const ChartChannel &ch) {
    qint64 wake = clock.NextDueMs();
    // Ticks at the held reading that land in the newest column, over rows its run already
    // coloured, change nothing: the wake-up waits for the first tick in the next column. The
    // ticks run forward until the clock is put back, which asks again.
    if (ch.TailSeq() > ch.HeadSeq() && damage_.NewestRunCovers(ch, clock.HeldSample()) &&
        damage_.Column(clock.SampleTime + clock.SampleStep) == damage_.Column(ch.LastX())) {
        const PixelMap &x = damage_.XMap();
        wake = clock.DueMsOfTickReaching(x.ValueAt(x(ch.LastX()) + 0.5));
    }
    if (const std::optional<qint64> redraw = NextRedrawMs()) wake = std::max(wake, *redraw);
    // Readings coming regularly bring the ticks with them: the wake-up is only for a late one.
    if (const std::optional<qint64> late = ReadingLateMs()) wake = std::max(wake, *late);
    return wake;
}
