#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <QtMath>

#include "reading/GaugeScale.h"
#include "support/PaintRegions.h"
#include "support/TestSupport.h"
#include "ui/common/ColorScheme.h"
#include "ui/meter/LevelMeter.h"

namespace {
QImage Render(LevelMeter &m) {
    QImage img(m.size(), QImage::Format_ARGB32);
    img.fill(Qt::magenta);
    m.render(&img);
    return img;
}

// Darkness of the pixel halfway out along the needle for the given angle.
bool DarkAlong(const QImage &img, const LevelMeter &m, double angleDeg) {
    // The pivot sits on the cover band's top, centred; half the radius is well inside the dial.
    const QPointF pivot(m.width() / 2.0, m.height() - 8 - 26);
    const double r = 40;
    const QPoint p = QPointF(pivot.x() + r * qCos(qDegreesToRadians(angleDeg)),
                             pivot.y() - r * qSin(qDegreesToRadians(angleDeg)))
                         .toPoint();
    return qGray(img.pixel(p)) < 100;
}
}  // namespace

TEST(LevelMeter, RangeKeepsMinimumBelowMaximum) {
    LevelMeter m;
    m.SetMinimum(0);
    m.SetMaximum(1);
    EXPECT_EQ(m.Minimum(), 0);
    EXPECT_EQ(m.Maximum(), 1);
    m.SetMinimum(5);  // at or above the maximum: the maximum follows
    EXPECT_EQ(m.Minimum(), 5);
    EXPECT_EQ(m.Maximum(), 6);
    m.SetMinimum(6);
    EXPECT_EQ(m.Maximum(), 7);
    m.SetMaximum(-150);  // at or below the minimum: the minimum follows
    EXPECT_EQ(m.Maximum(), -150);
    EXPECT_EQ(m.Minimum(), -151);
    m.SetMaximum(-151);
    EXPECT_EQ(m.Minimum(), -152);
    // Range of a meter, as the main window sets it: minimum first, then maximum.
    m.SetMinimum(1);
    m.SetMaximum(5);
    EXPECT_EQ(m.Minimum(), 1);
    EXPECT_EQ(m.Maximum(), 5);
    m.SetMinimum(qQNaN());
    m.SetMaximum(qInf());
    EXPECT_EQ(m.Minimum(), 1);
    EXPECT_EQ(m.Maximum(), 5);
}

TEST(LevelMeter, ValueIsHeldWithinTheRange) {
    LevelMeter m;
    m.SetMinimum(-150);
    m.SetMaximum(20);
    m.SetValue(-200);
    EXPECT_EQ(m.Value(), -150);
    m.SetValue(35.5);
    EXPECT_EQ(m.Value(), 20);
    m.SetValue(-3.25);
    EXPECT_EQ(m.Value(), -3.25);
    m.SetValue(qQNaN());
    EXPECT_EQ(m.Value(), -3.25);
    m.SetMaximum(-10);  // a narrower range moves the needle with it
    EXPECT_EQ(m.Value(), -10);
}

TEST(LevelMeter, CaptionAndWhatScreenReadersGet) {
    LevelMeter m;
    EXPECT_EQ(m.accessibleName(), "Meter gauge");
    EXPECT_TRUE(m.Caption().isEmpty());
    m.SetCaption("Averaging On");
    EXPECT_EQ(m.Caption(), "Averaging On");
    m.SetMinimum(-10);
    m.SetMaximum(53);
    m.SetValue(42.04);
    // A value with its range, and the readout (units and all) as the description.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&m);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface *value = a->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 42.04);
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), -10);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 53);
    m.SetReadoutText("  42.0 dBm  15.8 W");
    EXPECT_EQ(a->text(QAccessible::Description), "42.0 dBm 15.8 W, Averaging On");
    m.SetCaption(QString());
    m.SetReadoutText("42.0 dBm");
    EXPECT_EQ(a->text(QAccessible::Description), "42.0 dBm");
    EXPECT_EQ(m.focusPolicy(), Qt::TabFocus);  // reachable from the keyboard
}

TEST(LevelMeter, PaintsAndTheNeedleMoves) {
    LevelMeter m;
    m.resize(360, 240);
    m.SetMinimum(0);
    m.SetMaximum(100);
    m.SetCaption("Peak Hold");
    m.SetValue(0);
    const QImage atMin = Render(m);
    EXPECT_TRUE(DarkAlong(atMin, m, 150));
    EXPECT_FALSE(DarkAlong(atMin, m, 30));
    EXPECT_FALSE(DarkAlong(atMin, m, 90));
    // The dial is white, the frame is not, and nothing is left unpainted.
    EXPECT_EQ(atMin.pixel(m.width() / 2, 20), qRgb(255, 255, 255));
    EXPECT_NE(atMin.pixel(3, 3), qRgb(255, 255, 255));
    for (int y = 0; y < atMin.height(); y += 7)
        for (int x = 0; x < atMin.width(); x += 7)
            ASSERT_NE(atMin.pixel(x, y), QColor(Qt::magenta).rgb()) << x << " " << y;

    m.SetValue(100);
    const QImage atMax = Render(m);
    EXPECT_TRUE(DarkAlong(atMax, m, 30));
    EXPECT_FALSE(DarkAlong(atMax, m, 150));
    m.SetValue(50);
    const QImage mid = Render(m);
    EXPECT_TRUE(DarkAlong(mid, m, 90));
    EXPECT_NE(atMin, atMax);

    if (!qEnvironmentVariableIsEmpty("DORV_GAUGE_PNG")) {
        m.SetMinimum(-150);
        m.SetMaximum(20);
        m.SetValue(-42);
        ASSERT_TRUE(Render(m).save(qEnvironmentVariable("DORV_GAUGE_PNG")));
    }
}

