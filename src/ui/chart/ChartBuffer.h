// A paint buffer of the chart plot that can redraw part of itself: when the time axis scrolls by
// whole pixel columns, its pixels move and only what came into view is drawn again.
#pragma once

#include <qcustomplot.h>
#include <QColor>
#include <QImage>
#include <QRect>

class ChartBuffer : public QCPAbstractPaintBuffer {
public:
    // An opaque buffer holds the plot's background (fill) under what is drawn on it, so that the
    // screen copies it without blending; a transparent one holds only what is drawn.
    ChartBuffer(const QSize &size, double devicePixelRatio, bool opaque);

    void SetFill(const QColor &fill) { fill_ = fill; }
    // The next clear() moves the pixels within moved by dx columns (right when positive), then
    // clears only cleared, and the painters that follow draw only within drawn (which holds
    // cleared; what they draw again beyond it must come out the same). Without a plan, or when
    // the buffer's pixels were lost since, the whole buffer is cleared and drawn.
    void PlanPartial(const QRect &moved, int dx, const QRect &cleared, const QRect &drawn);
    void PlanWhole() { plan_ = Plan(); }
    // Holds a whole drawing of that size, in pixels equal to the plot's.
    bool Holds(const QSize &size) const {
        return !lost_ && this->size() == size && devicePixelRatio() == 1.0;
    }
    // The part the last clear() left to draw: the whole buffer or the planned part.
    QRect Drawing() const { return drawing_; }
    const QImage &Image() const { return image_; }

    QCPPainter *startPainting() override;
    void draw(QCPPainter *painter) const override;
    // The colour QCustomPlot passes (transparent) is not used: the buffer clears to its own.
    void clear(const QColor &) override;

protected:
    void reallocateBuffer() override;

private:
    struct Plan {
        bool partial = false;
        QRect moved;
        int dx = 0;
        QRect cleared;
        QRect drawn;
    };
    void Scroll(const QRect &moved, int dx);

    QImage image_;
    QImage view_;  // the part being drawn, sharing image_'s pixels
    const bool opaque_;
    QColor fill_ = Qt::white;
    Plan plan_;
    QRect drawing_;
    bool lost_ = true;  // the pixels were (re)allocated and never drawn
};
