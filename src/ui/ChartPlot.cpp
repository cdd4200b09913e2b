#include "ui/ChartPlot.h"

#include <QPainter>
#include <QPicture>
#include <cmath>

#include "chart/DayTime.h"
#include "chart/StripChart.h"
#include "ui/ChannelPlottable.h"
#include "ui/WinColor.h"

namespace {
const QColor GridColor(64, 128, 128);

// A range QCustomPlot accepts: a span of 0 (a meter whose High equals its Low) or a broken
// value shows one unit around Min instead of being refused.
QCPRange ShownRange(double min, double span) {
    QCPRange r(min, min + span);
    if (std::isfinite(min) && std::isfinite(span) && span > 0 && QCPRange::validRange(r)) return r;
    const double m = std::isfinite(min) ? min : 0.0;
    return QCPRange(m - 0.5, m + 0.5);
}

// The time range moved to a whole number of pixels from day 0, so that every point keeps its pixel
// column while the view follows new points: the picture then changes only when a column is
// added. Following new points, the view's end (the newest point) lands in the last column
// shown; otherwise its start lands in the first.
QCPRange PixelAlignedRange(const QCPRange &r, int widthPx, bool followingEnd) {
    if (widthPx < 1) return r;
    const double pixel = r.size() / widthPx;
    const double k = std::floor(r.lower / pixel + 0.5) + (followingEnd ? 1.0 : 0.0);
    if (!(pixel > 0) || !(std::fabs(k) < 4.0e15)) return r;
    const QCPRange aligned(k * pixel, k * pixel + r.size());
    return QCPRange::validRange(aligned) ? aligned : r;
}

void StyleGrid(QCPAxis *axis) {
    axis->grid()->setPen(QPen(GridColor, 0, Qt::SolidLine));
    axis->grid()->setSubGridPen(QPen(GridColor, 0, Qt::DotLine));
    axis->grid()->setZeroLinePen(Qt::NoPen);
    axis->grid()->setSubGridVisible(true);
    axis->grid()->setVisible(true);
}
}  // namespace

double DayTicker::getTickStep(const QCPRange &range) {
    // Readable steps in seconds, then whole days.
    static const double Steps[] = {0.1, 0.2, 0.5, 1,    2,    5,    10,    15,    30,    60,   120,
                                   300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
    const double target = range.size() * SecondsPerDay / std::max(1, tickCount());
    for (double s : Steps)
        if (s >= target * 0.75) return s / SecondsPerDay;
    const double days = target / SecondsPerDay;
    return std::max(1.0, std::ceil(days));
}

int DayTicker::getSubTickCount(double tickStep) {
    const double s = std::round(tickStep * SecondsPerDay * 10) / 10;
    if (s == 2 || s == 120 || s == 7200 || s == 0.2) return 1;
    if (s == 15 || s == 30 || s == 900 || s == 1800 || s == 10800 || s == 21600 || s == 43200)
        return 2;
    if (s == 60 || s == 3600 || s == 86400) return 3;  // quarters of a minute, hour or day
    return 4;
}

QString DayTicker::getTickLabel(double tick, const QLocale &, QChar, int) {
    return FormatDayTime(tick, Format);
}

ChartPlot::ChartPlot(StripChart &chart, QWidget *parent)
    : QCustomPlot(parent), chart_(chart), ticker_(new DayTicker) {
    setBackground(Qt::white);
    // Every paint covers its whole region, so nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setNotAntialiasedElements(QCP::aeAll);
    setNoAntialiasingOnDrag(true);
    legend->setVisible(false);
    setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    setMouseTracking(true);

    xAxis->setTicker(ticker_);
    const QPen grey(Qt::gray, 0);
    xAxis->setBasePen(grey);
    xAxis->setTickPen(grey);
    xAxis->setSubTickPen(grey);
    StyleGrid(xAxis);
    StyleGrid(yAxis);

    plotLayout()->insertRow(TitleRow);
    Title = new QCPTextElement(this, QString(), QFont(font().family(), 14));
    plotLayout()->addElement(TitleRow, 0, Title);
    setAccessibleName(tr("Strip chart"));

    Channel1 = new ChannelPlottable(xAxis, yAxis, chart_.Channel);
    Channel1->setName(QStringLiteral("Channel 1"));

    // Two cached layers: background, grid and the trace's layer below, axes, labels and title
    // above; on screen the trace is painted between them (paintEvent), so that new points
    // repaint a few columns and leave the cached layers alone.
    Title->setLayer(xAxis->layer());
    removeLayer(layer(QStringLiteral("legend")));
    removeLayer(layer(QStringLiteral("overlay")));
    xAxis->layer()->setMode(QCPLayer::lmBuffered);
    Channel1->SetPaintedByPlot(true);
    connect(this, &QCustomPlot::afterReplot, this, [this] {
        damage_.Reset(chart_.Channel, AxisPixelMap(xAxis), AxisPixelMap(yAxis),
                      Channel1->TraceClip());
    });

    connect(xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange &r) {
                if (!syncing_) chart_.SetXViewByMouse(r.lower, r.size());
            });
    connect(yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange &r) {
                if (!syncing_) chart_.SetYViewByMouse(r.lower, r.size());
            });
    connect(this, &QCustomPlot::mouseMove, this, [this](QMouseEvent *event) {
        if (axisRect()->rect().contains(event->pos())) emit MouseMoveDataView();
    });
    SyncFromModel();
}

