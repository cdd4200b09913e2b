#include "ui/chart/ChartPlot.h"

#include <QPainter>
#include <QPicture>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "chart/DayTime.h"
#include "chart/StripChart.h"
#include "ui/chart/ChannelPlottable.h"
#include "ui/chart/ChartBuffer.h"
#include "ui/common/WinColor.h"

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

// The title, measured once for its text and font instead of at every layout.
class ChartTitle : public QCPTextElement {
public:
    using QCPTextElement::QCPTextElement;

    QSize minimumOuterSizeHint() const override {
        const QSize size = TextSize();
        const QMargins m = margins();
        return {size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom()};
    }
    QSize maximumOuterSizeHint() const override {
        const QMargins m = margins();
        return {QWIDGETSIZE_MAX, TextSize().height() + m.top() + m.bottom()};
    }

private:
    QSize TextSize() const {
        const QString text = this->text();
        const QFont font = this->font();
        if (measuredText_ != text || measuredFont_ != font) {
            measuredText_ = text;
            measuredFont_ = font;
            measured_ = QFontMetrics(font).boundingRect(0, 0, 0, 0, Qt::AlignCenter, text).size();
        }
        return measured_;
    }

    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable QSize measured_;
};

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
    span_ = range.size();
    const double target = range.size() * SecondsPerDay / std::max(1, tickCount());
    for (double s : Steps)
        if (s >= target * 0.75) return step_ = s / SecondsPerDay;
    const double days = target / SecondsPerDay;
    return step_ = std::max(1.0, std::ceil(days));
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
    return DayTickLabel(tick, step_, span_, Format);
}

ChartPlot::ChartPlot(StripChart &chart, QWidget *parent)
    : QcpPlotAdapter(parent), chart_(chart), ticker_(new DayTicker) {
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

    // The second axes stay hidden: no ticks to work out for them.
    for (QCPAxis *hidden : {xAxis2, yAxis2}) {
        hidden->setTicks(false);
        hidden->setTickLabels(false);
        hidden->grid()->setVisible(false);
    }
    xAxis->setTicker(ticker_);
    const QPen grey(colours_.chartAxis, 0);
    xAxis->setBasePen(grey);
    xAxis->setTickPen(grey);
    xAxis->setSubTickPen(grey);
    StyleGrid(xAxis);
    StyleGrid(yAxis);

    plotLayout()->insertRow(TitleRow);
    Title = new ChartTitle(this, QString(), QFont(font().family(), 14));
    plotLayout()->addElement(TitleRow, 0, Title);
    setAccessibleName(tr("Strip chart"));

    setAutoAddPlottableToLegend(false);  // the legend is hidden: nothing to lay out
    Channel1 = new ChannelPlottable(xAxis, yAxis, chart_.Channel);
    Channel1->setName(QStringLiteral("Channel 1"));

    // Two cached layers: background, grid and the trace's layer below, axes, labels and title
    // above; on screen the trace is painted between them (paintEvent), so that new points
    // repaint a few columns and leave the cached layers alone.
    Title->setLayer(xAxis->layer());
    removeLayer(layer(QStringLiteral("legend")));
    removeLayer(layer(QStringLiteral("overlay")));
    xAxis->layer()->setMode(QCPLayer::lmBuffered);
    // Buffers of its own for the two: the lower one opaque, both able to scroll.
    PaintBufferList buffers;
    for (const bool opaque : {true, false})
        buffers.append(QSharedPointer<QCPAbstractPaintBuffer>(
            new ChartBuffer(viewport().size(), devicePixelRatioF(), opaque)));
    ReplacePaintBuffers(buffers);
    Channel1->SetPaintedByPlot(true);
    connect(this, &QCustomPlot::afterReplot, this, [this] { AfterDraw(0); });

    connect(xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange &r) {
                if (!syncing_) chart_.SetXViewByMouse(r.lower, r.size());
            });
    connect(yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this,
            [this](const QCPRange &r) {
                if (!syncing_) chart_.SetYViewByMouse(r.lower, r.size());
            });
    connect(this, &QCustomPlot::mouseMove, this, [this](QMouseEvent *event) {
        if (DataRect()->rect().contains(event->pos())) emit MouseMoveDataView();
    });
    SyncFromModel();
}

std::pair<QCPRange, QCPRange> ChartPlot::ModelRanges() const {
    const ChartAxis &x = chart_.XAxis;
    return {PixelAlignedRange(ShownRange(x.Min, x.Span), DataRect()->width(), x.TrackingEnabled),
            ShownRange(chart_.YAxis.Min, chart_.YAxis.Span)};
}

