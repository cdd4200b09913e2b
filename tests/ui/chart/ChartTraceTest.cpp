// The reduced trace must colour exactly the pixels of every point joined to the next.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QTest>
#include <QWindow>
#include <random>

#include "chart/ChartTestSupport.h"
#include "chart/ChartTrace.h"
#include "chart/TraceDamage.h"
#include "support/PaintRegions.h"
#include "ui/chart/ChannelPlottable.h"
#include "ui/chart/ChartPlot.h"

namespace {

const QSize Canvas(752, 339);
const QRect Clip(60, 30, 660, 270);  // the data area

struct View {
    double xMin, xSpan, yMin, ySpan;
};

PixelMap XMap(const View &v) {
    return {double(Clip.left()), v.xMin, Clip.width() / v.xSpan};
}
PixelMap YMap(const View &v) {
    return {double(Clip.top() + Clip.height()), v.yMin, -Clip.height() / v.ySpan};
}

QImage Blank() {
    QImage img(Canvas, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

QImage Reduced(const ChartChannel &ch, const View &v, const QPen &pen, size_t *lines = nullptr) {
    QImage img = Blank();
    QPainter p(&img);
    p.setClipRect(Clip);
    TraceScratch scratch;
    DrawTrace(p, ch, XMap(v), YMap(v), Clip, pen, scratch);
    if (lines) *lines = scratch.lines.size();
    return img;
}

// Every point held, mapped by the same pixel maps, each joined to the next.
void DrawReference(QPainter &p, const ChartChannel &ch, const PixelMap &xm, const PixelMap &ym,
                   const QRect &clip, const QPen &pen) {
    std::vector<QPoint> all;
    MapTrace(ch, {ch.HeadSeq(), ch.TailSeq()}, xm, ym, all);
    std::vector<QLine> lines;
    JoinPoints(all, lines);
    p.save();
    p.setClipRect(clip);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(pen);
    p.drawLines(lines.data(), int(lines.size()));
    p.restore();
}

QImage Reference(const ChartChannel &ch, const View &v, const QPen &pen) {
    QImage img = Blank();
    QPainter p(&img);
    DrawReference(p, ch, XMap(v), YMap(v), Clip, pen);
    return img;
}

// Number of differing pixels, with the first one for the message.
int Differences(const QImage &a, const QImage &b, QPoint *first) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0) *first = QPoint(x, y);
    return n;
}

void ExpectSamePicture(const ChartChannel &ch, const View &v, const char *what) {
    for (const QPen &pen : {QPen(Qt::red, 0), QPen(Qt::blue, 1.0)}) {
        QPoint at;
        const QImage reduced = Reduced(ch, v, pen);
        const QImage reference = Reference(ch, v, pen);
        EXPECT_EQ(Differences(reduced, reference, &at), 0)
            << what << ", pen width " << pen.widthF() << ", first at " << at.x() << "," << at.y();
    }
}

// A noisy reading sampled like the chart does: steps of one interval, and once a "second" a
// small step back or forward when the clock is corrected.
void FillLikeSampling(ChartChannel &ch, qint64 n, double x0, double step, unsigned seed,
                      double spread = 20.0) {
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, spread / 4);
    double x = x0, y = -60.0;
    for (qint64 i = 0; i < n; ++i) {
        x += step;
        if (i % 40 == 39) x += step * (double(int(rng() % 5)) - 2.5);
        y = 0.9 * y + 0.1 * -60.0 + noise(rng);
        ch.Add(x, std::round(y * 10) / 10);
    }
}

}  // namespace

TEST(ChartTrace, FewPointsInViewAreDrawnExactly) {
    ChartChannel ch(1000);
    FillLikeSampling(ch, 200, 0.0, 1.0, 1);
    std::vector<QLine> out;
    const View v{0, 210, -90, 60};
    const QRect everywhere(-100000, -100000, 200000, 200000);  // nothing beside it to leave out
    ReduceTrace(ch, {ch.HeadSeq(), ch.TailSeq()}, XMap(v), YMap(v), everywhere, out);
    EXPECT_EQ(out.size(), 199u);  // one pixel column per point: each joined to the next
    ExpectSamePicture(ch, v, "200 points");
}

