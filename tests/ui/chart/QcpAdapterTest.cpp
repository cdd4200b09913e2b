// What the chart's plot assumes of QCustomPlot below its public interface (ui/chart/QcpAdapter),
// checked against the library as built: a release that changes any of it fails here.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>
#include <memory>
#include <vector>

#include "chart/ChartTestSupport.h"
#include "ui/chart/ChartBuffer.h"
#include "ui/chart/ChartPlot.h"
#include "ui/chart/QcpAdapter.h"

namespace {

// A paint buffer that notes how the plot uses it.
class ProbeBuffer : public QCPAbstractPaintBuffer {
public:
    explicit ProbeBuffer(const QSize &size) : QCPAbstractPaintBuffer(size, 1.0) {
        ProbeBuffer::reallocateBuffer();
    }
    QCPPainter *startPainting() override {
        ++paintings;
        return new QCPPainter(&image);
    }
    void draw(QCPPainter *painter) const override { painter->drawImage(0, 0, image); }
    void clear(const QColor &) override {
        ++clears;
        image.fill(Qt::transparent);
    }

    QImage image;
    int paintings = 0;
    int clears = 0;
    int reallocations = 0;

protected:
    void reallocateBuffer() override {
        ++reallocations;
        image = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    }
};

// Draws into whatever its layer hands it and notes where, and how it was clipped.
class ProbePlottable : public QcpPlottableAdapter {
public:
    using QcpPlottableAdapter::QcpPlottableAdapter;
    double selectTest(const QPointF &, bool, QVariant *) const override { return -1; }
    QCPRange getKeyRange(bool &found, QCP::SignDomain) const override {
        found = false;
        return {};
    }
    QCPRange getValueRange(bool &found, QCP::SignDomain, const QCPRange &) const override {
        found = false;
        return {};
    }

    std::vector<const QPaintDevice *> devices;
    QRect clip;

protected:
    void draw(QCPPainter *painter) override {
        devices.push_back(painter->device());
        clip = painter->clipBoundingRect().toRect();
    }
    void drawLegendIcon(QCPPainter *, const QRectF &) const override {}
};

// The adapter's protected parts in reach of the tests, and what each layout saw.
class ProbePlot : public QcpPlotAdapter {
public:
    ProbePlot() {
        // Arranged as the chart arranges its plot: no legend or overlay layers, the axes layer
        // buffered on its own above the others.
        removeLayer(layer(QStringLiteral("legend")));
        removeLayer(layer(QStringLiteral("overlay")));
        xAxis->layer()->setMode(QCPLayer::lmBuffered);
        setAutoAddPlottableToLegend(false);
        resize(400, 300);
    }
    using QcpPlotAdapter::BackgroundBrush;
    using QcpPlotAdapter::DrawLayers;
    using QcpPlotAdapter::ReplacePaintBuffers;
    using QcpPlotAdapter::Replotting;
    using QcpPlotAdapter::SetUpTicks;

    // Probe buffers in place of the plot's, one for the layers below the axes and one for them.
    std::pair<ProbeBuffer *, ProbeBuffer *> UseProbes() {
        auto *below = new ProbeBuffer(viewport().size());
        auto *above = new ProbeBuffer(viewport().size());
        ReplacePaintBuffers({QSharedPointer<QCPAbstractPaintBuffer>(below),
                             QSharedPointer<QCPAbstractPaintBuffer>(above)});
        return {below, above};
    }

    std::vector<bool> layouts;  // Replotting() at each layout

protected:
    void updateLayout() override {
        layouts.push_back(Replotting());
        QcpPlotAdapter::updateLayout();
    }
};

std::vector<QString> LayerNames(const QCustomPlot &plot) {
    std::vector<QString> names;
    for (int i = 0; i < plot.layerCount(); ++i)
        names.push_back(plot.layer(i)->name());
    return names;
}

}  // namespace

TEST(QcpAdapter, TheLibraryIsTheReleaseTheAdapterWasCheckedAgainst) {
    EXPECT_EQ(QCUSTOMPLOT_VERSION, QcpReliedVersion)
        << "QCustomPlot " << QCUSTOMPLOT_VERSION_STR
        << ": check each function of ui/chart/QcpAdapter against this release and these tests, "
           "then set QcpReliedVersion to it";
}

// The chart's plot keeps two buffers of its own: the layers up to the axes share the lower one,
// the axes layer has the upper one, and a replot draws into them rather than making others.
TEST_F(ChartFixture, TheChartsPlotDrawsIntoItsOwnBuffersInTheLayersOrder) {
    Select(Meter);
    ChartPlot plot(chart);
    plot.resize(400, 300);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    EXPECT_EQ(LayerNames(plot), (std::vector<QString>{"background", "grid", "main", "axes"}));
    for (int i = 0; i < plot.layerCount(); ++i)
        EXPECT_EQ(plot.layer(i)->mode(), i == 3 ? QCPLayer::lmBuffered : QCPLayer::lmLogical) << i;
    const QcpPlotAdapter::PaintBufferList before = plot.PaintBuffers();
    ASSERT_EQ(before.size(), 2);
    plot.replot();
    ASSERT_EQ(plot.PaintBuffers().size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(plot.PaintBuffers().at(i), before.at(i)) << i;
        EXPECT_NE(dynamic_cast<ChartBuffer *>(plot.PaintBuffers().at(i).data()), nullptr) << i;
    }
}