bool ChartPlot::ChangePending() {
    const auto [xRange, yRange] = ModelRanges();
    return xAxis->range() != xRange || yAxis->range() != yRange ||
           pacer_.DamagePending(chart_.Channel);
}

bool ChartPlot::SyncFromModel() {
    // Called for every change of the model, most often a new point: the axes' ranges are
    // compared each time, the texts, fonts and colour through what was applied last.
    syncing_ = true;
    bool changed = false;
    const ChartAxis &x = chart_.XAxis;
    const ChartAxis &y = chart_.YAxis;
    const auto [xRange, yRange] = ModelRanges();
    if (xAxis->range() != xRange || yAxis->range() != yRange) {
        xAxis->setRange(xRange);
        yAxis->setRange(yRange);
        changed = true;
    }
    if (ticker_->Format != x.DateTimeFormat) {
        ticker_->Format = x.DateTimeFormat;
        ++looks_;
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
        labelLength_ = QFontMetrics(font).horizontalAdvance(label);
        ++looks_;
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
        ++looks_;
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
    ++looks_;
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

void ChartPlot::Redraw() {
    if (!DrawScrolled()) replot(rpQueuedRefresh);
}

ChartBuffer *ChartPlot::Buffer(int index) const {
    const PaintBufferList &buffers = PaintBuffers();
    return index < buffers.size() ? dynamic_cast<ChartBuffer *>(buffers.at(index).data()) : nullptr;
}

void ChartPlot::updateLayout() {
    // A scroll keeps the layout: only the time axis moved, and its labels keep their height.
    if (scrollDrawing_) return;
    QCustomPlot::updateLayout();
    if (!Replotting()) return;
    AnchorDots();
    const QBrush background = BackgroundBrush();
    const QColor fill =
        background.style() == Qt::SolidPattern ? background.color() : QColor(Qt::white);
    for (int i = 0; ChartBuffer *buffer = Buffer(i); ++i) {
        buffer->SetFill(fill);
        buffer->PlanWhole();
    }
}

void ChartPlot::AfterDraw(int scrolled) {
    pacer_.Drawn(chart_.Channel, AxisPixelMap(xAxis), AxisPixelMap(yAxis), Channel1->TraceClip());
    drawn_ = {true, viewport(), DataRect()->rect(), xAxis->range(), yAxis->range(), looks_};
    lastScroll_ = scrolled;
}

bool ChartPlot::DrawScrolled() {
    ChartBuffer *below = Buffer(0);
    ChartBuffer *above = Buffer(1);
    if (!below || !above || Buffer(2) || !below->Holds(viewport().size()) ||
        !above->Holds(viewport().size()) || !GridRedrawsOverItself())
        return false;
    const int dx = ScrolledColumns();
    if (dx == 0) return false;
    // New points not yet painted, where they were.
    const QRect pending = pacer_.TakeDamage(chart_.Channel);

    // The layers: below, the grid, clipped as the layers clip it, moves, and the columns that
    // came into view are cleared and drawn, from a column where the dotted lines' dots fall as in
    // a whole draw (drawn again over themselves, the opaque aliased lines come out the same).
    // Above, the band of the time axis is drawn again.
    // The ticks for the time axis' new range; the value axis' stand with its range.
    SetUpTicks(xAxis);
    AnchorDots();
    const QRect grid = DataRect()->rect().translated(0, -1) & viewport();
    const QRect exposed = dx < 0 ? QRect(grid.right() + dx + 1, grid.top(), -dx, grid.height())
                                 : QRect(grid.left(), grid.top(), dx, grid.height());
    QRect redrawn = exposed;
    redrawn.setLeft(DotsInStepFrom(grid.left(), exposed.left()));
    const QRect free = AxesFreeArea();
    const QRect strip(0, free.bottom() + 1, viewport().width(),
                      viewport().bottom() - free.bottom());
    below->PlanPartial(grid, dx, exposed, redrawn);
    above->PlanPartial(QRect(), 0, strip, strip);
    // The band below the time axis' line, as the screen shows it: its labels mostly move with
    // the scroll to the pixel, so it is moved on screen and only what differs is painted.
    const int line = DataRect()->rect().bottom();
    const QRect band = QRect(0, line + 1, width(), height() - line - 1) & viewport();
    const QImage before = above->Image().copy(band);
    scrollDrawing_ = true;
    for (ChartBuffer *buffer : {below, above}) {
        buffer->clear(Qt::transparent);
        // Each buffer draws its own layers: the axes layer has the upper buffer, the layers before
        // it share the lower one. The others' layerables are taken off their layers meanwhile
        // (hiding a layer would hide the grids with the axes they belong to).
        QList<QPair<QCPLayer *, QList<QCPLayerable *>>> away;
        for (int i = 0; i < layerCount(); ++i)
            if (QCPLayer *l = layer(i); (l->mode() == QCPLayer::lmBuffered) != (buffer == above))
                away.append({l, l->children()});
        // The band of the time axis is clear of the title, and of the value axis' label when
        // that is short enough: neither is laid out and drawn only to be cut away.
        const bool band = buffer == above;
        if (band) away.append({Title->layer(), {Title}});
        const QString label = yAxis->label();
        const bool labelClear =
            band && DataRect()->rect().center().y() + labelLength_ / 2 + 4 < strip.top();
        if (labelClear) yAxis->setLabel(QString());
        for (const auto &[layer, children] : std::as_const(away))
            for (QCPLayerable *child : children)
                child->setLayer(static_cast<QCPLayer *>(nullptr));
        if (const std::unique_ptr<QCPPainter> painter(buffer->startPainting()); painter->isActive())
            DrawLayers(painter.get());
        for (const auto &[layer, children] : std::as_const(away))
            for (QCPLayerable *child : children)
                child->setLayer(layer);
        if (labelClear) yAxis->setLabel(label);
    }
    scrollDrawing_ = false;
    below->PlanWhole();
    above->PlanWhole();
    AfterDraw(dx);

    // On screen the picture of the data area moves, down to the time axis' line (its ticks in
    // the area move with the grid, and the trace stops above the line) and away from the value
    // axis' ticks; the band below the line moves too. The rest is painted from the layers.
    const QRect moving(free.left(), grid.top(), grid.right() - free.left() + 1,
                       line - grid.top() + 1);
    scroll(dx, 0, moving);
    update(QRect(grid.left(), grid.top(), free.left() - grid.left(), moving.height()));
    if (!band.isEmpty()) {
        scroll(dx, 0, band);
        update(BandChanges(before, band, dx));
    }
    if (!pending.isEmpty()) update(pending.translated(dx, 0));
    return true;
}

QRegion ChartPlot::BandChanges(const QImage &before, const QRect &band, int dx) const {
    const QImage &upper = Buffer(1)->Image();
    const QImage &lower = Buffer(0)->Image();
    if (before.size() != band.size() || upper.depth() != 32 || lower.depth() != 32 ||
        before.format() != upper.format() || std::abs(dx) >= band.width())
        return QRegion(band);
    // Columns of the band that came into view, and the changed columns' rows.
    const int from = std::max(0, dx);
    const int to = band.width() + std::min(0, dx);  // columns [from, to) had a source on screen
    std::vector<int> top(size_t(band.width()), INT_MAX);
    std::vector<int> bottom(size_t(band.width()), -1);
    auto mark = [&](int x, int y) {
        top[size_t(x)] = std::min(top[size_t(x)], y);
        bottom[size_t(x)] = std::max(bottom[size_t(x)], y);
    };
    for (int y = 0; y < band.height(); ++y) {
        for (int x = 0; x < from; ++x)
            mark(x, y);
        for (int x = to; x < band.width(); ++x)
            mark(x, y);
        const auto *now =
            reinterpret_cast<const quint32 *>(upper.constScanLine(band.top() + y)) + band.left();
        const auto *was = reinterpret_cast<const quint32 *>(before.constScanLine(y));
        const auto *under =
            reinterpret_cast<const quint32 *>(lower.constScanLine(band.top() + y)) + band.left();
        const size_t bytes = size_t(to - from) * sizeof(quint32);
        // Most rows moved whole: compared at once, and pixel by pixel only where they did not.
        if (std::memcmp(now + from, was + from - dx, bytes) == 0 &&
            std::memcmp(under + from, under + from - dx, bytes) == 0)
            continue;
        for (int x = from; x < to; ++x)
            if (now[x] != was[x - dx] || under[x] != under[x - dx]) mark(x, y);
    }
    QRegion changed;
    for (int x = 0; x < band.width();) {
        if (bottom[size_t(x)] < 0) {
            ++x;
            continue;
        }
        // A run of changed columns, joined across gaps of a few columns, as one rectangle.
        int end = x;
        int y0 = top[size_t(x)];
        int y1 = bottom[size_t(x)];
        for (int next = x + 1; next < band.width() && next <= end + 4; ++next)
            if (bottom[size_t(next)] >= 0) {
                end = next;
                y0 = std::min(y0, top[size_t(next)]);
                y1 = std::max(y1, bottom[size_t(next)]);
            }
        changed += QRect(band.left() + x, band.top() + y0, end - x + 1, y1 - y0 + 1);
        x = end + 1;
    }
    return changed;
}

bool ChartPlot::GridRedrawsOverItself() const {
    if (!notAntialiasedElements().testFlag(QCP::aeGrid) ||
        !notAntialiasedElements().testFlag(QCP::aeSubGrid))
        return false;
    for (const QCPAxis *axis : {xAxis, yAxis})
        for (const QPen &pen :
             {axis->grid()->pen(), axis->grid()->subGridPen(), axis->grid()->zeroLinePen()})
            if (pen.style() != Qt::NoPen && pen.color().alpha() != 255) return false;
    return true;
}

int ChartPlot::ScrolledColumns() const {
    if (!drawn_.valid || drawn_.looks != looks_ || drawn_.viewport != viewport() ||
        drawn_.axisRect != DataRect()->rect() || drawn_.y != yAxis->range())
        return 0;
    const QCPRange x = xAxis->range();
    const int width = DataRect()->width();
    const double pixel = x.size() / std::max(1, width);
    if (!(pixel > 0) || !(std::fabs(x.size() - drawn_.x.size()) <= pixel * 1e-3)) return 0;
    const double shift = (drawn_.x.lower - x.lower) / pixel;
    const double columns = std::round(shift);
    if (!(std::fabs(shift - columns) <= 1e-3) || !(std::fabs(columns) < width)) return 0;
    return int(columns);
}

QRect ChartPlot::AxesFreeArea() const {
    if (freeFor_.area == DataRect()->rect() && freeFor_.looks == looks_) return freeFor_.free;
    // Each visible axis reaches into the data area by its longest inward tick.
    QRect free = DataRect()->rect();
    for (const QCPAxis *axis : DataRect()->axes()) {
        if (!axis->visible()) continue;
        const int reach = std::max({axis->tickLengthIn(), axis->subTickLengthIn(), 0}) +
                          std::abs(axis->offset()) + 2;
        switch (axis->axisType()) {
            case QCPAxis::atLeft:
                free.setLeft(free.left() + reach);
                break;
            case QCPAxis::atRight:
                free.setRight(free.right() - reach);
                break;
            case QCPAxis::atTop:
                free.setTop(free.top() + reach);
                break;
            case QCPAxis::atBottom:
                free.setBottom(free.bottom() - reach);
                break;
        }
    }
    freeFor_ = {DataRect()->rect(), looks_, free};
    return free;
}

int ChartPlot::DotsInStepFrom(int lineStart, int column) const {
    const QPen pen = yAxis->grid()->subGridPen();
    if (pen.style() == Qt::SolidLine || pen.style() == Qt::NoPen || column <= lineStart)
        return column;
    qreal sum = 0;
    for (qreal step : pen.dashPattern())
        sum += step;
    const int period = int(std::lround(sum));
    if (period < 2 || period > 64 || sum != period) return lineStart;
    // A dotted line seen through a device whose edge cuts it restarts its pattern at that edge,
    // in step with the whole line only at some columns: found once for each pattern and offset
    // by drawing one both ways.
    auto known = std::find_if(dotProbes_.cbegin(), dotProbes_.cend(), [&](const DotProbe &p) {
        return p.pattern == pen.dashPattern() && p.offset == pen.dashOffset();
    });
    if (known == dotProbes_.cend()) {
        if (dotProbes_.size() >= 16) dotProbes_.clear();
        dotProbes_.append({pen.dashPattern(), pen.dashOffset(), ProbeDots(pen, period)});
        known = dotProbes_.cend() - 1;
    }
    if (known->from < 0) return lineStart;  // never in step: the lines are drawn whole
    const int back = ((column - lineStart - known->from) % period + period) % period;
    return std::max(lineStart, column - back);
}

int ChartPlot::ProbeDots(const QPen &pen, int period) {
    const int width = 4 * period;
    QPen probe = pen;
    probe.setColor(Qt::black);
    auto draw = [&](int from) {
        QImage image(width, 1, QImage::Format_RGB32);
        image.fill(Qt::white);
        QImage view(image.scanLine(0) + from * 4, width - from, 1, image.bytesPerLine(),
                    image.format());
        QPainter painter(&view);
        painter.translate(-from, 0);
        painter.setPen(probe);
        painter.drawLine(QLineF(0, 0, width, 0));
        return image;
    };
    const QImage whole = draw(0);
    for (int from = period; from < 2 * period; ++from) {
        const QImage part = draw(from);
        bool same = true;
        for (int x = from; x < width && same; ++x)
            same = part.pixel(x, 0) == whole.pixel(x, 0);
        if (same) return from;
    }
    return -1;
}

void ChartPlot::AnchorDots() {
    QPen pen = yAxis->grid()->subGridPen();
    const QList<qreal> pattern = pen.style() == Qt::SolidLine ? QList<qreal>() : pen.dashPattern();
    qreal period = 0;
    for (qreal step : pattern)
        period += step;
    const QCPRange x = xAxis->range();
    const double pixel = x.size() / std::max(1, DataRect()->width());
    if (!(period > 0) || !(pixel > 0)) return;
    const double column = std::round(x.lower / pixel);
    if (!(std::fabs(column) < 4.0e15)) return;
    const qreal offset = std::fmod(column, double(period)) + (column < 0 ? period : 0.0);
    if (pen.dashOffset() == offset) return;
    pen.setDashOffset(offset);
    yAxis->grid()->setSubGridPen(pen);
}

QRect ChartPlot::TakeTraceDamage() {
    return pacer_.TakeDamage(chart_.Channel);
}

void ChartPlot::paintEvent(QPaintEvent *event) {
    QCPPainter painter(this);
    if (!painter.isActive()) return;
    const ChartBuffer *below = Buffer(0);
    const ChartBuffer *above = Buffer(1);
    if (!below || !above || Buffer(2)) {
        // Layers arranged otherwise: the trace between the last buffer and those below it.
        const PaintBufferList &buffers = PaintBuffers();
        const QBrush background = BackgroundBrush();
        if (background.style() != Qt::NoBrush) painter.fillRect(viewport(), background);
        const int last = int(buffers.size()) - 1;
        for (int i = 0; i < last; ++i)
            buffers.at(i)->draw(&painter);
        Channel1->PaintOnScreen(painter, event->rect());
        if (last >= 0) buffers.at(last)->draw(&painter);
        return;
    }
    auto copy = [&](const QImage &image, const QRect &part) {
        const double ratio = image.devicePixelRatio();
        painter.drawImage(QRectF(part), image,
                          QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
    };
    // The axes, labels and title lie around the data area, reaching into it only at the axes:
    // only those bands are blended over the trace.
    const QRect all = rect();
    const QRect free = AxesFreeArea() & all;
    const QList<QRect> bands =
        free.isEmpty()
            ? QList<QRect>{all}
            : QList<QRect>{
                  QRect(all.left(), all.top(), all.width(), free.top() - all.top()),
                  QRect(all.left(), free.bottom() + 1, all.width(), all.bottom() - free.bottom()),
                  QRect(all.left(), free.top(), free.left() - all.left(), free.height()),
                  QRect(free.right() + 1, free.top(), all.right() - free.right(), free.height())};
    // Rectangle by rectangle, each clipped to itself: drawing clipped to a region (a scroll asks
    // for several strips) takes the slow paths, line by line and in helper threads.
    for (const QRect &part : event->region()) {
        // The background and grid, opaque: copied, not blended.
        painter.setClipRect(part);
        copy(below->Image(), part & all);
        Channel1->PaintOnScreen(painter, part);
        painter.setClipRect(part);
        for (const QRect &band : bands)
            if (const QRect area = band & part; !area.isEmpty()) copy(above->Image(), area);
    }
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
    // A cosmetic pen's dashes are counted in the device's own dots: a printer's or a PDF's are
    // so fine that the dotted minor grid would come out solid. There they get the screen's
    // length for the time of the picture.
    const double dot = std::max(s, t);
    std::vector<std::pair<QCPGrid *, QPen>> screenPens;
    if (dot > 1.5) {
        for (QCPAxis *axis : {xAxis, yAxis}) {
            QCPGrid *grid = axis->grid();
            const QPen pen = grid->subGridPen();
            if (!pen.isCosmetic() || pen.style() == Qt::SolidLine || pen.style() == Qt::NoPen)
                continue;
            QList<qreal> pattern = pen.dashPattern();
            for (qreal &length : pattern)
                length *= dot;
            QPen printed = pen;
            printed.setDashPattern(pattern);
            screenPens.emplace_back(grid, pen);
            grid->setSubGridPen(printed);
        }
    }
    {
        QCPPainter p(&picture);
        p.setMode(QCPPainter::pmVectorized);
        toPainter(&p, w, h);
    }
    for (const auto &[grid, pen] : screenPens)
        grid->setSubGridPen(pen);
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / (w * s), target.height() / (h * t));
    painter.drawPicture(0, 0, picture);
    painter.restore();
    // The layout was made for the target; lay it out for the screen again before the screen
    // paints the trace on it.
    replot(rpQueuedRefresh);
}