TEST(ChartTrace, DenseViewsEqualThePlainPolyline) {
    ChartChannel ch(416667);
    FillLikeSampling(ch, 416667, 45000.0, 25.0 / 86400000, 2);
    const double first = ch.FirstX(), last = ch.LastX();
    const double span = last - first;
    const View cases[] = {
        {first, span, -90, 60},                          // everything
        {first + span * 0.3, span * 0.01, -80, 40},      // a zoomed slice, points both sides
        {last - 150.0 / 86400, 150.0 / 86400, -90, 60},  // the default 150 s at the end
        {first - span * 0.5, span * 0.7, -65, 3},        // the trace leaves the top and bottom
        {first + span * 0.1, span * 0.2, 1e6, 10},       // every point far below the view
        {first + span * 0.1, span * 3e-5, -90, 60},      // a handful of points
    };
    int k = 0;
    for (const View &v : cases) {
        const std::string what = "view " + std::to_string(k++);
        ExpectSamePicture(ch, v, what.c_str());
    }
    // Drawing cost follows the pixels: two segments per column at most.
    size_t drawn = 0;
    Reduced(ch, cases[0], QPen(Qt::red, 0), &drawn);
    EXPECT_LE(drawn, size_t(2 * (Clip.width() + 8)));
}

TEST(ChartTrace, WrappedRingAndWildValues) {
    ChartChannel ch(50000);
    FillLikeSampling(ch, 123457, 100.0, 0.001, 3, 400.0);  // head in the middle of a block
    ch.Add(ch.LastX() + 0.001, 1e30);
    ch.Add(ch.LastX() + 0.001, -1e30);
    FillLikeSampling(ch, 3000, ch.LastX(), 0.001, 4, 400.0);
    const double first = ch.FirstX(), span = ch.LastX() - first;
    ExpectSamePicture(ch, {first, span, -300, 400}, "wrapped ring, whole");
    ExpectSamePicture(ch, {first + span * 0.9, span * 0.1, -100, 100}, "wrapped ring, end");
}

TEST(ChartTrace, DegenerateRuns) {
    ChartChannel one(10);
    one.Add(5.0, 1.0);
    ExpectSamePicture(one, {0, 10, 0, 2}, "single point");
    ChartChannel column(100000);
    for (int i = 0; i < 5000; ++i)  // all in one pixel column, in blocks and chunks
        column.Add(5.0 + i * 1e-9, (i % 3) - 1.0);
    ExpectSamePicture(column, {0, 10, -2, 4}, "one column");
    ChartChannel flat(100000);
    for (int i = 0; i < 5000; ++i)  // all in one pixel
        flat.Add(5.0 + i * 1e-9, 1.0);
    ExpectSamePicture(flat, {0, 10, 0, 2}, "one pixel");
}

// After each few new points, every pixel of the trace that changed lies in the area the damage
// tracker reports, and a change it reports as none changed no pixel; in most steps of a dense
// trace at the right edge nothing, or a few columns, change.
TEST(TraceDamage, CoversEveryChangedPixel) {
    struct Case {
        const char *name;
        qint64 before;  // points added before the first full draw
        double step;    // x step, days
        double spread;  // noise of the reading
        View view;      // relative to the first x: min offset and span in steps
        double yMin, ySpan;
        double capacity;
        bool mostlyQuiet;  // most steps change no pixel
    };
    const Case cases[] = {
        {"dense, the newest at the right edge", 5900, 1, 20, {0, 6000, 0, 0}, -90, 60, 1e6, false},
        {"sparse, zoomed in", 30, 1, 20, {0, 40, 0, 0}, -90, 60, 1e6, false},
        {"the view ends before the newest points",
         3000,
         1,
         20,
         {0, 2000, 0, 0},
         -90,
         60,
         1e6,
         true},
        {"every point below the view", 3000, 1, 5, {0, 6000, 0, 0}, 100, 10, 1e6, true},
        {"a flat reading", 3000, 1, 0, {0, 6000, 0, 0}, -90, 60, 1e6, true},
        {"a full ring, the head in view", 3000, 1, 20, {0, 6000, 0, 0}, -90, 60, 3000, false},
        {"a full ring, the head far left", 3000, 1, 20, {1500, 1000, 0, 0}, -90, 60, 3000, true},
    };
    for (const Case &c : cases) {
        ChartChannel ch(qint64(c.capacity));
        const double x0 = 45000.0, step = c.step * 25.0 / 86400000;
        FillLikeSampling(ch, c.before, x0, step, 11, c.spread);
        const View v{x0 + c.view.xMin * step, c.view.xSpan * step, c.yMin, c.ySpan};
        const QPen pen(Qt::red, 0);
        QImage drawn = Reduced(ch, v, pen);
        TraceDamage damage;
        damage.Reset(ch, XMap(v), YMap(v), Clip);
        int quiet = 0, steps = 0;
        std::mt19937 rng(7);
        for (int k = 0; k < 200; ++k, ++steps) {
            FillLikeSampling(ch, 1 + rng() % 3, ch.LastX(), step, 100 + k, c.spread);
            // Now and then the points are looked at before more come, as a reading soon after
            // a redraw does: what they changed waits for Take.
            bool pending = false;
            if (k % 3 == 1) {
                pending = damage.Pending(ch);
                FillLikeSampling(ch, 1, ch.LastX(), step, 1000 + k, c.spread);
            }
            const QRect area = damage.Take(ch);
            if (pending) {
                ASSERT_FALSE(area.isEmpty()) << c.name << ", step " << k;
            }
            const QImage now = Reduced(ch, v, pen);
            int outside = 0;
            QPoint at;
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x)
                    if (now.pixel(x, y) != drawn.pixel(x, y) && !area.contains(x, y) &&
                        outside++ == 0)
                        at = QPoint(x, y);
            ASSERT_EQ(outside, 0) << c.name << ", step " << k << ", first at " << at.x() << ","
                                  << at.y() << ", damage " << area.x() << "," << area.y() << " "
                                  << area.width() << "x" << area.height();
            quiet += area.isEmpty();
            drawn = now;
        }
        if (c.mostlyQuiet) {
            EXPECT_GT(quiet, steps / 2) << c.name;
        }
    }
}

