#include "ui/meter/ReadoutLabel.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

ReadoutLabel::ReadoutLabel(QWidget *parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void ReadoutLabel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::FontChange) {
        fontKnown_ = false;
        heldWidth_ = -1;  // the width held other characters
        HoldSize(false);  // whoever set the font sizes the label to it
    }
    QLabel::changeEvent(event);
}

void ReadoutLabel::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    paintedFromGlyphs_ = paintFromGlyphs(painter);
    if (paintedFromGlyphs_) return;
    painter.end();
    QLabel::paintEvent(event);
}

void ReadoutLabel::knowFont() {
    if (fontKnown_) return;
    raw_ = QRawFont::fromFont(font());
    // Looked up once per font rather than at every reading: each look-up finds the font's
    // engine again.
    const QFontMetricsF fm(font());
    reach_ = std::max({0.0, -fm.minLeftBearing(), -fm.minRightBearing()}) + 1.0;
    height_ = fm.height();
    ascent_ = fm.ascent();
    fixedPitch_ = QFontInfo(font()).fixedPitch() && raw_.isValid();
    glyphs_.fill(0);
    fontKnown_ = true;
}

bool ReadoutLabel::glyphFor(QChar ch, quint32 &glyph, qreal &advance) {
    const ushort c = ch.unicode();
    if (c >= glyphs_.size()) return false;
    if (glyphs_[c] == 0) {
        int count = 1;
        quint32 found = 0;
        if (!raw_.glyphIndexesForChars(&ch, 1, &found, &count) || count != 1 || found == 0)
            return false;  // not in this face: a plain label finds a fallback
        QPointF step;
        raw_.advancesForGlyphIndexes(&found, &step, 1);
        glyphs_[c] = found;
        advances_[c] = step.x();
    }
    glyph = glyphs_[c];
    advance = advances_[c];
    return true;
}

bool ReadoutLabel::drawsAllOf(const QString &s) {
    knowFont();
    if (!fixedPitch_) return false;
    quint32 glyph = 0;
    qreal advance = 0;
    return std::all_of(s.begin(), s.end(), [&](QChar c) { return glyphFor(c, glyph, advance); });
}

void ReadoutLabel::ShowText(const QString &s) {
    const QString was = text();
    if (s == was) return;
    const bool fromGlyphs = drawsAllOf(s);
    if (width() != heldWidth_ || s.size() > heldChars_ || !fromGlyphs) {
        HoldSize(false);
        setText(s);
        adjustSize();
        // A width laid out to characters from other faces says nothing of the next text's.
        heldWidth_ = width();
        heldChars_ = fromGlyphs ? s.size() : 0;
        return;
    }
    if (!paintedFromGlyphs_ || !isVisible() || !updatesEnabled()) {
        setText(s);
        return;
    }
    const QRegion changed = changedCells(was, s);
    // A new text repaints the whole label; here it is held back for the cells that changed. The
    // label has no children, so this leaves it as it was. Held at its size, the label does not
    // ask its parent to lay it out again for a text of the same length either.
    HoldSize(true);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(s);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    RepaintSoon(pacer_, this, changed);
}

void ReadoutLabel::HoldSize(bool hold) {
    if (hold) {
        if (minimumSize() != size() || maximumSize() != size()) setFixedSize(size());
    } else if (minimumSize() != QSize(0, 0) ||
               maximumSize() != QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

QRegion ReadoutLabel::changedCells(const QString &was, const QString &now) {
    knowFont();
    const qreal reach = reach_;
    const QRect area = contentsRect();
    QRegion changed;
    qreal xWas = area.left();
    qreal xNow = area.left();
    quint32 glyph = 0;
    // A character beyond the end of either text is a blank of no width.
    for (qsizetype i = 0; i < std::max(was.size(), now.size()); ++i) {
        qreal stepWas = 0;
        qreal stepNow = 0;
        if ((i < was.size() && !glyphFor(was.at(i), glyph, stepWas)) ||
            (i < now.size() && !glyphFor(now.at(i), glyph, stepNow)))
            return QRegion(area);
        if (i >= was.size() || i >= now.size() || was.at(i) != now.at(i) || xWas != xNow) {
            const qreal left = std::min(xWas, xNow) - reach;
            const qreal right = std::max(xWas + stepWas, xNow + stepNow) + reach;
            changed += QRect(int(std::floor(left)), area.top(),
                             int(std::ceil(right) - std::floor(left)), area.height());
        }
        xWas += stepWas;
        xNow += stepNow;
    }
    return changed & area;
}

bool ReadoutLabel::paintFromGlyphs(QPainter &painter) {
    knowFont();
    // Only the label's own plain left-aligned look is drawn here.
    if (!fixedPitch_ || textFormat() != Qt::PlainText || frameWidth() != 0 || margin() != 0 ||
        indent() > 0 || (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft)
        return false;
    const QString s = text();
    QVarLengthArray<quint32, 64> indexes(s.size());
    QVarLengthArray<QPointF, 64> positions(s.size());
    const QRectF area = contentsRect();
    const qreal baseline = area.top() + (area.height() - height_) / 2 + ascent_;
    qreal x = area.left();
    for (int i = 0; i < s.size(); ++i) {
        qreal advance = 0;
        if (!glyphFor(s.at(i), indexes[i], advance)) return false;
        positions[i] = QPointF(x, baseline);
        x += advance;
    }
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(QList<quint32>(indexes.begin(), indexes.end()));
    run.setPositions(QList<QPointF>(positions.begin(), positions.end()));
    painter.setPen(palette().color(foregroundRole()));
    painter.drawGlyphRun(QPointF(0, 0), run);
    return true;
}
