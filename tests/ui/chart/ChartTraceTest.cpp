// The trace as Qt paints it: the reduced trace must colour exactly the pixels of every point
// joined to the next, in the plot as exported and on screen, scrolled or drawn whole.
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
#include "chart/TraceCases.h"
#include "support/PaintRegions.h"
#include "ui/chart/ChannelPlottable.h"
#include "ui/chart/ChartPlot.h"

using namespace trace_cases;

namespace {

// Qt's painter, as the plot draws: segments aliased, each alone, clipped to the data area.
struct QtRaster {
    using Pen = QPen;
    using Picture = QImage;

    static std::vector<QPen> Pens() { return {QPen(Qt::red, 0), QPen(Qt::blue, 1.0)}; }
    static double Width(const QPen &pen) { return pen.widthF(); }

    static QImage Blank() {
        QImage img(Canvas, QImage::Format_RGB32);
        img.fill(Qt::white);
        return img;
    }
    static QImage Lines(const std::vector<QLine> &lines, const QRect &clip, const QPen &pen) {
        QImage img = Blank();
        QPainter p(&img);
        p.setClipRect(clip);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(pen);
        p.drawLines(lines.data(), int(lines.size()));
        return img;
    }
    // The trace as the plot draws it.
    static QImage Reduced(const ChartChannel &ch, const PixelMap &x, const PixelMap &y,
                          const QRect &clip, const QPen &pen, size_t *lines) {
        QImage img = Blank();
        QPainter p(&img);
        p.setClipRect(clip);
        TraceScratch scratch;
        DrawTrace(p, ch, x, y, clip, pen, scratch);
        if (lines) *lines = scratch.lines.size();
        return img;
    }
    static bool Differs(const QImage &a, const QImage &b, int x, int y) {
        return a.pixel(x, y) != b.pixel(x, y);
    }
};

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

// Number of differing pixels, with the first one for the message.
int Differences(const QImage &a, const QImage &b, QPoint *first) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && n++ == 0) *first = QPoint(x, y);
    return n;
}

}  // namespace

// The core's trace and damage cases (chart/ChartTraceTest) with Qt's painter: the picture the
// plot really draws.
TEST(PaintedTrace, FewPointsInViewAreDrawnExactly) {
    FewPointsInViewAreDrawnExactly<QtRaster>();
}

TEST(PaintedTrace, DenseViewsEqualThePlainPolyline) {
    DenseViewsEqualThePlainPolyline<QtRaster>();
}

TEST(PaintedTrace, WrappedRingAndWildValues) {
    WrappedRingAndWildValues<QtRaster>();
}

TEST(PaintedTrace, DegenerateRuns) {
    DegenerateRuns<QtRaster>();
}

TEST(PaintedTrace, GapsBreakTheTrace) {
    GapsBreakTheTrace<QtRaster>();
}

TEST(PaintedTraceDamage, CoversEveryChangedPixel) {
    DamageCoversEveryChangedPixel<QtRaster>();
}

TEST(PaintedTraceDamage, APointOverTheNewestColumnsDrawnRowsChangesNothing) {
    APointOverTheNewestColumnsDrawnRowsChangesNothing<QtRaster>();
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
