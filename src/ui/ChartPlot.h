// The plot of the chart window (XYplot): one trace against a time axis labelled from day numbers
// and a value axis, a title, grids, mouse scrolling and zooming; shows a StripChart model.
#pragma once

#include <qcustomplot.h>
#include <QSharedPointer>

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

    // Pushes the model's axes, titles and trace colour into the plot.
    void SyncFromModel();
    // Draws the whole plot (title, axes, labels, grids, trace) into target, keeping the screen's
    // proportions of text to lines: the entry for printing and export.
    void PaintChart(QPainter &painter, const QRectF &target);

    ChannelPlottable *Channel1 = nullptr;
    QCPTextElement *Title = nullptr;

signals:
    // The mouse moved over the data area.
    void MouseMoveDataView();

private:
    StripChart &chart_;
    QSharedPointer<DayTicker> ticker_;
    bool syncing_ = false;
};
