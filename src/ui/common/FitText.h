// Windows laid out in fixed pixels for the design's small face grow, all in proportion, when the
// desktop's font needs more room, so that no word is cut off.
#pragma once

#include <QSize>

class QWidget;

// The room a control needs to show its words whole in its font (an invalid size for a control
// without words of its own: a list, a gauge, a frame).
QSize TextRoom(const QWidget *control);

// How much the window's fixed-geometry children would have to grow, all alike, for each to
// hold its words: 1 when they fit as placed.
double GrowthToFit(const QWidget *window);

// Grows the window's children that no layout places, and the window's fixed size, by
// GrowthToFit (nothing when everything fits). Returns the factor used.
double GrowToFit(QWidget *window);
