// Contrast as the eye gets it from a rendered window: the colours of an area of a screenshot.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <algorithm>

#include "ui/common/ColorScheme.h"

// The pixel colours of an area, most frequent first.
inline QList<QRgb> Colours(const QImage &img, const QRect &area) {
    QHash<QRgb, int> count;
    const QRect within = area & img.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            ++count[img.pixel(x, y) & 0xFFFFFF];
    QList<QRgb> colours = count.keys();
    std::sort(colours.begin(), colours.end(),
              [&](QRgb a, QRgb b) { return count[a] != count[b] ? count[a] > count[b] : a < b; });
    return colours;
}

// The background of an area: the mean of its most common shade, so that a gradient (a button's
// face) counts as one colour.
inline QColor Background(const QImage &img, const QRect &area) {
    constexpr int Shades = 24;
    QList<QList<QRgb>> byShade(Shades);
    const QRect within = area & img.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            const int shade = std::min(Shades - 1, int(RelativeLuminance(QColor(c)) * Shades));
            byShade[shade].append(c);
        }
    const auto most =
        std::max_element(byShade.begin(), byShade.end(),
                         [](const auto &a, const auto &b) { return a.size() < b.size(); });
    if (most->isEmpty()) return {};
    double r = 0, g = 0, b = 0;
    for (QRgb c : *most) {
        r += qRed(c);
        g += qGreen(c);
        b += qBlue(c);
    }
    const double n = double(most->size());
    return QColor(int(r / n + 0.5), int(g / n + 0.5), int(b / n + 0.5));
}

// The strongest contrast between the area's background and any colour drawn on it: what the
// eye gets from text or a line.
inline double DrawnContrast(const QImage &img, const QRect &area) {
    const QColor background = Background(img, area);
    double best = 1.0;
    for (QRgb c : Colours(img, area))
        best = std::max(best, ContrastRatio(background, QColor(c)));
    return best;
}