// When the tracker finds the newest column drawn through over a point's row, one more point
// there in that column changes no pixel: the chart need not wake the program for it.
TEST(TraceDamage, APointOverTheNewestColumnsDrawnRowsChangesNothing) {
    ChartChannel ch(100000);
    const double x0 = 45000.0, step = 25.0 / 86400000;
    FillLikeSampling(ch, 3000, x0, step, 5, 20);
    const View v{x0, 6000 * step, -90, 60};
    const QPen pen(Qt::red, 0);
    const PixelMap xMap = XMap(v);
    TraceDamage damage;
    damage.Reset(ch, xMap, YMap(v), Clip);
    std::mt19937 rng(9);
    int level = 0, within = 0, refused = 0;
    for (int k = 0; k < 600; ++k) {
        // A run of the same reading now and then, as a steady meter gives.
        const double y = rng() % 3 ? ch.Y(ch.Count() - 1) : -80.0 + rng() % 50;
        ch.Add(ch.LastX() + step, y);
        damage.Take(ch);
        const double next = ch.LastX() + step;
        if (xMap(next) != xMap(ch.LastX())) continue;
        // Level with the newest, or a small step off it, as a noisy reading gives.
        const bool isLevel = rng() % 2;
        const double candidate = ch.Y(ch.Count() - 1) + (isLevel ? 0.0 : double(rng() % 9) - 4.0);
        if (!damage.NewestRunCovers(ch, candidate)) {
            refused += !isLevel;
            continue;
        }
        (isLevel ? level : within)++;
        const QImage before = Reduced(ch, v, pen);
        ch.Add(next, candidate);
        EXPECT_TRUE(damage.Take(ch).isEmpty()) << "step " << k;
        ASSERT_EQ(Reduced(ch, v, pen), before) << "step " << k;
    }
    EXPECT_GT(level, 50);
    EXPECT_GT(within, 20);
    EXPECT_GT(refused, 20);
    // Nothing drawn, or points not yet looked at: the next point may change the picture.
    TraceDamage fresh;
    EXPECT_FALSE(fresh.NewestRunCovers(ch, ch.Y(ch.Count() - 1)));
    ch.Add(ch.LastX() + step, -60);
    EXPECT_FALSE(damage.NewestRunCovers(ch, -60));
}

TEST(TraceDamage, ClearAndDroppedPointsRepaintTheWholeTrace) {
    ChartChannel ch(1000);
    FillLikeSampling(ch, 900, 45000.0, 1e-6, 3);
    const View v{ch.FirstX(), ch.LastX() - ch.FirstX() + 2e-4, -90, 60};
    TraceDamage damage;
    EXPECT_FALSE(damage.Pending(ch));  // nothing drawn yet
    EXPECT_TRUE(damage.Take(ch).isEmpty());
    damage.Reset(ch, XMap(v), YMap(v), Clip);
    EXPECT_TRUE(damage.Take(ch).isEmpty());
    FillLikeSampling(ch, 200, ch.LastX(), 1e-6, 4);  // the first 100 points, in view, go
    EXPECT_TRUE(damage.Pending(ch));
    EXPECT_EQ(damage.Take(ch), Clip);
    EXPECT_FALSE(damage.Pending(ch));
    ch.Clear();
    EXPECT_EQ(damage.Take(ch), Clip);
}

