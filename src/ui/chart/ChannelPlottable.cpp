/*
 * Draws a ChartChannel as a QCustomPlot plottable. Each axis range becomes a linear pixel map, and
 * DrawTrace reduces the channel to the line segments inside a clip rectangle and paints them
 * without antialiasing. The trace reaches the screen either through the layer's draw or through
 * PaintOnScreen, which is given a painter and a region to repaint. Key and value ranges come from
 * the channel, with gaps skipped.
 */
#include "ui/chart/ChannelPlottable.h"

#include <QPainter>
#include <algorithm>

#include "chart/ChartChannel.h"

// A pixel is origin plus (coordinate minus lower) times scale. For a range 0 to 10 over pixels 50
// to 550, scale is 50 and coordinate 4 maps to pixel 250.
PixelMap AxisPixelMap(const QCPAxis *axis) {
    const QCPRange r = axis->range();
    PixelMap m;
    m.lower = r.lower;
    m.origin = axis->coordToPixel(r.lower);
    m.scale = (axis->coordToPixel(r.upper) - m.origin) / r.size();
    return m;
}

void DrawTrace(QPainter &painter, const ChartChannel &channel, const PixelMap &xMap,
               const PixelMap &yMap, const QRect &clip, const QPen &pen, TraceScratch &scratch) {
    // Scratch keeps its buffer between paints; clearing it means only this paint's segments are
    // drawn.
    scratch.lines.clear();
    ReduceTraceInClip(channel, xMap, yMap, clip, scratch.lines);
    if (scratch.lines.empty()) return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.drawLines(scratch.lines.data(), int(scratch.lines.size()));
}

ChannelPlottable::ChannelPlottable(QCPAxis *keyAxis, QCPAxis *valueAxis,
                                   const ChartChannel &channel)
    : QcpPlottableAdapter(keyAxis, valueAxis), channel_(channel) {
    setAntialiased(false);
    setSelectable(QCP::stNone);
}

// Returning -1 tells QCustomPlot that no point is on this plottable, so clicks never select it.
double ChannelPlottable::selectTest(const QPointF &, bool, QVariant *) const {
    return -1.0;
}

QCPRange ChannelPlottable::getKeyRange(bool &foundRange, QCP::SignDomain) const {
    foundRange = !channel_.IsEmpty();
    return foundRange ? QCPRange(channel_.FirstX(), channel_.LastX()) : QCPRange();
}

QCPRange ChannelPlottable::getValueRange(bool &foundRange, QCP::SignDomain,
                                         const QCPRange &) const {
    // Readings only: gaps have no value.
    double lo = qInf(), hi = -qInf();
    // With no readings, lo stays infinite and hi minus infinite, so foundRange is false. Readings
    // 3 and -1 around a gap give the range -1 to 3.
    for (qint64 i = 0; i < channel_.Count(); ++i) {
        const float y = channel_.Y(i);
        if (ChartChannel::IsGap(y)) continue;
        lo = std::min<double>(lo, y);
        hi = std::max<double>(hi, y);
    }
    foundRange = lo <= hi;
    return foundRange ? QCPRange(lo, hi) : QCPRange();
}

QPen ChannelPlottable::TracePen(bool screen) const {
    QPen pen = this->pen();
    // Exports get a real line width; the screen a one-pixel cosmetic line.
    pen.setWidthF(screen ? 0.0 : 1.0);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

QRect ChannelPlottable::TraceClip() const {
    return LayerClip();
}

void ChannelPlottable::draw(QCPPainter *painter) {
    // The layer saves and restores the painter around each of its layerables.
    if (!keyAxis() || !valueAxis()) return;
    const bool screen = !painter->modes().testFlag(QCPPainter::pmNoCaching);
    // On screen, draw steps aside when paintedByPlot_ is set and leaves the trace to
    // PaintOnScreen. Painters in no-caching mode, such as exports, always draw here.
    if (screen && paintedByPlot_) return;
    DrawTrace(*painter, channel_, AxisPixelMap(keyAxis()), AxisPixelMap(valueAxis()), LayerRect(),
              TracePen(screen), scratch_);
}

void ChannelPlottable::PaintOnScreen(QPainter &painter, const QRect &region) {
    if (!keyAxis() || !valueAxis() || !realVisibility()) return;
    // Only the part of the layer inside the repainted region is drawn, and nothing when the two do
    // not overlap.
    const QRect clip = TraceClip() & region;
    if (clip.isEmpty()) return;
    // The painter is the plot's own, for this paint: only the clip needs undoing.
    painter.setClipRect(clip);
    DrawTrace(painter, channel_, AxisPixelMap(keyAxis()), AxisPixelMap(valueAxis()), clip,
              TracePen(true), scratch_);
    painter.setClipping(false);
}

void ChannelPlottable::drawLegendIcon(QCPPainter *painter, const QRectF &rect) const {
    painter->setPen(pen());
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}
