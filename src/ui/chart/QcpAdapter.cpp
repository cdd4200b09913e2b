#include "ui/chart/QcpAdapter.h"

namespace {
// QCPAxis works out its ticks in a protected member, which its axis rect calls for every axis
// at each layout; a scroll needs it for the time axis alone.
struct AxisTicks : QCPAxis {
    using QCPAxis::setupTickVectors;
};
constexpr void (QCPAxis::*SetUpTickVectors)() = &AxisTicks::setupTickVectors;
}  // namespace

const QcpPlotAdapter::PaintBufferList &QcpPlotAdapter::PaintBuffers() const {
    return mPaintBuffers;
}

void QcpPlotAdapter::ReplacePaintBuffers(const PaintBufferList &buffers) {
    mPaintBuffers = buffers;
}

bool QcpPlotAdapter::Replotting() const {
    return mReplotting;
}

QBrush QcpPlotAdapter::BackgroundBrush() const {
    return mBackgroundBrush;
}

void QcpPlotAdapter::DrawLayers(QCPPainter *painter) {
    QCustomPlot::draw(painter);
}

void QcpPlotAdapter::SetUpTicks(QCPAxis *axis) {
    (axis->*SetUpTickVectors)();
}

QRect QcpPlottableAdapter::LayerRect() const {
    return clipRect();
}

QRect QcpPlottableAdapter::LayerClip() const {
    // As QCPLayer::draw clips each of its layerables.
    return clipRect().translated(0, -1);
}