namespace {
// Every point joined, drawn in the plot's own layer in place of the reduced trace.
class ReferencePlottable : public QCPAbstractPlottable {
public:
    ReferencePlottable(QCPAxis *x, QCPAxis *y, const ChartChannel &ch)
        : QCPAbstractPlottable(x, y), ch_(ch) {}
    double selectTest(const QPointF &, bool, QVariant *) const override { return -1; }
    QCPRange getKeyRange(bool &found, QCP::SignDomain) const override {
        found = false;
        return {};
    }
    QCPRange getValueRange(bool &found, QCP::SignDomain, const QCPRange &) const override {
        found = false;
        return {};
    }

protected:
    void draw(QCPPainter *painter) override {
        QPen pen = this->pen();
        pen.setWidthF(painter->modes().testFlag(QCPPainter::pmNoCaching) ? 1.0 : 0.0);
        // The clip the plot set for this layer (it is not quite clipRect()).
        DrawReference(*painter, ch_, AxisPixelMap(keyAxis()), AxisPixelMap(valueAxis()),
                      painter->clipBoundingRect().toRect(), pen);
    }
    void drawLegendIcon(QCPPainter *, const QRectF &) const override {}

private:
    const ChartChannel &ch_;
};
}  // namespace

// The whole plot, title, axes and all, as exported and as painted on screen (where the plot
// paints the trace itself between its cached layers): its trace against every point joined in
// the plot's own layer. Single-sample spikes stay, the newest point's too.
TEST_F(ChartFixture, PlotPictureEqualsAReferenceRendering) {
    Select(Meter);
    FillLikeSampling(chart.Channel, 416667, Noon, 25.0 / 86400000, 5);
    // Spikes of one sample each, well clear of the noise, near the newest points.
    std::vector<std::pair<double, double>> spikes;
    for (int k = 0; k < 5; ++k) {
        FillLikeSampling(chart.Channel, 700, chart.Channel.LastX(), 25.0 / 86400000, 20 + k);
        const double x = chart.Channel.LastX() + 25.0 / 86400000;
        chart.Channel.Add(x, -33.0 - k);
        spikes.emplace_back(x, -33.0 - k);
    }
    FillLikeSampling(chart.Channel, 300, chart.Channel.LastX(), 25.0 / 86400000, 30);
    // The newest point too, at the right edge of the view that follows it.
    chart.Channel.Add(chart.Channel.LastX() + 25.0 / 86400000, -32.0);
    spikes.emplace_back(chart.Channel.LastX(), -32.0);
    chart.YAxis.Min = -90;
    chart.YAxis.Span = 60;
    for (double span : {chart.XAxis.Span, chart.Channel.LastX() - chart.Channel.FirstX()}) {
        chart.XAxis.Span = span;
        chart.XAxis.Min = chart.Channel.LastX() - span;
        ChartPlot plot(chart);
        plot.resize(Canvas);
        plot.show();  // laid out, then aligned to the data area's pixels
        auto *reference = new ReferencePlottable(plot.xAxis, plot.yAxis, chart.Channel);
        reference->setPen(plot.Channel1->pen());
        reference->setAntialiased(false);
        for (const bool screen : {false, true}) {
            auto picture = [&] {
                if (!screen) return plot.toPixmap(Canvas.width(), Canvas.height()).toImage();
                plot.replot();
                return plot.grab().toImage();
            };
            plot.Channel1->setVisible(true);
            reference->setVisible(false);
            const QImage drawn = picture();
            plot.Channel1->setVisible(false);
            reference->setVisible(true);
            const QImage expected = picture();
            QPoint at;
            EXPECT_EQ(Differences(drawn, expected, &at), 0)
                << (screen ? "screen" : "export") << ", span " << span << ", first at " << at.x()
                << "," << at.y();
            // And the trace is there, in the trace colour (red by default), spikes and all.
            int red = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    red += drawn.pixel(x, y) == qRgb(255, 0, 0);
            EXPECT_GT(red, 200);
            for (const auto &[x, y] : spikes) {
                const QPoint p(AxisPixelMap(plot.xAxis)(x), AxisPixelMap(plot.yAxis)(y));
                EXPECT_EQ(drawn.pixel(p), qRgb(255, 0, 0))
                    << (screen ? "screen" : "export") << ", span " << span << ", spike at " << p.x()
                    << "," << p.y();
            }
        }
    }
}

