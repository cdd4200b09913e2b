#include "ui/meter/MeterWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

#include "base/IniFile.h"
#include "chart/StripChart.h"
#include "ui/chart/ChartWindow.h"
#include "ui/common/Fonts.h"
#include "ui/common/FormState.h"
#include "ui/meter/LevelMeter.h"
#include "ui/meter/MeterPanel.h"

namespace {
constexpr int ClientWidth = 326;
constexpr int ClientHeight = 300;
constexpr int StatusBarHeight = 19;

constexpr char KeySource[] = "Source";
constexpr char KeyName[] = "Name";
constexpr char KeyNumber[] = "Number";
constexpr char KeyResponse[] = "Response";
constexpr char KeyChartOpen[] = "ChartOpen";
}  // namespace

TMeterWindow::TMeterWindow(MeterTable &meters, Settings &settings, MeterStreamReceiver &stream,
                           QWidget *mainWindow)
    : QMainWindow(nullptr),
      Selection(meters),
      Reading(settings),
      meters_(meters),
      settings_(settings),
      stream_(stream),
      mainWindow_(mainWindow) {
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(TahomaFont());
    Panel = new MeterPanel(meters, Selection, Reading, this);
    setCentralWidget(Panel);
    DescriptionPane = new QLabel(this);
    DescriptionPane->setTextFormat(Qt::PlainText);  // the radio's text, never markup
    statusBar()->addWidget(DescriptionPane, 1);
    statusBar()->setFixedHeight(StatusBarHeight + 4);
    resize(ClientWidth, ClientHeight);

    Selection.OnMeterSelected = [this] { ApplyMeterSelection(); };
    connect(Panel, &MeterPanel::ResponseChosen, this, &TMeterWindow::SetResponseMode);
    connect(Panel, &MeterPanel::StaleChanged, this, &TMeterWindow::ShowStatus);
    Panel->MainPop->addSeparator();
    QAction *chart = Panel->MainPop->addAction(tr("Chart"));
    chart->setObjectName(QStringLiteral("Chart1"));
    connect(chart, &QAction::triggered, this, &TMeterWindow::ShowChart);
    connect(Panel->MainPop, &QMenu::aboutToShow, this,
            [this, chart] { chart->setVisible(settings_->ChartEnabled); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Panel->MainPop->popup(mapToGlobal(pos)); });

    connect(&Peaktimer, &QTimer::timeout, this, [this] { Reading.PeaktimerTimer(); });
    ApplyHoldTime();
    Panel->SetReadoutFontSize(settings_->FontSize);
    SetResponseMode(int(ResponseMode::Normal));
    setWindowTitle(Title());
}

TMeterWindow::~TMeterWindow() {
    stream_.Unwatch(this);
}

QString TMeterWindow::Title() const {
    const QByteArray meter = (LastSource + ' ' + LastName + ' ' + LastNumber).trimmed();
    const QString what =
        meter.isEmpty() ? tr("Meter Window") : QString::fromLatin1(meter.simplified());
    return what + QStringLiteral(" - Dorv Meter");
}

void TMeterWindow::SetResponseMode(int mode) {
    Reading.Response = static_cast<ResponseMode>(mode);
    Panel->ShowResponse(Reading.Response);
}

void TMeterWindow::RefreshMeterLists() {
    Panel->RefreshMeterLists(LastSource, LastName, LastNumber);
    ApplyMeterRange();
}

void TMeterWindow::ApplyMeterRange() {
    Panel->ApplyMeterRange();
    DescriptionPane->setText(Panel->Description());
}

void TMeterWindow::ApplyMeterSelection() {
    Reading.ReadoutWidth = 0;
    ApplyMeterRange();
    LastSource = Selection.Sources.chosenText();
    LastName = Selection.Names.chosenText();
    LastNumber = Selection.Numbers.chosenText();
    // Told only of datagrams that carry its meter.
    stream_.Unwatch(this);
    watching_ = Selection.CurrentMeter;
    if (watching_ >= 1) stream_.Watch(watching_, this);
    Panel->ApplyMeterSelection();
    setWindowTitle(Title());
    emit TitleChanged();
    ShowStatus();
    SetUpChart();
}

