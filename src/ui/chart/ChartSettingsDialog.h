// The chart settings dialog: sample interval, ring-buffer budget and trace colour. Every change
// takes effect on the running chart and is saved at once; "OK" only closes it.
#pragma once

#include <QColor>
#include <QDialog>
#include <QPushButton>

class QButtonGroup;
class QGroupBox;
class QLabel;
class RangeSpinBox;
class StripChart;

class QColorDialog;

// A colour swatch that opens the colour dialog when clicked; the dialog is window-modal and
// reports the colour picked when it closes, without holding up the caller.
class ColorButton : public QPushButton {
    Q_OBJECT

public:
    explicit ColorButton(QWidget *parent = nullptr);

    QColor SelectedColor() const { return color_; }
    // Sets the colour; reports a change as a colour picked.
    void SetSelectedColor(const QColor &color);

signals:
    void ColorPicked(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Pick();

    QColor color_ = Qt::red;
    QColorDialog *dialog_ = nullptr;  // made on first use
};

class TPlotDlg : public QDialog {
    Q_OBJECT

public:
    struct IntervalItem {
        const char *text;
        int ms;
    };
    // Captions in English; the buttons show them translated.
    static constexpr IntervalItem Intervals[] = {{QT_TRANSLATE_NOOP("TPlotDlg", "1 sec"), 1000},
                                                 {QT_TRANSLATE_NOOP("TPlotDlg", "500 ms"), 500},
                                                 {QT_TRANSLATE_NOOP("TPlotDlg", "250 ms"), 250},
                                                 {QT_TRANSLATE_NOOP("TPlotDlg", "100 ms"), 100},
                                                 {QT_TRANSLATE_NOOP("TPlotDlg", "50 ms"), 50},
                                                 {QT_TRANSLATE_NOOP("TPlotDlg", "25 ms"), 25},
                                                 {QT_TRANSLATE_NOOP("TPlotDlg", "10 ms"), 10}};
    static constexpr int ClientWidth = 269;
    static constexpr int ClientHeight = 178;

    TPlotDlg(StripChart &chart, QWidget *chartWindow);

    QGroupBox *IntervalGrp = nullptr;
    QButtonGroup *IntervalButtons = nullptr;  // ids are the intervals in ms
    QLabel *Label1 = nullptr;
    RangeSpinBox *RamEdit = nullptr;  // 1..1024; typed values count until it loses the focus
    QLabel *Label3 = nullptr;
    ColorButton *TraceClrEdit = nullptr;
    QPushButton *OKbtn = nullptr;

    void FormCreate();
    // Centres the dialog over the chart window and loads the controls.
    void FormShow();
    void IntervalGrpClick(int ms);
    void RamEditChange(int value);
    void TraceClrEditChange(const QColor &color);

protected:
    void showEvent(QShowEvent *event) override;

private:
    StripChart &chart_;
    QWidget *chartWindow_;
};
