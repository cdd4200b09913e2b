/*
 * A plain-text label that draws its text itself from a fixed-pitch font's glyphs, each character
 * one advance after the last on one baseline, and falls back to QLabel's own painting for anything
 * else. Glyph indexes and advances are cached per character code; a font change drops the cache,
 * and the next paint rebuilds it.
 */
#include "ui/ReadoutLabel.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QVarLengthArray>

ReadoutLabel::ReadoutLabel(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void ReadoutLabel::changeEvent(QEvent *event) {
    // The cache is rebuilt at the next paint.
    if (event->type() == QEvent::FontChange) fontKnown_ = false;
    QLabel::changeEvent(event);
}

void ReadoutLabel::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    // Records which path drew the last frame.
    paintedFromGlyphs_ = paintFromGlyphs(painter);
    if (paintedFromGlyphs_) return;
    // The painter is ended first, because QLabel opens its own painter on the same widget.
    painter.end();
    QLabel::paintEvent(event);
}

bool ReadoutLabel::paintFromGlyphs(QPainter &painter) {
    if (!fontKnown_) {
        raw_ = QRawFont::fromFont(font());
        fixedPitch_ = QFontInfo(font()).fixedPitch() && raw_.isValid();
        // Glyph index 0 is the font's missing glyph, so 0 marks a character not yet looked up.
        glyphs_.fill(0);
        fontKnown_ = true;
    }
    // Only the label's own plain left-aligned look is drawn here.
    if (!fixedPitch_ || textFormat() != Qt::PlainText || frameWidth() != 0 || margin() != 0 ||
        indent() > 0 || (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft)
        return false;
    const QString s = text();
    QVarLengthArray<quint32, 64> indexes(s.size());
    QVarLengthArray<QPointF, 64> positions(s.size());
    const QFontMetricsF fm(font());
    const QRectF area = contentsRect();
    // Centred vertically: a 30 high area starting at 0, with a 20 high font whose ascent is 16,
    // gives 0 + 5 + 16 = 21.
    const qreal baseline = area.top() + (area.height() - fm.height()) / 2 + fm.ascent();
    qreal x = area.left();
    for (int i = 0; i < s.size(); ++i) {
        const ushort c = s.at(i).unicode();
        // Codes beyond the cache fall back to QLabel.
        if (c >= glyphs_.size()) return false;
        if (glyphs_[c] == 0) {
            const QChar ch(c);
            int count = 1;
            quint32 glyph = 0;
            if (!raw_.glyphIndexesForChars(&ch, 1, &glyph, &count) || count != 1 || glyph == 0)
                return false;  // not in this face: a plain label finds a fallback
            QPointF advance;
            raw_.advancesForGlyphIndexes(&glyph, &advance, 1);
            glyphs_[c] = glyph;
            advances_[c] = advance.x();
        }
        // With an advance of 9.6, the characters sit at x 0, 9.6, 19.2 and so on from the left
        // edge.
        indexes[i] = glyphs_[c];
        positions[i] = QPointF(x, baseline);
        x += advances_[c];
    }
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(QList<quint32>(indexes.begin(), indexes.end()));
    run.setPositions(QList<QPointF>(positions.begin(), positions.end()));
    painter.setPen(palette().color(foregroundRole()));
    // The positions are already in widget coordinates, so the run is drawn from the origin.
    painter.drawGlyphRun(QPointF(0, 0), run);
    return true;
}
