/*
 * Keeps a layer group's pixels in one QImage that can be partly redrawn. PlanPartial only records
 * a plan; the next clear() carries it out by shifting pixels and filling the cleared columns, and
 * startPainting() then returns a painter confined to the part left to draw. After reallocation, at
 * a device pixel ratio other than 1, or when the plan's rectangles don't fit, clear() fills the
 * whole image instead. draw() copies the image to a painter.
 */
#include "ui/chart/ChartBuffer.h"

#include <algorithm>
#include <cstring>

ChartBuffer::ChartBuffer(const QSize &size, double devicePixelRatio, bool opaque)
    : QCPAbstractPaintBuffer(size, devicePixelRatio), opaque_(opaque) {
    ChartBuffer::reallocateBuffer();
}

void ChartBuffer::PlanPartial(const QRect &moved, int dx, const QRect &cleared,
                              const QRect &drawn) {
    plan_.partial = true;
    plan_.moved = moved;
    plan_.dx = dx;
    plan_.cleared = cleared;
    plan_.drawn = drawn;
}

void ChartBuffer::reallocateBuffer() {
    setInvalidated();
    image_ = QImage(size() * devicePixelRatio(),
                    opaque_ ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(devicePixelRatio());
    image_.fill(opaque_ ? fill_ : QColor(Qt::transparent));  // shown as such until drawn
    view_ = QImage();
    // Forces the next clear() to fill everything, since moving blank pixels would show nothing
    // drawn.
    lost_ = true;
}

void ChartBuffer::clear(const QColor &) {
    const QColor fill = opaque_ ? fill_ : QColor(Qt::transparent);
    const QRect all = image_.rect();
    // Partial redraws work in device pixels equal to the plot's.
    const bool partial = plan_.partial && !lost_ && devicePixelRatio() == 1.0 &&
                         (plan_.moved.isEmpty() || all.contains(plan_.moved)) &&
                         all.contains(plan_.drawn) && plan_.drawn.contains(plan_.cleared);
    if (!partial) {
        image_.fill(fill);
        drawing_ = all;
        lost_ = false;
        return;
    }
    // Pixels move before the fill; filling first would shift the fresh background along with the
    // old pixels.
    Scroll(plan_.moved, plan_.dx);
    drawing_ = plan_.drawn;
    // Both formats hold a pixel in 32 bits: the few columns are filled without a painter.
    const quint32 pixel = opaque_ ? fill.rgba() | 0xff000000u : 0u;
    const QRect cleared = plan_.cleared;
    for (int y = cleared.top(); y <= cleared.bottom(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(image_.scanLine(y));
        std::fill_n(row + cleared.left(), cleared.width(), pixel);
    }
}

void ChartBuffer::Scroll(const QRect &moved, int dx) {
    if (dx == 0 || moved.isEmpty() || std::abs(dx) >= moved.width()) return;
    const int keep = moved.width() - std::abs(dx);
    // Example: moved.left()=10, width 100, dx=3 gives keep=97, columns 10..106 copied to 13..109;
    // dx=-3 copies 13..109 to 10..106. memmove is needed because the ranges overlap.
    const int from = dx > 0 ? moved.left() : moved.left() - dx;
    const int to = dx > 0 ? moved.left() + dx : moved.left();
    const int bytes = image_.depth() / 8;
    for (int y = moved.top(); y <= moved.bottom(); ++y) {
        uchar *row = image_.scanLine(y);
        std::memmove(row + to * bytes, row + from * bytes, size_t(keep) * bytes);
    }
}

QCPPainter *ChartBuffer::startPainting() {
    if (drawing_ == image_.rect()) return new QCPPainter(&image_);
    if (drawing_.isEmpty()) {
        // Nothing of this buffer changes: the layers draw into a scrap pixel.
        view_ = QImage(1, 1, image_.format());
        return new QCPPainter(&view_);
    }
    // A view of the part being drawn, in the plot's coordinates: the drawing stops at its edges.
    const int bytes = image_.depth() / 8;
    uchar *first = image_.bits() + qsizetype(drawing_.top()) * image_.bytesPerLine() +
                   qsizetype(drawing_.left()) * bytes;
    // The view shares image_'s bytes and stride, so painting lands in image_ while the view's
    // bounds clip it to drawing_.
    view_ =
        QImage(first, drawing_.width(), drawing_.height(), image_.bytesPerLine(), image_.format());
    auto *painter = new QCPPainter(&view_);
    painter->translate(-drawing_.topLeft());
    return painter;
}

void ChartBuffer::draw(QCPPainter *painter) const {
    // The image's device pixel ratio makes it cover the logical size when drawn at the origin.
    if (painter && painter->isActive()) painter->drawImage(0, 0, image_);
}
