// Which pixels of the drawn trace new points can have changed, with the axes standing: a point
// that only retraces its column's pixels, or whose segment lies wholly outside the view, changes
// nothing, and any other one changes a few columns, so that the screen repaints only those.
#pragma once

#include <QRect>

#include "chart/ChartTrace.h"

class ChartChannel;

class TraceDamage {
public:
    // The trace has just been drawn in full from the channel with these maps, clipped to clip.
    void Reset(const ChartChannel &channel, const PixelMap &xMap, const PixelMap &yMap,
               const QRect &clip);
    // The part of the clip that may differ from what was drawn, since the last Reset or Take;
    // empty when nothing can (or nothing was drawn yet). The channel's state counts as drawn
    // afterwards.
    QRect Take(const ChartChannel &channel);
    // Whether Take would find anything to repaint now. The new points count as looked at: what
    // they changed waits for Take.
    bool Pending(const ChartChannel &channel);

    // Whether the newest column's run is drawn through, with nothing new since, over the row of
    // y: then another point at y changes nothing unless it lands in another column.
    bool NewestRunCovers(const ChartChannel &channel, double y);
    // The pixel column of x in the last drawing, and the time axis' map it was drawn with.
    int Column(double x) const { return xMap_(x); }
    const PixelMap &XMap() const { return xMap_; }

    // Beyond this many new points at once, the whole trace is taken as changed.
    static constexpr qint64 MaxTracked = 65536;

private:
    void Follow(const ChartChannel &channel);
    // Adds what the points since the last look changed to dirty_.
    void Advance(const ChartChannel &channel);
    void Settle(const ChartChannel &channel);
    int Row(double y) const;
    void Add(int c0, int r0, int c1, int r1);

    bool drawn_ = false;
    bool settled_ = false;  // the state below was worked out for tail_
    PixelMap xMap_;
    PixelMap yMap_;
    QRect clip_;
    quint64 generation_ = 0;
    qint64 tail_ = 0;
    qint64 headAtDraw_ = 0;
    qint64 visibleFrom_ = 0;  // the first point a full draw may use
    bool hasLast_ = false;
    int lastCol_ = 0;
    int lastRow_ = 0;
    // Pixel rows the run of points in the last column spans, and whether they are known to be
    // coloured already (by the run's vertical segment, or by a level segment into it).
    int runLo_ = 0;
    int runHi_ = 0;
    bool runDrawn_ = false;
    QRect dirty_;
};
