// The readout draws the same pixels as a plain label, from glyphs it looks up once.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include "support/TestSupport.h"
#include "ui/Fonts.h"
#include "ui/ReadoutLabel.h"

namespace {
QImage Render(QLabel &label) {
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QFont Readout(int points) {
    QFont f = CourierFont(points);
    f.setBold(true);
    return f;
}
}  // namespace

TEST(ReadoutLabel, DrawsWhatAPlainLabelDraws) {
    const struct {
        QString text;
        int points;
        bool enabled;
    } cases[] = {
        {"49.8 dBm  95.5 W", 24, true},
        {"-12.35 dBFS Max", 24, true},
        {"13.8 Volts", 9, true},
        {"31.2 \u00b0C", 40, true},  // Latin-1 beyond ASCII
        {"0.00", 24, false},         // the dimmed colours of a stale reading
    };
    for (const auto &c : cases) {
        ReadoutLabel readout;
        QLabel plain;
        for (QLabel *l : {static_cast<QLabel *>(&readout), &plain}) {
            l->setTextFormat(Qt::PlainText);
            l->setFont(Readout(c.points));
            l->setText(c.text);
            l->setEnabled(c.enabled);
            l->adjustSize();
        }
        ASSERT_EQ(readout.size(), plain.size());
        const QImage a = Render(readout);
        EXPECT_TRUE(readout.PaintedFromGlyphs()) << c.text.toStdString();
        QImage blank(a.size(), a.format());
        blank.fill(Qt::white);
        EXPECT_NE(a, blank) << c.text.toStdString();
        EXPECT_EQ(a, Render(plain)) << c.text.toStdString();
    }
}

TEST(ReadoutLabel, OtherTextIsDrawnAsAPlainLabelDrawsIt) {
    ReadoutLabel readout;
    readout.setFont(Readout(24));
    for (const QString &text : {QStringLiteral("12.0 \u03a9"), QStringLiteral("5 \u2103")}) {
        readout.setText(text);
        readout.adjustSize();
        QLabel plain;
        plain.setFont(readout.font());
        plain.setText(text);
        plain.adjustSize();
        EXPECT_EQ(Render(readout), Render(plain)) << text.toStdString();
        EXPECT_FALSE(readout.PaintedFromGlyphs()) << text.toStdString();
    }
    // A face of varying width is left to the plain label.
    readout.setFont(TahomaFont(20));
    readout.setText("12.0 dBm");
    readout.adjustSize();
    Render(readout);
    EXPECT_FALSE(readout.PaintedFromGlyphs());
}

// The panel lays the readout out again only when the width can change: a text as long as the
// one shown keeps it only in a fixed-pitch face that holds every character.
TEST(ReadoutLabel, KnowsWhenATextKeepsItsWidth) {
    const struct {
        QFont font;
        QString shown, next;
        bool keeps;
    } cases[] = {
        {Readout(24), "49.8 dBm  95.5 W", "50.1 dBm 102.3 W", true},
        {Readout(24), "31.2 \u00b0C", "-1.5 \u00b0C", true},
        {Readout(24), "9.8 dBm", "10.2 dBm", false},       // longer
        {Readout(24), "12.0 Ohm", "12.0 \u03a9 ", false},  // beyond Latin-1
        {TahomaFont(24), "11.1 dBm", "88.8 dBm", false},   // varying width
    };
    for (const auto &c : cases) {
        ReadoutLabel readout;
        readout.setFont(c.font);
        readout.setText(c.shown);
        readout.adjustSize();
        EXPECT_EQ(readout.KeepsWidthFor(c.next), c.keeps) << c.next.toStdString();
        if (!c.keeps) continue;
        readout.setText(c.next);
        EXPECT_EQ(readout.sizeHint(), readout.size()) << c.next.toStdString();
    }
}