// A chart that follows its newest points scrolls by whole columns: its cached layers and the
// picture on screen move, and only what came into view is drawn. Both must equal a plot drawn
// whole after every step (the grid's dots, the time axis' labels, and trace segments that cross
// the edges too), through changes that draw it whole again, dense and sparse.
TEST_F(ChartFixture, ScrolledPlotEqualsOneDrawnWhole) {
    Select(Meter);
    const double step = 25.0 / 86400000;
    chart.YAxis.Min = -90;
    chart.YAxis.Span = 60;
    chart.XAxis.TrackingEnabled = true;
    auto follow = [&] { chart.XAxis.Min = chart.Channel.LastX() - chart.XAxis.Span; };
    auto settle = [](ChartPlot &plot) {
        // The paints that the draw asked for, into the window's backing store.
        QDeadlineTimer deadline(5000);
        do
            QCoreApplication::processEvents();
        while (!plot.windowHandle()->isExposed() && !deadline.hasExpired());
        QCoreApplication::processEvents();
    };
    struct Step {
        int columns;
        const char *also;  // a change made before the step
    };
    const Step steps[] = {{1, ""},     {1, ""}, {2, ""},      {3, ""}, {1, "y range"}, {5, ""},
                          {1, "dark"}, {7, ""}, {1, "title"}, {1, ""}, {40, ""},       {4, ""}};
    struct Case {
        double span;
        int height;
        const char *label;  // of the value axis; a long one on a low plot reaches the time axis
    };
    for (const Case &view : {Case{150.0, Canvas.height(), ""}, Case{3.0, Canvas.height(), ""},
                             Case{150.0, 150, "Forward power at the antenna, dBm"}}) {
        const double span = view.span;
        const bool sparse = span < 10;
        chart.Channel.Clear();
        FillLikeSampling(chart.Channel, 6000, Noon, step, 7);
        chart.XAxis.Span = span / 86400;
        chart.YAxis.Min = -90;
        if (*view.label) {
            chart.YAxis.TitleShow = true;
            chart.YAxis.Title = QString::fromLatin1(view.label);
            chart.YAxis.TitleFontSize = 10;
        }
        follow();
        ChartPlot scrolled(chart), whole(chart);
        for (ChartPlot *plot : {&scrolled, &whole}) {
            plot->resize(Canvas.width(), view.height);
            plot->show();
            plot->SyncFromModel();
            plot->replot();
            settle(*plot);
        }
        const double pixel = scrolled.xAxis->range().size() / scrolled.axisRect()->width();
        // What the scrolls paint of the band below the time axis' line.
        struct BandPaints : QObject {
            QRect band;
            qint64 area = 0;
            bool eventFilter(QObject *, QEvent *e) override {
                if (e->type() == QEvent::Paint)
                    for (const QRect &r : static_cast<QPaintEvent *>(e)->region() & band)
                        area += qint64(r.width()) * r.height();
                return false;
            }
        } bandPaints;
        const int line = scrolled.axisRect()->rect().bottom();
        bandPaints.band = QRect(0, line + 1, scrolled.width(), scrolled.height() - line - 1);
        scrolled.installEventFilter(&bandPaints);
        qint64 bandScrolls = 0;
        qint64 bandScrolled = 0;  // the area the plain scrolls painted
        for (const Step &s : steps) {
            const qint64 bandBefore = bandPaints.area;
            const std::string also = s.also;
            if (also == "y range") chart.YAxis.Min = -95;
            if (also == "title") chart.TitleCaption = QStringLiteral("Forward Power, antenna 2");
            if (also == "dark")
                for (ChartPlot *plot : {&scrolled, &whole})
                    plot->ApplyColours(ColorScheme::Dark());
            // New points worth whole columns, the last a spike; sparse, one point.
            const int points = sparse ? 1 : 4 * s.columns;
            for (int i = 1; i <= points; ++i)
                chart.Channel.Add(chart.Channel.LastX() + s.columns * pixel / points,
                                  i == points ? -35.0 - s.columns % 3 : -60.0);
            follow();
            ASSERT_TRUE(scrolled.SyncFromModel());
            scrolled.Redraw();
            whole.SyncFromModel();
            whole.replot();
            settle(scrolled);
            // Colours are applied with a draw of their own, so the step after them scrolls.
            const bool scrolls = also.empty() || also == "dark";
            EXPECT_EQ(scrolled.LastScroll(), scrolls ? -s.columns : 0)
                << "span " << span << ", " << s.columns << " columns " << also;
            if (also.empty()) {
                ++bandScrolls;
                bandScrolled += bandPaints.area - bandBefore;
            }
            const QImage expected = whole.grab().toImage();
            QPoint at;
            EXPECT_EQ(Differences(scrolled.grab().toImage(), expected, &at), 0)
                << "layers, span " << span << ", height " << view.height << ", " << s.columns
                << " columns " << also << ", first at " << at.x() << "," << at.y();
            const QImage screen = ScreenOf(scrolled);
            ASSERT_EQ(screen.size(), expected.size());
            EXPECT_EQ(Differences(screen, expected, &at), 0)
                << "screen, span " << span << ", height " << view.height << ", " << s.columns
                << " columns " << also << ", first at " << at.x() << "," << at.y();
        }
        // The band moves with the picture on screen: a scroll paints where it differs (labels
        // that came or went, the columns that came into view), far from all of it.
        scrolled.removeEventFilter(&bandPaints);
        const qint64 bandArea = qint64(bandPaints.band.width()) * bandPaints.band.height();
        EXPECT_LT(bandScrolled, bandArea * bandScrolls / 4) << "span " << span;
        chart.TitleCaption.clear();
    }
}