void TMeterWindow::SetUpChart() {
    if (chart_ && settings_->ChartEnabled && plot_->isVisible()) chart_->SetupChart();
    if (plot_) plot_->setWindowTitle(tr("%1 Chart").arg(Title()));
    // Its chart reopens with the window's meter, as the main chart does with the main one's.
    if (chartOpenAtStart_ && Selection.CurrentMeter >= 1) {
        chartOpenAtStart_ = false;
        ShowChart();
    }
}

void TMeterWindow::MeterUpdated(int meter) {
    if (meter != Selection.CurrentMeter) return;
    ++sampleCount_;
    Panel->UpdateReading();
    if (chart_) chart_->SampleChanged();
}

void TMeterWindow::Reset() {
    stream_.Unwatch(this);
    watching_ = 0;
    Panel->Reset();
    ApplyMeterRange();
    ShowStatus();
}

void TMeterWindow::ApplySetting(SettingKey key) {
    switch (key) {
        case SettingKey::HoldTime:
            ApplyHoldTime();
            break;
        case SettingKey::FontSize:
            Panel->SetReadoutFontSize(settings_->FontSize);
            break;
        case SettingKey::DecimalPoints:
            Reading.ReadoutWidth = 0;
            break;
        case SettingKey::AvgSize:
            Reading.AverageRestart = true;
            break;
        default:
            break;
    }
}

void TMeterWindow::ApplyHoldTime() {
    // Without a period a hold is never released.
    if (const int ms = PeakHoldPeriodMs(settings_->HoldTime))
        Peaktimer.start(ms);
    else
        Peaktimer.stop();
}

void TMeterWindow::ShowStatus() {
    QString text;
    if (Selection.CurrentMeter < 1)
        text = tr("Choose a meter with Source, Name and Number.");
    else if (Panel->Stale())
        text = tr("No data since %1")
                   .arg(Panel->ReadingFreshness().LastValueTime().toString(
                       QStringLiteral("HH:mm:ss")));
    if (text.isEmpty())
        statusBar()->clearMessage();
    else if (statusBar()->currentMessage() != text)
        statusBar()->showMessage(text);
}

void TMeterWindow::Save(IniFile &ini, const QByteArray &section) {
    FormState(ini, section, this, true).Save();
    ini.WriteString(section, KeySource, LastSource);
    ini.WriteString(section, KeyName, LastName);
    ini.WriteString(section, KeyNumber, LastNumber);
    ini.WriteInteger(section, KeyResponse, qint32(Reading.Response));
    const bool chartOpen = plot_ && plot_->isVisible();
    ini.WriteBool(section, KeyChartOpen, chartOpen);
    if (plot_) FormState(ini, section + "Chart", plot_.get(), true).Save();
}

void TMeterWindow::Restore(IniFile &ini, const QByteArray &section) {
    FormState(ini, section, this, true).Restore();
    LastSource = ini.ReadString(section, KeySource, {});
    LastName = ini.ReadString(section, KeyName, {});
    LastNumber = ini.ReadString(section, KeyNumber, {});
    SetResponseMode(ini.ReadInteger(section, KeyResponse, 0));
    chartOpenAtStart_ = ini.ReadBool(section, KeyChartOpen, false);
    // Where its chart was: applied when the chart is first made.
    const QByteArray chartSection = section + "Chart";
    if (ini.HasSection(chartSection)) {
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
    if (plot_) plot_->ApplyColours(scheme);
}

void TMeterWindow::ShowChart() {
    if (!settings_->ChartEnabled) return;
    if (!chart_) {
        // The chart settings are the main chart's; the rate it shows counts the datagrams that
        // carried this window's meter.
        chart_ = std::make_unique<StripChart>(
            meters_, settings_, [this] { return Selection.CurrentMeter; }, Reading.ChartSample,
            sampleCount_);
        chart_->ReopensWithSetting = false;
        plot_ = std::make_unique<TPlot>(*chart_, settings_.Ini(), this, QByteArray());
        plot_->setWindowTitle(tr("%1 Chart").arg(Title()));
        plot_->ApplyColours(colours_);
        if (!chartPlacement_.isEmpty()) plot_->setGeometry(chartPlacement_);
    }
    plot_->ShowChartWindow();
}

void TMeterWindow::closeEvent(QCloseEvent *event) {
    if (plot_) plot_->close();  // its sampling ends with it
    event->accept();
    emit Closed();
}
