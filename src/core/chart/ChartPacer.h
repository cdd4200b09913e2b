// The pace of a chart's picture: when it is redrawn (at most every RedrawIntervalMs, and no more
// often than twice a pixel column's time when a column spans longer), which part
// of it new points changed, and when the sample clock must wake the program for a tick the
// picture can show. It decides on values alone; the plot tells it what it drew and when, the
// window redraws when it says, and the chart sets the sample clock's wake-up from its answer.
#pragma once

#include <QRect>
#include <optional>

#include "chart/TraceDamage.h"

class ChartChannel;
class SampleClock;

class ChartPacer {
public:
    // Redraws and repaints follow changes at most this often (about 30 a second)...
    static constexpr int RedrawIntervalMs = 34;
    // ...and, where a pixel column spans longer than two intervals, twice a column's time, up
    // to this: the default view's column is 220 ms, whose growth ten redraws a second show as
    // well as thirty (several charts open each save a third of their wake-ups and paints).
    static constexpr int SlowRedrawIntervalMs = 100;

    // The trace was just drawn in full from channel with these maps, clipped to clip.
    void Drawn(const ChartChannel &channel, const PixelMap &xMap, const PixelMap &yMap,
               const QRect &clip);
    // The interval redraws keep to now, from the last full drawing's time axis.
    int IntervalMs() const { return intervalMs_; }
    // The part of the drawn trace that new points changed since it was drawn or this was last
    // asked (empty: nothing to repaint); those points count as shown afterwards.
    QRect TakeDamage(const ChartChannel &channel) { return damage_.Take(channel); }
    // Whether TakeDamage would find anything to repaint now.
    bool DamagePending(const ChartChannel &channel) { return damage_.Pending(channel); }

    // The picture was redrawn or repainted at nowMs (the sample clock's ClockMs).
    void Redrawn(qint64 nowMs) { redrawnAtMs_ = nowMs; }
    // How long a redraw asked for at nowMs waits, to keep to the interval (0: none). A clock put
    // back (by a test) waits no longer than an interval.
    qint64 RedrawWaitMs(qint64 nowMs) const;
    // The soonest a redraw may come after the last one; none before the first.
    std::optional<qint64> NextRedrawMs() const;
    // Whether a redraw asked for at nowMs goes at once: also a little before its time, so that
    // readings spaced a little under the interval (a radio's, with their jitter) are drawn in
    // their own pass rather than at a wake-up of their own a few milliseconds later.
    bool RedrawNow(qint64 nowMs) const { return RedrawWaitMs(nowMs) <= RedrawSlackMs; }
    static constexpr int RedrawSlackMs = 6;

    // How long a redraw asked for at nowMs, and not due yet, waits: to its time, or while
    // readings come regularly, until the next one is late (it redraws in its own pass).
    qint64 RedrawDelayMs(qint64 nowMs) const;

    // A reading arrived at nowMs. While readings come regularly, the next one takes the ticks
    // due by then and the picture follows in its pass: the sample clock need not wake for them
    // unless it stays away longer than they have been coming.
    void ReadingArrived(qint64 nowMs);

    // When (ClockMs) the sample clock must wake: for the first tick of the next pixel column
    // once the newest column is drawn through over the rows of the reading the ticks will take
    // (another point there changes no pixel), else for the next tick; never sooner than the
    // next redraw, as the picture would not show it sooner.
    qint64 SampleWakeMs(const SampleClock &clock, const ChartChannel &channel);

private:
    // When the next reading is late (half a gap past its time), while readings come regularly.
    std::optional<qint64> ReadingLateMs() const;

    TraceDamage damage_;
    int intervalMs_ = RedrawIntervalMs;
    std::optional<qint64> redrawnAtMs_;  // the last redraw
    std::optional<qint64> lastReadingMs_;
    std::optional<qint64> readingGapMs_;  // between the last two readings
};