TEST(LevelMeter, RepaintsOnlyWhenTheNeedleMoves) {
    LevelMeter m;
    m.resize(300, 200);
    m.show();
    PaintRegions counter;
    m.installEventFilter(&counter);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    ASSERT_TRUE(WaitUntil([&] { return counter.paints > 0; }));
    const int shown = counter.paints;
    m.SetValue(50);
    ASSERT_TRUE(WaitUntil([&] { return counter.paints > shown; }));
    // Whatever else showing the window queued is painted now.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const int before = counter.paints;
    m.SetValue(50.0001);  // far below a pixel
    m.SetValue(50);
    m.SetCaption(QString());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, before);
    m.SetValue(80);
    EXPECT_TRUE(WaitUntil([&] { return counter.paints > before; }));
}

namespace {
struct ShownGauge {
    LevelMeter gauge;
    PaintRegions regions;
    explicit ShownGauge(double value) {
        gauge.resize(326, 200);
        gauge.SetMinimum(0);
        gauge.SetMaximum(100);
        gauge.SetValue(value);
        gauge.installEventFilter(&regions);
        gauge.show();
    }
    bool Painted(bool active = false) { return regions.AwaitShown(gauge, active); }
    QImage Screen() { return ScreenOf(gauge); }
};
}  // namespace

TEST(LevelMeter, AMovingNeedleRepaintsLittleMoreThanItself) {
    // Each move repaints where the needle was and where it goes: the screen must come out as a
    // gauge drawn afresh, with no trace of the needle's earlier places.
    ShownGauge shown(0);
    ASSERT_TRUE(shown.Painted(true));
    for (double value : {0.4, 12.0, 37.5, 50.0, 50.3, 71.0, 99.0, 100.0, 63.0, 25.0}) {
        shown.gauge.SetValue(value);
        ASSERT_TRUE(WaitUntil([&] { return shown.regions.paints > 0; })) << value;
        const QImage screen = shown.Screen();
        // A slanted needle's box would hold several times what it paints.
        QRect box;
        int area = 0;
        for (const QRect &r : shown.regions.painted) {
            box |= r;
            area += r.width() * r.height();
        }
        EXPECT_LE(area, shown.gauge.width() * shown.gauge.height() / 8) << value;
        if (value == 25.0) {
            EXPECT_LT(area * 2, box.width() * box.height()) << value;
        }
        shown.regions.Restart();

        ShownGauge fresh(value);
        ASSERT_TRUE(fresh.Painted());
        EXPECT_EQ(screen, fresh.Screen()) << value;
        // On screen the picture is copied into the window's image; drawn into a pixmap it goes
        // through the painter: the same pixels.
        EXPECT_EQ(screen, fresh.gauge.grab().toImage().convertToFormat(screen.format())) << value;
        // Another window coming and going may repaint this one whole; that is not the needle's.
        QCoreApplication::processEvents();
        shown.regions.Restart();
    }
}

TEST(LevelMeter, RenderedThroughAClippedPainterItKeepsToTheClip) {
    // Rendered into another picture through a painter with a clip of its own, the gauge leaves
    // whatever lies outside that clip as it was.
    LevelMeter m;
    m.resize(300, 200);
    m.SetValue(40);
    QImage img(m.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::magenta);
    QPainter p(&img);
    p.setClipRect(QRect(0, 0, 150, 200));
    m.render(&p);
    p.end();
    EXPECT_NE(img.pixel(10, 100), QColor(Qt::magenta).rgb());
    for (int y = 0; y < img.height(); y += 5)
        for (int x = 150; x < img.width(); x += 5)
            ASSERT_EQ(img.pixel(x, y), QColor(Qt::magenta).rgb()) << x << " " << y;
}

TEST(LevelMeter, ASeeThroughRimLetsTheWindowShowThrough) {
    // A rim colour that is not opaque leaves the face see-through there: the gauge is drawn over
    // what lies under it rather than copied in, and a moving needle still leaves no trace.
    ColorScheme scheme = ColorScheme::Light();
    scheme.gaugeRim.setAlpha(128);
    struct Shown {
        QWidget window;
        LevelMeter *gauge = new LevelMeter(&window);
        Shown(const ColorScheme &scheme, double value) {
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, Qt::magenta);
            window.setPalette(palette);
            window.setAutoFillBackground(true);
            window.resize(326, 200);
            gauge->setGeometry(window.rect());
            gauge->SetColours(scheme);
            gauge->SetMinimum(0);
            gauge->SetMaximum(100);
            gauge->SetValue(value);
            window.show();
        }
    };
    Shown shown(scheme, 0);
    PaintRegions regions;
    shown.gauge->installEventFilter(&regions);
    ASSERT_TRUE(regions.AwaitShown(shown.window));
    for (double value : {12.0, 50.0, 99.0, 25.0}) {
        shown.gauge->SetValue(value);
        ASSERT_TRUE(WaitUntil([&] { return regions.paints > 0; })) << value;
        const QImage screen = ScreenOf(shown.window);
        Shown fresh(scheme, value);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh.window));
        EXPECT_EQ(screen, ScreenOf(fresh.window)) << value;
        // Inside the rim, clear of its bevels: the magenta under it shows through.
        const QColor rim = screen.pixelColor(4, 100);
        EXPECT_GT(rim.red(), rim.green() + 40) << value;
        EXPECT_GT(rim.blue(), rim.green() + 40) << value;
        regions.Restart();
    }
}
