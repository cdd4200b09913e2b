// The plot of the chart window (XYplot): one trace against a time axis labelled from day numbers
// and a value axis, a title, grids, mouse scrolling and zooming; shows a StripChart model.
#pragma once

#include <qcustomplot.h>
#include <QSharedPointer>

#include <limits>
#include "ui/ColorScheme.h"

#include "chart/TraceDamage.h"

class ChannelPlottable;
class StripChart;

// Time-axis ticks on whole seconds, minutes or hours of local time, labelled by a day-number
// format such as "hh:nn:ss".
class DayTicker : public QCPAxisTicker {
public:
    QString Format = QStringLiteral("hh:nn:ss");

protected:
    double getTickStep(const QCPRange &range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;
};

class ChartPlot : public QCustomPlot {
    Q_OBJECT

public:
    static constexpr int TitleRow = 0;

    explicit ChartPlot(StripChart &chart, QWidget *parent = nullptr);

    // Pushes the model's axes, titles and trace colour into the plot; true when any of them
    // changed, so that the plot must be drawn again. The time axis scrolls in whole pixel
    // columns: between two steps new points only add to the newest columns.
    bool SyncFromModel();
    // Draws the whole plot (title, axes, labels, grids, trace) into target, keeping the screen's
    // proportions of text to lines: the entry for printing and export.
    void PaintChart(QPainter &painter, const QRectF &target);
    // Background, grid, axes, texts, and the trace in a shade that reads on the background.
    void ApplyColours(const ColorScheme &scheme);
    // The part of the plot that new points changed since the plot was last drawn or this was
    // last asked (empty: nothing to repaint), as long as the axes stand.
    QRect TakeTraceDamage();
    // Asks the chart for the next tick that can change the trace with the readings alone: the
    // next one, or once the newest column is drawn through, the first in the next column.
    void AskForNextSample();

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

private:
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
    TraceDamage damage_;
};