// Grid pens the scroll cannot take as they come, each with its way round, must still give the
// picture of a whole draw:
// - a see-through pen on the value axis' lines would darken them where a scroll draws the new
//   columns' lines over those it kept, so the plot is drawn whole at each column;
// - dotted lines whose pattern is too long, or not whole pixels, to find where its dots fall in
//   step are drawn again over the grid's whole width, and the plot still scrolls.
TEST_F(ChartFixture, GridPensTheScrollCannotFollowDrawAsAWholeDrawDoes) {
    Select(Meter);
    const double step = 25.0 / 86400000;
    chart.XAxis.TrackingEnabled = true;
    chart.XAxis.Span = 150.0 / 86400;
    chart.YAxis.Min = -90;
    chart.YAxis.Span = 60;
    auto follow = [&] { chart.XAxis.Min = chart.Channel.LastX() - chart.XAxis.Span; };
    auto dotted = [](QList<qreal> pattern) {
        QPen pen(QColor(0, 96, 0), 0, Qt::CustomDashLine);
        pen.setDashPattern(pattern);
        return pen;
    };
    const struct {
        const char *name;
        bool subGrid;  // the pen is the value axis' dotted lines', else its solid ones'
        QPen pen;
        bool scrolls;
    } cases[] = {
        {"see-through", false, QPen(QColor(0, 128, 0, 128), 0, Qt::SolidLine), false},
        {"long pattern", true, dotted({40, 30}), true},
        {"part pixels", true, dotted({1.5, 2}), true},
    };
    for (const auto &c : cases) {
        chart.Channel.Clear();
        FillLikeSampling(chart.Channel, 6000, Noon, step, 7);
        follow();
        ChartPlot scrolled(chart), whole(chart);
        for (ChartPlot *plot : {&scrolled, &whole}) {
            plot->resize(Canvas);
            plot->show();
            plot->SyncFromModel();
            if (c.subGrid)
                plot->yAxis->grid()->setSubGridPen(c.pen);
            else
                plot->yAxis->grid()->setPen(c.pen);
            plot->replot();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scrolled));
        const double pixel = scrolled.xAxis->range().size() / scrolled.axisRect()->width();
        for (int columns : {1, 2, 1, 3}) {
            for (int i = 1; i <= 4 * columns; ++i)
                chart.Channel.Add(chart.Channel.LastX() + pixel / 4, i % 4 ? -60.0 : -40.0);
            follow();
            ASSERT_TRUE(scrolled.SyncFromModel());
            scrolled.Redraw();
            whole.SyncFromModel();
            whole.replot();
            QCoreApplication::processEvents();
            EXPECT_EQ(scrolled.LastScroll(), c.scrolls ? -columns : 0) << c.name << " " << columns;
            const QImage expected = whole.grab().toImage();
            const QImage screen = ScreenOf(scrolled);
            ASSERT_EQ(screen.size(), expected.size());
            QPoint at;
            EXPECT_EQ(Differences(screen, expected, &at), 0)
                << c.name << ", " << columns << " columns, first at " << at.x() << "," << at.y();
        }
    }
}
