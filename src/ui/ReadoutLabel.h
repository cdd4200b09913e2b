// The large readout: a label that draws its text from glyphs looked up once per character.
// Readings change many times a second in every meter window; laying out and shaping the text
// at each paint was the largest part of a repaint. A fixed-pitch face and Latin-1 text (what
// the readout shows) need neither: each character is one glyph at the next advance. Any other
// font or text is drawn as a plain label draws it.
#pragma once

#include <QLabel>
#include <QRawFont>
#include <array>

class ReadoutLabel : public QLabel {
    Q_OBJECT

public:
    explicit ReadoutLabel(QWidget *parent = nullptr);

    // Whether the last paint took the glyph path (tests).
    bool PaintedFromGlyphs() const { return paintedFromGlyphs_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool paintFromGlyphs(QPainter &painter);

    QRawFont raw_;
    bool fixedPitch_ = false;
    bool fontKnown_ = false;
    std::array<quint32, 256> glyphs_{};  // 0: not looked up yet or not in the face
    std::array<qreal, 256> advances_{};
    bool paintedFromGlyphs_ = false;
};
