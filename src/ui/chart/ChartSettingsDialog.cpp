/*
 * Builds the chart settings dialog at fixed design positions and wires each control straight to
 * the StripChart. Every interval click, buffer size change or colour pick calls the chart at once.
 * FormShow runs on each show made by the program: it centres the dialog over the chart window and
 * loads the controls from the chart with their signals blocked, so loading is not sent back as a
 * change. ColorButton keeps its own colour and a QColorDialog made once, whose colorSelected feeds
 * SetSelectedColor.
 */
#include "ui/chart/ChartSettingsDialog.h"

#include "ui/common/FitText.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Settings.h"
#include "chart/StripChart.h"
#include "ui/common/RangeSpinBox.h"
#include "ui/common/WinColor.h"

namespace {
// Design places of the labels and the controls beside them.
constexpr int LabelLeft = 124;
constexpr int LabelWidth = 60;
constexpr int ControlLeft = 188;
constexpr int ControlWidth = 65;
}  // namespace

ColorButton::ColorButton(QWidget *parent) : QPushButton(parent) {
    connect(this, &QPushButton::clicked, this, &ColorButton::Pick);
}

void ColorButton::SetSelectedColor(const QColor &color) {
    // Invalid colours and the colour already held are ignored, so ColorPicked is emitted only on a
    // real change.
    if (!color.isValid() || color == color_) return;
    color_ = color;
    update();
    emit ColorPicked(color_);
}

void ColorButton::Pick() {
    // The dialog and its connection are made once and reused. setCurrentColor runs each time so
    // that the dialog opens on the colour shown, and open() returns at once.
    if (!dialog_) {
        dialog_ = new QColorDialog(this);
        connect(dialog_, &QColorDialog::colorSelected, this, &ColorButton::SetSelectedColor);
    }
    dialog_->setCurrentColor(color_);
    dialog_->open();
}

void ColorButton::paintEvent(QPaintEvent *event) {
    QPushButton::paintEvent(event);
    QPainter p(this);
    p.fillRect(rect().adjusted(5, 5, -5, -5), color_);
    p.setPen(Qt::black);
    // The outline uses -6 where the fill uses -5 because drawRect with a one-pixel pen reaches one
    // pixel further right and down, so both edges sit 5 pixels in.
    p.drawRect(rect().adjusted(5, 5, -6, -6));
}

TPlotDlg::TPlotDlg(StripChart &chart, QWidget *chartWindow)
    : QDialog(chartWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      chart_(chart),
      chartWindow_(chartWindow) {
    setWindowTitle(tr("Dorv Meter Plot Settings"));
    // Modal to the chart window only, and opened without an event loop of its own.
    setWindowModality(Qt::WindowModal);
    setFixedSize(ClientWidth, ClientHeight);

    IntervalGrp = new QGroupBox(tr("Update Interval"), this);
    IntervalGrp->setGeometry(8, 8, 105, 161);
    IntervalButtons = new QButtonGroup(this);
    // Needs IntervalGrp and IntervalButtons already made.
    FormCreate();

    Label1 = new QLabel(tr("Buffer MB:"), this);
    RamEdit = new RangeSpinBox(StripChart::MinRamMB, StripChart::MaxRamMB, this);
    Label3 = new QLabel(tr("Trace Color:"), this);
    TraceClrEdit = new ColorButton(this);
    // The boxes' captions, for screen readers.
    Label1->setBuddy(RamEdit);
    RamEdit->setAccessibleName(tr("Buffer MB"));
    TraceClrEdit->setAccessibleName(tr("Trace Color"));
    // A fallback font wider than Tahoma moves the controls right rather than cutting a label.
    const int labelWidth =
        std::max({LabelWidth, Label1->sizeHint().width(), Label3->sizeHint().width()});
    const int controlLeft = std::max(ControlLeft, LabelLeft + labelWidth + 2);
    const int controlWidth = std::min(ControlWidth, ClientWidth - 8 - controlLeft);
    Label1->setGeometry(LabelLeft, 16, labelWidth, 21);
    RamEdit->setGeometry(controlLeft, 16, controlWidth, 21);
    Label3->setGeometry(LabelLeft, 52, labelWidth, 21);
    TraceClrEdit->setGeometry(controlLeft, 50, controlWidth, 25);
    OKbtn = new QPushButton(tr("OK"), this);
    // Bottom-right corner, 8 px from both edges: x = 186 and y = 145 at the design size.
    OKbtn->setGeometry(ClientWidth - 8 - 75, ClientHeight - 8 - 25, 75, 25);
    OKbtn->setDefault(true);

    // Laid out for the design's small face; larger as the desktop's font needs.
    GrowToFit(this);

    // idClicked passes the button's id, which is its interval in ms.
    connect(IntervalButtons, &QButtonGroup::idClicked, this, &TPlotDlg::IntervalGrpClick);
    connect(RamEdit, &QSpinBox::valueChanged, this, &TPlotDlg::RamEditChange);
    connect(TraceClrEdit, &ColorButton::ColorPicked, this, &TPlotDlg::TraceClrEditChange);
    connect(OKbtn, &QPushButton::clicked, this, &QDialog::accept);
}

void TPlotDlg::FormCreate() {
    auto *column = new QVBoxLayout(IntervalGrp);
    column->setContentsMargins(8, 4, 4, 4);
    column->setSpacing(0);
    for (const IntervalItem &item : Intervals) {
        auto *button = new QRadioButton(tr(item.text), IntervalGrp);
        // With the id set to ms, IntervalButtons->button(setting) finds the button for a stored
        // interval.
        IntervalButtons->addButton(button, item.ms);
        column->addWidget(button);
    }
}

void TPlotDlg::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore from minimised, do not reload the controls or move the
    // dialog.
    if (!event->spontaneous()) FormShow();
}

void TPlotDlg::FormShow() {
    if (chartWindow_) {
        const QRect c = chartWindow_->frameGeometry();
        const QRect d = frameGeometry();
        // Integer division truncating towards zero, as for a narrower chart window.
        move(c.left() + (c.width() - d.width()) / 2, c.top() + (c.height() - d.height()) / 2);
    }
    // Loading the controls changes nothing in the chart.
    const QSignalBlocker blockButtons(IntervalButtons);
    const QSignalBlocker blockRam(RamEdit);
    const QSignalBlocker blockColor(TraceClrEdit);
    const SettingValues &s = chart_.ChartSettings();
    // An interval that matches no button leaves none checked. An exclusive group refuses to
    // uncheck its checked button, so exclusivity is lifted for that one step.
    if (QAbstractButton *b = IntervalButtons->button(s.ChartInterval)) {
        b->setChecked(true);
    } else if (QAbstractButton *checked = IntervalButtons->checkedButton()) {
        IntervalButtons->setExclusive(false);
        checked->setChecked(false);
        IntervalButtons->setExclusive(true);
    }
    TraceClrEdit->SetSelectedColor(ColorFromWin(s.ChartTraceColor));
    // Shows the chart's current BufferMB rather than a value read from the settings.
    RamEdit->setValue(chart_.BufferMB());
}

void TPlotDlg::IntervalGrpClick(int ms) {
    chart_.SetChartInterval(ms);
    // The status is updated after the interval is set, so it sees the new interval.
    chart_.UpdateChartStatus();
}

void TPlotDlg::RamEditChange(int value) {
    // value lies within MinRamMB..MaxRamMB, the spin box's range.
    chart_.ChangeRingBufferMB(value);
}

void TPlotDlg::TraceClrEditChange(const QColor &color) {
    chart_.ChangeTraceColor(WinFromColor(color));
}