bool ChartPlot::SyncFromModel() {
    // Called for every change of the model, most often a new point: the axes' ranges are
    // compared each time, the texts, fonts and colour through what was applied last.
    syncing_ = true;
    bool changed = false;
    const ChartAxis &x = chart_.XAxis;
    const ChartAxis &y = chart_.YAxis;
    const QCPRange xRange =
        PixelAlignedRange(ShownRange(x.Min, x.Span), xAxis->axisRect()->width(), x.TrackingEnabled);
    const QCPRange yRange = ShownRange(y.Min, y.Span);
    if (xAxis->range() != xRange || yAxis->range() != yRange) {
        xAxis->setRange(xRange);
        yAxis->setRange(yRange);
        changed = true;
    }
    if (ticker_->Format != x.DateTimeFormat) {
        ticker_->Format = x.DateTimeFormat;
        changed = true;
    }
    const QString &label = y.TitleShow ? y.Title : noLabel_;
    if (applied_.label != label || applied_.labelPoints != y.TitleFontSize) {
        applied_.label = label;
        applied_.labelPoints = y.TitleFontSize;
        yAxis->setLabel(label);
        QFont font = yAxis->labelFont();
        font.setPointSize(y.TitleFontSize);
        yAxis->setLabelFont(font);
        changed = true;
    }
    if (applied_.title != chart_.TitleCaption || applied_.titlePoints != chart_.TitleFontSize) {
        applied_.title = chart_.TitleCaption;
        applied_.titlePoints = chart_.TitleFontSize;
        Title->setText(chart_.TitleCaption);
        // Screen readers otherwise meet a nameless pane.
        setAccessibleName(chart_.TitleCaption.isEmpty() ? tr("Strip chart")
                                                        : tr("%1 chart").arg(chart_.TitleCaption));
        QFont font = Title->font();
        font.setPointSize(chart_.TitleFontSize);
        Title->setFont(font);
        changed = true;
    }
    if (applied_.traceColor != chart_.TraceColor) {
        applied_.traceColor = chart_.TraceColor;
        Channel1->setPen(
            QPen(ReadableShade(ColorFromWin(chart_.TraceColor), colours_.chartBackground), 0));
        changed = true;
    }
    syncing_ = false;
    return changed;
}

void ChartPlot::ApplyColours(const ColorScheme &scheme) {
    colours_ = scheme;
    setBackground(scheme.chartBackground);
    for (QCPAxis *axis : {xAxis, yAxis}) {
        // The time axis' lines are grey, the value axis' drawn like its labels.
        const QPen pen(axis == xAxis ? scheme.chartAxis : scheme.chartText, 0);
        axis->setBasePen(pen);
        axis->setTickPen(pen);
        axis->setSubTickPen(pen);
        axis->setTickLabelColor(scheme.chartText);
        axis->setLabelColor(scheme.chartText);
        axis->grid()->setPen(QPen(scheme.chartGrid, 0, Qt::SolidLine));
        axis->grid()->setSubGridPen(QPen(scheme.chartGrid, 0, Qt::DotLine));
    }
    Title->setTextColor(scheme.chartText);
    applied_.traceColor = ~chart_.TraceColor;  // drawn again in the shade for this background
    SyncFromModel();
    replot();
}

void ChartPlot::resizeEvent(QResizeEvent *event) {
    QCustomPlot::resizeEvent(event);  // lays the plot out for the new size and draws it
    if (SyncFromModel()) replot(rpQueuedRefresh);
}

QRect ChartPlot::TakeTraceDamage() {
    return damage_.Take(chart_.Channel);
}

void ChartPlot::AskForNextSample() {
    const ChartChannel &ch = chart_.Channel;
    if (ch.TailSeq() > ch.HeadSeq() && damage_.NewestRunDrawn(ch)) {
        const PixelMap x = AxisPixelMap(xAxis);
        chart_.WakeForSampleAt(x.ValueAt(x(ch.LastX()) + 0.5));
    } else {
        chart_.WakeForNextSample();
    }
}

void ChartPlot::paintEvent(QPaintEvent *event) {
    QCPPainter painter(this);
    if (!painter.isActive()) return;
    if (mBackgroundBrush.style() != Qt::NoBrush) painter.fillRect(mViewport, mBackgroundBrush);
    drawBackground(&painter);
    // The last buffer is the axes layer's, above the trace.
    const int below = int(mPaintBuffers.size()) - 1;
    for (int i = 0; i < below; ++i)
        mPaintBuffers.at(i)->draw(&painter);
    Channel1->PaintOnScreen(painter, event->rect());
    if (below >= 0) mPaintBuffers.at(below)->draw(&painter);
}

void ChartPlot::PaintChart(QPainter &painter, const QRectF &target) {
    if (target.width() < 1 || target.height() < 1) return;
    SyncFromModel();
    // A picture plays back scaled by the device's resolution over its own, so the plot is laid
    // out at that many of the picture's pixels, about screen size: text keeps its proportions.
    QPicture picture;
    const QPaintDevice *device = painter.device();
    const double s = device ? double(device->logicalDpiX()) / picture.logicalDpiX() : 1.0;
    const double t = device ? double(device->logicalDpiY()) / picture.logicalDpiY() : 1.0;
    const int w = std::max(1, int(target.width() / s));
    const int h = std::max(1, int(target.height() / t));
    {
        QCPPainter p(&picture);
        p.setMode(QCPPainter::pmVectorized);
        toPainter(&p, w, h);
    }
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / (w * s), target.height() / (h * t));
    painter.drawPicture(0, 0, picture);
    painter.restore();
    // The layout was made for the target; lay it out for the screen again before the screen
    // paints the trace on it.
    replot(rpQueuedRefresh);
}
