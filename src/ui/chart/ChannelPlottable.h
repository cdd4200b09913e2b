// The chart's trace as a QCustomPlot plottable: draws the ring buffer's points in the order they
// were added, reduced to a few segments per pixel column (see ChartTrace).
#pragma once

#include <QLine>
#include <QPen>
#include <QRect>
#include <vector>

#include "chart/ChartTrace.h"
#include "ui/chart/QcpAdapter.h"

class ChartChannel;
class QPainter;

// The axis' value-to-pixel mapping for its current range.
PixelMap AxisPixelMap(const QCPAxis *axis);

// Buffers reused from one draw to the next.
struct TraceScratch {
    std::vector<QLine> lines;
};

// Draws the points that can show within clip, aliased, with pen; leaves the painter's render
// hints and pen changed.
void DrawTrace(QPainter &painter, const ChartChannel &channel, const PixelMap &xMap,
               const PixelMap &yMap, const QRect &clip, const QPen &pen, TraceScratch &scratch);

class ChannelPlottable : public QcpPlottableAdapter {
public:
    ChannelPlottable(QCPAxis *keyAxis, QCPAxis *valueAxis, const ChartChannel &channel);

    double selectTest(const QPointF &pos, bool onlySelectable,
                      QVariant *details = nullptr) const override;
    QCPRange getKeyRange(bool &foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

    // On screen the plot paints the trace itself, between its cached layers, so that new points
    // repaint a few columns instead of the whole plot; the plot's own buffers then leave it out.
    // Printing and export draw it through the plot as usual.
    void SetPaintedByPlot(bool on) { paintedByPlot_ = on; }
    // The area the plot's layer clips the trace to.
    QRect TraceClip() const;
    // Draws the trace on screen within the part region of the plot, with the plot's painter
    // (which is left without a clip of its own).
    void PaintOnScreen(QPainter &painter, const QRect &region);

protected:
    void draw(QCPPainter *painter) override;
    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override;

private:
    QPen TracePen(bool screen) const;

    const ChartChannel &channel_;
    TraceScratch scratch_;
    bool paintedByPlot_ = false;
};
