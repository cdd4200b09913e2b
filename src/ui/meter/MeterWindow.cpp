/*
 * Builds a meter window around its own MeterView: a MeterPanel as the central widget, a status bar
 * holding a plain-text description and an alarm banner, and a Chart item added to the panel's
 * popup. The view's signals drive the rest: a meter change renames the window and its chart, and
 * status or range changes redraw the status bar through ShowViewStatus. The chart window is made
 * on the first ShowChart, placed where Restore found it, and watched through eventFilter so the
 * view learns when it is shown or hidden. Save and Restore keep the window, the view and the chart
 * in a section and its "Chart" companion.
 */
#include "ui/meter/MeterWindow.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "base/IniFile.h"
#include "chart/StripChart.h"
#include "ui/alarms/AlarmBanner.h"
#include "ui/chart/ChartWindow.h"
#include "ui/common/FormState.h"
#include "ui/common/StatusText.h"
#include "ui/meter/LevelMeter.h"
#include "ui/meter/MeterPanel.h"

namespace {
constexpr int ClientWidth = 326;
constexpr int ClientHeight = 300;
constexpr int StatusBarHeight = 19;
constexpr int StatusTextPadding = 4;  // above and below a status text
}  // namespace

TMeterWindow::TMeterWindow(RadioSession &session, Settings &settings, QWidget *mainWindow)
    : QMainWindow(nullptr),
      View(session, settings, MeterView::Kind::Window),
      settings_(settings),
      mainWindow_(mainWindow) {
    // With this off, closing a meter window never ends the application by itself.
    setAttribute(Qt::WA_QuitOnClose, false);
    Panel = new MeterPanel(View, this);
    setCentralWidget(Panel);
    DescriptionPane = new QLabel(this);
    DescriptionPane->setTextFormat(Qt::PlainText);  // the radio's text, never markup
    statusBar()->addWidget(DescriptionPane, 1);
    Banner = new AlarmBanner(this);
    statusBar()->addWidget(Banner, 1);
    // The bar is at least 19 + 4 high, taller when the font needs it: a font 17 high gives max(19,
    // 21) + 4 = 25.
    statusBar()->setFixedHeight(
        std::max(StatusBarHeight, statusBar()->fontMetrics().height() + StatusTextPadding) + 4);
    // The first thing to do in a new window is to choose its meter.
    setFocusProxy(Panel->SourceCombo);

    connect(&View, &MeterView::MeterChanged, this, &TMeterWindow::ApplyMeterSelection);
    connect(&View, &MeterView::StatusChanged, this, &TMeterWindow::ShowStatus);
    connect(&View, &MeterView::RangeChanged, this, &TMeterWindow::ShowStatus);
    connect(&View, &MeterView::ChartWanted, this, &TMeterWindow::ShowChart);
    Panel->MainPop->addSeparator();
    QAction *chart = Panel->MainPop->addAction(tr("Chart"));
    chart->setObjectName(QStringLiteral("Chart1"));
    connect(chart, &QAction::triggered, this, &TMeterWindow::ShowChart);
    // Checked at each opening, so a change to ChartEnabled shows the next time the popup opens.
    connect(Panel->MainPop, &QMenu::aboutToShow, this,
            [this, chart] { chart->setVisible(settings_->ChartEnabled); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Panel->MainPop->popup(mapToGlobal(pos)); });

    Panel->SetReadoutFontSize(settings_->FontSize);
    // The design's size, or larger where the desktop's font needs it (as the main window).
    const QSize panel = Panel->minimumSizeHint();
    // Only growth beyond the design counts: a panel hint of 340 by 320 against a design height of
    // 300, with a bar of 25, gives 340 by 300 + 20 + 2 = 322.
    resize(std::max(ClientWidth, panel.width()),
           ClientHeight + std::max(0, panel.height() - MeterPanel::DesignMinimumHeight()) +
               std::max(0, statusBar()->height() - (StatusBarHeight + 4)));
    // The view takes the mode as an int.
    View.SetResponseMode(int(ResponseMode::Normal));
    setWindowTitle(Title());
    ShowStatus();
}

TMeterWindow::~TMeterWindow() = default;

QString TMeterWindow::Title() const {
    const QString meter = View.MeterText();
    // The ordinal names the window only until a meter is chosen.
    return (meter.isEmpty() ? tr("Meter Window %1").arg(ordinal_) : meter) +
           QStringLiteral(" - Dorv Meter");
}

void TMeterWindow::SetOrdinal(int n) {
    ordinal_ = n;
    setWindowTitle(Title());
    emit TitleChanged();
}

void TMeterWindow::ApplyMeterSelection() {
    setWindowTitle(Title());
    emit TitleChanged();
    // The chart, once made, carries the window's title.
    if (plot_) plot_->setWindowTitle(tr("%1 Chart").arg(Title()));
    ShowStatus();
}

void TMeterWindow::ApplySetting(SettingKey key) {
    if (key == SettingKey::FontSize) Panel->SetReadoutFontSize(settings_->FontSize);
}

void TMeterWindow::ShowStatus() {
    ShowViewStatus(View, statusBar(), DescriptionPane, Banner);
}

void TMeterWindow::Save(IniFile &ini, const QByteArray &section) {
    FormState(ini, section, this, true).Save();
    // The view records whether the chart is open at saving.
    View.Save(ini, section, plot_ && plot_->isVisible());
    if (plot_) FormState(ini, section + "Chart", plot_.get(), true).Save();
}

void TMeterWindow::Restore(IniFile &ini, const QByteArray &section) {
    FormState(ini, section, this, true).Restore();
    View.Restore(ini, section);
    // Where its chart was: applied when the chart is first made.
    const QByteArray chartSection = section + "Chart";
    if (ini.HasSection(chartSection)) {
        // The chart is not made here: its placement is read onto a throwaway widget and kept for
        // ShowChart.
        QWidget probe;
        FormState(ini, chartSection, &probe, true).Restore();
        chartPlacement_ = probe.geometry();
    }
    setWindowTitle(Title());
    ShowStatus();
}

void TMeterWindow::ApplyColours(const ColorScheme &scheme) {
    colours_ = scheme;
    Panel->ApplyColours(scheme);
    Banner->ApplyColours(scheme);
    if (plot_) plot_->ApplyColours(scheme);
}

void TMeterWindow::ShowChart() {
    // Nothing happens while charts are off, whether the request came from the popup or from the
    // view.
    if (!settings_->ChartEnabled) return;
    if (!plot_) {
        plot_ = std::make_unique<TPlot>(View.Chart(), settings_.Ini(), this, QByteArray());
        plot_->setWindowTitle(tr("%1 Chart").arg(Title()));
        plot_->ApplyColours(colours_);
        // An empty rectangle means no placement was saved, so the chart keeps its own.
        if (!chartPlacement_.isEmpty()) plot_->setGeometry(chartPlacement_);
        // From here on, the chart's show and hide events pass through this window's eventFilter.
        plot_->installEventFilter(this);
    }
    plot_->ShowChartWindow();
}

bool TMeterWindow::eventFilter(QObject *watched, QEvent *event) {
    // Before the chart window's own show handling, which sets the chart up for the meter.
    if (plot_ && watched == plot_.get() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        View.SetChartShown(event->type() == QEvent::Show);
    return QMainWindow::eventFilter(watched, event);
}

void TMeterWindow::closeEvent(QCloseEvent *event) {
    if (plot_) plot_->close();  // its sampling ends with it
    event->accept();
    // Sent after the chart is closed and the close accepted.
    emit Closed();
}
