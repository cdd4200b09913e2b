// The parts of QCustomPlot below its public interface that the chart's plot relies on, reached
// from here alone: what a library update may change is in this file, and QcpAdapterTest checks
// that the library still behaves as these functions assume.
#pragma once

#include <qcustomplot.h>

// The QCustomPlot release these assumptions were written and checked against.
inline constexpr int QcpReliedVersion = 0x020100;

// A plot whose subclass keeps paint buffers of its own and draws its layers in parts.
class QcpPlotAdapter : public QCustomPlot {
public:
    using QCustomPlot::QCustomPlot;

    using PaintBufferList = QList<QSharedPointer<QCPAbstractPaintBuffer>>;
    // The paint buffers in the order a replot gives them to the layers: the layers up to the first
    // buffered one share the first buffer, and each buffered layer has the next one of its own.
    const PaintBufferList &PaintBuffers() const;

protected:
    // Puts buffers in place of the plot's; a replot keeps them when they are as many as its
    // layers need, and makes only the ones missing.
    void ReplacePaintBuffers(const PaintBufferList &buffers);
    // Whether the layout being updated (updateLayout) is a replot's, not that of an export or of
    // a draw of the subclass' own.
    bool Replotting() const;
    // The brush setBackground() set, which paints the viewport under the buffers.
    QBrush BackgroundBrush() const;
    // Lays the plot out (through updateLayout) and draws every layer, in order, with painter.
    void DrawLayers(QCPPainter *painter);
    // Works out axis' ticks for its current range, as the layout of a replot does for every axis.
    static void SetUpTicks(QCPAxis *axis);
};

// A plottable that draws in step with how its layer clips it.
class QcpPlottableAdapter : public QCPAbstractPlottable {
public:
    using QCPAbstractPlottable::QCPAbstractPlottable;

    // The area the plottable is drawn in: its axis rect.
    QRect LayerRect() const;
    // What its layer clips the painter to while it draws: that area a pixel higher.
    QRect LayerClip() const;
};
