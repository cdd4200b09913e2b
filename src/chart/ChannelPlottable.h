// The chart's trace as a QCustomPlot plottable: draws the ring buffer's points in the order they
// were added, reduced to a few points per pixel column (see ChartTrace).
#pragma once

#include <QPen>
#include <QRect>
#include <qcustomplot.h>
#include <vector>

#include "chart/ChartTrace.h"

class ChartChannel;
class QPainter;

// The axis' value-to-pixel mapping for its current range.
PixelMap AxisPixelMap(const QCPAxis *axis);

// Draws the points that can show within clip as one aliased polyline with pen; scratch holds
// the points between calls.
void DrawTrace(QPainter &painter, const ChartChannel &channel, const PixelMap &xMap,
               const PixelMap &yMap, const QRect &clip, const QPen &pen,
               std::vector<QPoint> &scratch);

class ChannelPlottable : public QCPAbstractPlottable {
public:
    ChannelPlottable(QCPAxis *keyAxis, QCPAxis *valueAxis, const ChartChannel &channel);

    double selectTest(const QPointF &pos, bool onlySelectable,
                      QVariant *details = nullptr) const override;
    QCPRange getKeyRange(bool &foundRange,
                         QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter *painter) override;
    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override;

private:
    const ChartChannel &channel_;
    std::vector<QPoint> points_;
};
