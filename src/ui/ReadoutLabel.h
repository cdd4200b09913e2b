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

    // Whether text would take exactly the width of the text shown now: as long, in a fixed-pitch
    // face that holds each of its characters. Then the label need not be laid out again.
    bool KeepsWidthFor(const QString &text);
    // Whether the last paint took the glyph path (tests).
    bool PaintedFromGlyphs() const { return paintedFromGlyphs_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool paintFromGlyphs(QPainter &painter);
    void knowFont();
    // The face's glyph for a Latin-1 character, looked up once; false when it has none.
    bool glyphFor(QChar c, quint32 &glyph, qreal &advance);

    QRawFont raw_;
    bool fixedPitch_ = false;
    bool fontKnown_ = false;
    std::array<quint32, 256> glyphs_{};  // 0: not looked up yet or not in the face
    std::array<qreal, 256> advances_{};
    bool paintedFromGlyphs_ = false;
};