TEST(QcpAdapter, AReplotKeepsTheBuffersPutInPlaceAndGivesThemTheLayersInOrder) {
    ProbePlot plot;
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    auto [below, above] = plot.UseProbes();
    plot.resize(420, 310);  // the buffers follow the viewport's size
    // One plottable on the main layer (below the axes) and one moved onto the axes layer.
    auto *onMain = new ProbePlottable(plot.xAxis, plot.yAxis);
    auto *onAxes = new ProbePlottable(plot.xAxis, plot.yAxis);
    onAxes->setLayer(plot.xAxis->layer());
    below->paintings = above->paintings = 0;
    plot.replot();
    ASSERT_EQ(plot.PaintBuffers().size(), 2);
    EXPECT_EQ(plot.PaintBuffers().at(0).data(), below);
    EXPECT_EQ(plot.PaintBuffers().at(1).data(), above);
    for (ProbeBuffer *buffer : {below, above}) {
        EXPECT_EQ(buffer->size(), plot.viewport().size());
        EXPECT_GE(buffer->reallocations, 2);  // made, then resized: its pixels are new
        EXPECT_GE(buffer->clears, 1);
    }
    // Each layer paints once: background, grid and main into the lower buffer, axes above.
    EXPECT_EQ(below->paintings, 3);
    EXPECT_EQ(above->paintings, 1);
    EXPECT_EQ(onMain->devices, (std::vector<const QPaintDevice *>{&below->image}));
    EXPECT_EQ(onAxes->devices, (std::vector<const QPaintDevice *>{&above->image}));
}

TEST(QcpAdapter, ReplottingIsSetForTheLayoutOfAReplotOnly) {
    ProbePlot plot;
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    EXPECT_FALSE(plot.Replotting());
    plot.layouts.clear();
    plot.replot();
    EXPECT_EQ(plot.layouts, std::vector<bool>{true});
    EXPECT_FALSE(plot.Replotting());
    // An export lays the plot out too, but not as a replot.
    plot.layouts.clear();
    EXPECT_FALSE(plot.toPixmap(300, 200).isNull());
    ASSERT_FALSE(plot.layouts.empty());
    for (bool replotting : plot.layouts)
        EXPECT_FALSE(replotting);
}

// DrawLayers lays the plot out and draws every layer's layerables, in the layers' order.
TEST(QcpAdapter, DrawLayersLaysOutAndDrawsEveryLayer) {
    ProbePlot plot;
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    plot.replot();
    auto *onMain = new ProbePlottable(plot.xAxis, plot.yAxis);
    auto *onAxes = new ProbePlottable(plot.xAxis, plot.yAxis);
    onAxes->setLayer(plot.xAxis->layer());
    QImage image(plot.viewport().size(), QImage::Format_ARGB32_Premultiplied);
    QCPPainter painter(&image);
    plot.layouts.clear();
    plot.DrawLayers(&painter);
    EXPECT_EQ(plot.layouts, std::vector<bool>{false});
    EXPECT_EQ(onMain->devices, (std::vector<const QPaintDevice *>{&image}));
    EXPECT_EQ(onAxes->devices, (std::vector<const QPaintDevice *>{&image}));
}

TEST(QcpAdapter, BackgroundBrushIsTheOneSet) {
    ProbePlot plot;
    plot.setBackground(QColor(12, 34, 56));
    EXPECT_EQ(plot.BackgroundBrush().style(), Qt::SolidPattern);
    EXPECT_EQ(plot.BackgroundBrush().color(), QColor(12, 34, 56));
    plot.setBackground(QBrush(Qt::NoBrush));
    EXPECT_EQ(plot.BackgroundBrush().style(), Qt::NoBrush);
}

// The ticks follow a new range at once, without a layout of the whole plot.
TEST(QcpAdapter, SetUpTicksFollowsTheAxisRange) {
    ProbePlot plot;
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    plot.xAxis->setRange(0, 10);
    plot.replot();
    ASSERT_FALSE(plot.xAxis->tickVector().isEmpty());
    EXPECT_LE(plot.xAxis->tickVector().last(), 10.0);
    plot.xAxis->setRange(1000, 1010);
    plot.layouts.clear();
    ProbePlot::SetUpTicks(plot.xAxis);
    EXPECT_TRUE(plot.layouts.empty());
    ASSERT_FALSE(plot.xAxis->tickVector().isEmpty());
    for (double tick : plot.xAxis->tickVector())
        EXPECT_TRUE(tick >= 1000.0 && tick <= 1010.0) << tick;
}

// A plottable's area is its axis rect, and its layer clips it to that area a pixel higher.
TEST(QcpAdapter, TheLayerClipsAPlottableAsTheAdapterSays) {
    ProbePlot plot;
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    auto *probe = new ProbePlottable(plot.xAxis, plot.yAxis);
    plot.replot();
    ASSERT_FALSE(probe->devices.empty());
    EXPECT_EQ(probe->LayerRect(), plot.axisRect()->rect());
    EXPECT_EQ(probe->LayerClip(), plot.axisRect()->rect().translated(0, -1));
    EXPECT_EQ(probe->clip, probe->LayerClip());
}
