// The readout draws the same pixels as a plain label, from glyphs it looks up once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QScreen>
#include <QtTest/QTest>

#include "support/PaintRegions.h"
#include "support/TestSupport.h"
#include "ui/common/Fonts.h"
#include "ui/meter/ReadoutLabel.h"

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

// A readout on a panel of its own, shown, as the main window has it.
struct ShownReadout {
    QWidget panel;
    ReadoutLabel *readout = new ReadoutLabel(&panel);
    PaintRegions regions;

    explicit ShownReadout(const QString &text) {
        QPalette p = panel.palette();
        p.setColor(QPalette::Window, Qt::white);
        panel.setPalette(p);
        panel.setAutoFillBackground(true);
        readout->setFont(Readout(24));
        readout->ShowText(text);
        readout->move(9, 0);
        panel.resize(400, readout->height() + 1);
        readout->installEventFilter(&regions);
        panel.show();
    }
    // Shown, and whatever showing the window queued painted.
    bool Painted() { return regions.AwaitShown(panel); }
    QImage Screen() { return ScreenOf(panel); }
};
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

// The readout is laid out again only when its width must change: in a fixed-pitch face that
// holds every character it grows for a longer text and keeps its width for a shorter one.
TEST(ReadoutLabel, KnowsWhenATextKeepsItsWidth) {
    const struct {
        QFont font;
        QString shown, next;
        bool keeps;
    } cases[] = {
        {Readout(24), "49.8 dBm  95.5 W", "50.1 dBm 102.3 W", true},
        {Readout(24), "31.2 \u00b0C", "-1.5 \u00b0C", true},
        {Readout(24), "50.1 dBm  102.3 W", "49.8 dBm  95.5 W", true},  // shorter
        {Readout(24), "9.8 dBm", "10.2 dBm", false},                   // longer
        {Readout(24), "12.0 Ohm", "12.0 \u03a9 ", false},              // beyond Latin-1
        {Readout(24), "5.0 \u2103", "5.0 W", false},      // a width from another face's wide glyph
        {TahomaFont(24), "11.1 dBm", "88.8 dBm", false},  // varying width
    };
    for (const auto &c : cases) {
        ReadoutLabel readout;
        readout.setFont(c.font);
        readout.ShowText(c.shown);
        EXPECT_EQ(readout.sizeHint(), readout.size()) << c.shown.toStdString();
        const QSize before = readout.size();
        readout.ShowText(c.next);
        EXPECT_EQ(readout.text(), c.next);
        if (c.keeps) {
            EXPECT_EQ(readout.size(), before) << c.next.toStdString();
            EXPECT_GE(readout.width(), readout.sizeHint().width()) << c.next.toStdString();
        } else {
            EXPECT_EQ(readout.size(), readout.sizeHint()) << c.next.toStdString();
        }
    }
    // A text set from outside is laid out to by whoever sets it: the next reading is laid out
    // again rather than trusting the width held before.
    ReadoutLabel readout;
    readout.setFont(Readout(24));
    readout.ShowText("50.1 dBm  102.3 W");
    readout.setText("0.00");
    readout.adjustSize();
    readout.ShowText("49.8 dBm  95.5 W");
    EXPECT_EQ(readout.size(), readout.sizeHint());
}

// A reading that keeps the label's width repaints the characters that changed, and the screen then
// shows what the new reading shown from the start shows.
TEST(ReadoutLabel, ANewReadingRepaintsOnlyTheCharactersThatChanged) {
    const struct {
        QString was, now;
        bool keeps;
        int cells;  // characters that changed, -1: the whole label
    } cases[] = {
        {"49.8 dBm  95.5 W", "49.9 dBm  95.7 W", true, 2},
        {"49.8 dBm  95.5 W", "50.1 dBm 102.3 W", true, 8},
        {"49.8 dBm  95.5 W", "49.8 dBm  95.5 W", true, 0},
        {"50.1 dBm  102.3 W", "49.8 dBm  95.5 W", true, 10},  // the last cell left blank
        {"9.8 dBm", "10.2 dBm", false, -1},
        {"12.0 Ohm", "12.0 \u03a9 ", false, -1},
    };
    for (const auto &c : cases) {
        ShownReadout shown(c.was);
        ASSERT_TRUE(shown.Painted());
        const PaintRegions &regions = shown.regions;
        const QSize before = shown.readout->size();
        shown.readout->ShowText(c.now);
        EXPECT_EQ(shown.readout->size() == before, c.keeps) << c.now.toStdString();
        EXPECT_EQ(shown.readout->text(), c.now);
        const QImage screen = shown.Screen();

        ShownReadout fresh(c.now);
        ASSERT_TRUE(fresh.Painted());
        const QImage expected = fresh.Screen();
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(screen, expected) << c.now.toStdString();

        const QRect label = shown.readout->rect();
        const int cell = label.width() / int(c.now.size());
        if (c.cells < 0) {
            EXPECT_EQ(regions.painted, QRegion(label)) << c.now.toStdString();
        } else if (c.cells == 0) {
            EXPECT_EQ(regions.paints, 0);
        } else {
            // Each changed character's cell, and a few pixels either side for the glyph's reach.
            int area = 0;
            for (const QRect &r : regions.painted)
                area += r.width() * r.height();
            EXPECT_GE(area, c.cells * cell * label.height()) << c.now.toStdString();
            EXPECT_LE(area, c.cells * (cell + 8) * label.height()) << c.now.toStdString();
        }
    }
}
