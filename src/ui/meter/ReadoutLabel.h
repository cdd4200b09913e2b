// The large readout: a label that draws its text from glyphs looked up once per character.
// Readings change many times a second in every meter window; laying out and shaping the text
// at each paint was the largest part of a repaint. A fixed-pitch face and Latin-1 text (what
// the readout shows) need neither: each character is one glyph at the next advance. Any other
// font or text is drawn as a plain label draws it.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QRawFont>
#include <QRegion>
#include <array>

#include "ui/common/FramePacer.h"

class ReadoutLabel : public QLabel {
    Q_OBJECT

public:
    explicit ReadoutLabel(QWidget *parent = nullptr);

    // Shows text in a label wide enough for it. In a fixed-pitch face that holds each of its
    // characters, the label grows for a longer text and keeps its width for a shorter one: a
    // reading that flips between lengths (power about 100 W) is not laid out again each time,
    // and only the characters that changed are repainted. Readings come many times a second, and
    // most change a digit or two of a wide, large text. Any other text lays the label out again.
    void ShowText(const QString &text);
    // The changed characters are painted through pacer (none: each change updates the label).
    void SetFramePacer(FramePacer *pacer) { pacer_ = pacer; }
    // Whether the last paint took the glyph path (tests).
    bool PaintedFromGlyphs() const { return paintedFromGlyphs_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool paintFromGlyphs(QPainter &painter);
    // Holds the label at its size (or lets it be sized again).
    void HoldSize(bool hold);
    void knowFont();
    // The face's glyph for a Latin-1 character, looked up once; false when it has none.
    bool glyphFor(QChar c, quint32 &glyph, qreal &advance);
    // Whether the face is fixed-pitch and holds each character of s.
    bool drawsAllOf(const QString &s);
    // Where the glyphs of was and now differ, widened by what a glyph may draw beyond its cell.
    QRegion changedCells(const QString &was, const QString &now);

    QRawFont raw_;
    bool fixedPitch_ = false;
    bool fontKnown_ = false;
    std::array<quint32, 256> glyphs_{};  // 0: not looked up yet or not in the face
    std::array<qreal, 256> advances_{};
    // The font's metrics: how far a glyph may draw beyond its cell, line height and ascent.
    qreal reach_ = 1.0;
    qreal height_ = 0.0;
    qreal ascent_ = 0.0;
    bool paintedFromGlyphs_ = false;
    // The width ShowText last laid the label out to, and how many characters it holds.
    QPointer<FramePacer> pacer_;
    int heldWidth_ = -1;
    qsizetype heldChars_ = 0;
};
