// The plot of the chart window (XYplot): one trace against a time axis labelled from day numbers
// and a value axis, a title, grids, mouse scrolling and zooming; shows a StripChart model.
#pragma once

#include <QSharedPointer>

#include <limits>
#include <utility>
#include "ui/common/ColorScheme.h"

#include "chart/ChartPacer.h"
#include "ui/chart/QcpAdapter.h"

class ChannelPlottable;
class ChartBuffer;
class StripChart;

// Time-axis ticks on whole seconds, minutes or hours of local time, labelled by a day-number
// format such as "hh:nn:ss", with the date or fractions of a second where the view needs them.
class DayTicker : public QCPAxisTicker {
public:
    QString Format = QStringLiteral("hh:nn:ss");

protected:
    double step_ = 0;  // of the ticks being labelled, and the span of their view, in days
    double span_ = 0;

    double getTickStep(const QCPRange &range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;
};

class ChartPlot : public QcpPlotAdapter {
    Q_OBJECT

public:
    static constexpr int TitleRow = 0;

    explicit ChartPlot(StripChart &chart, QWidget *parent = nullptr);

    // Pushes the model's axes, titles and trace colour into the plot; true when any of them
    // changed, so that the plot must be drawn again. The time axis scrolls in whole pixel
    // columns: between two steps new points only add to the newest columns.
    bool SyncFromModel();
    // Draws the plot again after SyncFromModel reported a change. When the time axis alone moved,
    // by whole pixel columns, the cached layers scroll and only what came into view is drawn.
    void Redraw();
    // Columns the last draw scrolled the cached layers by (0: they were drawn whole).
    int LastScroll() const { return lastScroll_; }
    // Draws the whole plot (title, axes, labels, grids, trace) into target, keeping the screen's
    // proportions of text to lines: the entry for printing and export.
    void PaintChart(QPainter &painter, const QRectF &target);
    // Background, grid, axes, texts, and the trace in a shade that reads on the background.
    void ApplyColours(const ColorScheme &scheme);
    // The part of the plot that new points changed since the plot was last drawn or this was
    // last asked (empty: nothing to repaint), as long as the axes stand.
    QRect TakeTraceDamage();
    // Whether new points would change the screen now: the time or value axis would move, or
    // they changed pixels of the trace (which then wait for TakeTraceDamage). Texts, fonts
    // and colours are not looked at: their changes ask for a redraw of their own.
    bool ChangePending();
    // The pace of this plot's picture: what it drew, and what new points changed of it since.
    ChartPacer &Pacer() { return pacer_; }

    ChannelPlottable *Channel1 = nullptr;
    QCPTextElement *Title = nullptr;

signals:
    // The mouse moved over the data area.
    void MouseMoveDataView();

protected:
    // The cached layers below the trace, the trace itself, then the cached axes above it.
    void paintEvent(QPaintEvent *event) override;
    // The time axis is aligned to the new width's pixels.
    void resizeEvent(QResizeEvent *event) override;
    // Kept while the plot scrolls; after the layout of a replot, the layers are drawn whole.
    void updateLayout() override;

private:
    ChartBuffer *Buffer(int index) const;
    // The plot's one axis rect, without the search of the layout axisRect() makes at each call.
    QCPAxisRect *DataRect() const { return xAxis->axisRect(); }
    // The time and value ranges the model asks for, the time range on whole pixel columns.
    std::pair<QCPRange, QCPRange> ModelRanges() const;
    // Moves the layers and the picture on screen by the columns the time axis moved, and draws
    // only what came into view; false when the plot must be drawn whole.
    bool DrawScrolled();
    // Where the screen's band below the time axis' line, moved by dx columns, differs from the
    // layers now; before is the upper layer's band as the screen showed it.
    QRegion BandChanges(const QImage &before, const QRect &band, int dx) const;
    void AfterDraw(int scrolled);
    // Whole pixel columns the time axis moved since the layers were drawn, when nothing else
    // changed (positive: the picture moves right); 0 when they must be drawn whole.
    int ScrolledColumns() const;
    // Aliased, opaque grid lines: drawn again over themselves they leave the same pixels.
    bool GridRedrawsOverItself() const;
    // The data area less the bands where the axes reach into it: the axes layer is empty there.
    QRect AxesFreeArea() const;
    // Dotted horizontal grid lines keep their dots on the same columns as the time axis moves,
    // so that a scrolled picture equals one drawn whole.
    void AnchorDots();
    // The first column at or before column from which dotted grid lines starting at lineStart
    // can be drawn with their dots where a whole draw puts them.
    int DotsInStepFrom(int lineStart, int column) const;
    // The first column, from period to 2 * period - 1, at which a line drawn with pen from 0 and
    // cut there by the device's edge has its dots where the whole line has them; -1 for none.
    static int ProbeDots(const QPen &pen, int period);

    ColorScheme colours_ = ColorScheme::Light();
    StripChart &chart_;
    QSharedPointer<DayTicker> ticker_;
    bool syncing_ = false;
    // The model's texts, sizes and colour as last pushed into the plot.
    struct Applied {
        QString label;
        int labelPoints = -1;
        QString title;
        int titlePoints = -1;
        qint64 traceColor = std::numeric_limits<qint64>::min();  // none yet
    } applied_;
    const QString noLabel_;
    ChartPacer pacer_;
    // What the cached layers show, to tell whether the next draw may scroll them.
    struct Drawn {
        bool valid = false;
        QRect viewport, axisRect;
        QCPRange x, y;
        quint64 looks = 0;
    } drawn_;
    quint64 looks_ = 0;  // counts changes of the plot's looks other than its ranges
    bool scrollDrawing_ = false;
    int labelLength_ = 0;  // of the value axis' label, in pixels
    struct DotProbe {
        QList<qreal> pattern;
        qreal offset;
        int from;
    };
    mutable QList<DotProbe> dotProbes_;
    struct FreeArea {
        QRect area;
        quint64 looks = ~quint64(0);
        QRect free;
    };
    mutable FreeArea freeFor_;
    int lastScroll_ = 0;
};
