/*
 * Draws the program icon with QPainter at five sizes and bundles the pixmaps into one QIcon: a
 * white rounded square, a gauge arc with ticks, a red needle and a dark hub. Every length is a
 * fraction of the side, so each size is the same picture scaled.
 */
#include "ui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {
QPixmap Draw(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(QPen(QColor(40, 40, 40), s / 16));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.12, s * 0.12);
    // A 120-degree scale with a red needle: the program's gauge in small.
    const QPointF pivot(s / 2, s * 0.78);
    const qreal r = s * 0.56;
    p.setPen(QPen(Qt::black, s / 24));
    // Qt measures arc angles in sixteenths of a degree, so this arc runs from 30 to 150 degrees,
    // opening upward.
    p.drawArc(QRectF(pivot.x() - r, pivot.y() - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    for (int i = 0; i <= 4; ++i) {
        // Gives five ticks, at 150, 120, 90, 60 and 30 degrees.
        const qreal a = qDegreesToRadians(150.0 - 30.0 * i);
        // The sine is negated because screen y grows downward.
        const QPointF dir(qCos(a), -qSin(a));
        p.drawLine(pivot + dir * r * 0.82, pivot + dir * r);
    }
    const qreal a = qDegreesToRadians(60.0);
    p.setPen(QPen(QColor(200, 0, 0), s / 14, Qt::SolidLine, Qt::RoundCap));
    // The needle points at 60 degrees and reaches 90% of the radius, short of the arc.
    p.drawLine(pivot, pivot + QPointF(qCos(a), -qSin(a)) * r * 0.9);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(pivot, s / 14, s / 14);
    return pm;
}
}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128})
        icon.addPixmap(Draw(size));
    return icon;
}
