#include "ui/app/MainWindow.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "alarms/AlarmWords.h"
#include "base/Version.h"
#include "monitor/MqttPublisher.h"
#include "monitor/StationMonitor.h"
#include "ui/alarms/AlarmAnnouncer.h"
#include "ui/alarms/AlarmBanner.h"
#include "ui/alarms/AlarmListWindow.h"
#include "ui/alarms/AlarmsDialog.h"
#include "ui/app/AboutBox.h"
#include "ui/chart/ChartWindow.h"
#include "ui/common/Accessibility.h"
#include "ui/common/StatusText.h"
#include "ui/dialogs/MonitorDialog.h"
#include "ui/dialogs/RadioListDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/meter/LevelMeter.h"
#include "ui/meter/MeterPanel.h"
#include "ui/meter/MeterWindow.h"
#include "ui/reports/OpNotesWindow.h"
#include "ui/reports/SnapshotWindow.h"

Q_LOGGING_CATEGORY(lcMain, "dorv.ui.main")

namespace {
QByteArray MeterWindowSection(int number) {
    return "MeterWindow" + QByteArray::number(number);
}

// Form geometry at 96 dots per inch.
constexpr int ClientWidth = 326;
constexpr int ClientHeight = 319;
constexpr int StatusBarHeight = 19;
// Above and below a status text; before it, and after it with the size grip.
constexpr int StatusTextPadding = 4;
constexpr int StatusTextMargins = 6 + 24;
}  // namespace

TMain::TMain(const TMainOptions &options, QWidget *parent) : QMainWindow(parent) {
    FormCreate(options);
}

TMain::~TMain() {
    // The windows read this object's state; they go before it does, not after with the
    // children of the base class.
    qDeleteAll(MeterWindows);
    MeterWindows.clear();
    delete AlarmsDlg;
    delete MonitorDlg;
    Monitor.reset();
    delete AlarmList;
    delete Announcer;
    Plot.reset();
    delete OpNotes;
    delete SnapShot;
    delete SetupDlg;
    delete Discover;
    if (paletteSet_) QApplication::setPalette(QPalette());
}

void TMain::FormCreate(const TMainOptions &options) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(VersionedTitle(""));
    BuildLayout();
    BuildMenus();

    View.Reading.ReadoutWidth = 0;
    View.Reading.AverageRestart = true;
    DescriptionPane->clear();

    Config.Load(options.settingsPath.isEmpty() ? SettingsFilePath() : options.settingsPath);
    // The client area below the menu bar; wider and taller than the design's where the
    // desktop's font needs it, so that the controls, the readout at its size and the hint for
    // the first step ("Choose a meter with ...") and every menu show whole, and the gauge keeps
    // its room.
    Panel->SetReadoutFontSize(Config->FontSize);
    StatusLine hint;
    hint.kind = StatusLine::Kind::ChooseMeter;
    const int hintWidth =
        statusBar()->fontMetrics().horizontalAdvance(StatusText(hint)) + StatusTextMargins;
    const QSize panel = Panel->minimumSizeHint();
    const int taller = std::max(0, panel.height() - MeterPanel::DesignMinimumHeight()) +
                       std::max(0, statusBar()->height() - (StatusBarHeight + 4));
    // A menu bar that does not fit hides its last menus behind an arrow (German needs more room
    // than the design's 326 pixels).
    fitWidth_ =
        std::max({ClientWidth, panel.width(), hintWidth,
                  menuBar()->sizeHint().width() + 2 * menuBar()->fontMetrics().averageCharWidth()});
    resize(fitWidth_, ClientHeight + taller + menuBar()->sizeHint().height());
    formState_ = std::make_unique<FormState>(Config.Ini(), "Main", this, true);

    Chart1->setVisible(Config->ChartEnabled);
    View.ApplySettings();  // the hold time and response as loaded
    setWindowFlag(Qt::WindowStaysOnTopHint, Config->StayOnTop);
    connect(&Config, &Settings::Changed, this, &TMain::OnSettingChanged);

    RadioSession::Options session;
    session.discoveryPort = options.discoveryPort;
    session.firstMeterPort = options.firstMeterPort;
    session.maxMeterPort = options.maxMeterPort;
    session.replyTimeoutMs = options.replyTimeoutMs;
    session.silenceTimeoutMs = options.silenceTimeoutMs;
    Session.SetOptions(session);
    Session.AutoRun = [this] { return Config->AutoRun; };
    connect(&Closer, &ProgramClose::Finished, this, [this] {
        if (closedSignalled_) return;
        closedSignalled_ = true;
        emit Closed();
    });

    Alarms = std::make_unique<AlarmEngine>(Session, options.alarmJournalPath.isEmpty()
                                                        ? AlarmJournal::DefaultPath()
                                                        : options.alarmJournalPath);
    Announcer = new AlarmAnnouncer(
        *Alarms, options.alarmSound ? options.alarmSound() : MakeAlarmSound(), this);
    Announcer->Alert = [this](const QString &words) {
        if (Banner) Banner->Alert(words);
    };
    connect(Alarms.get(), &AlarmEngine::Changed, this, &TMain::ShowAlarmTitle);
    // The rules after their listeners: alarms kept from the last run are sounded and notified.
    Alarms->SetRules(LoadAlarmRules(Config.Ini(), &RefusedAlarms));
    View.SetAlarms(Alarms.get());
    monitorConfig_ = LoadMonitorConfig(Config.Ini());
    const QString monitorProblem = StartMonitor();
    if (!monitorProblem.isEmpty())
        qCWarning(lcMain).noquote() << "station monitoring is off:" << monitorProblem;

    connect(&View, &MeterView::StatusChanged, this, &TMain::ShowStatus);
    connect(&View, &MeterView::RangeChanged, this, &TMain::ApplyMeterRange);
    connect(&View, &MeterView::MeterChanged, this, &TMain::ApplyMeterSelection);

    CreateWindows();
    connect(&View, &MeterView::ResponseChanged, SetupDlg,
            [this] { SetupDlg->SetResponseItem(Config->Response); });
    ApplyColours();
    ShowStatus();
}

void TMain::CreateWindows() {
    Discover = new TDiscover(Session, this);
    SetupDlg = new TSetupDlg(Config, this);
    SnapShot = new TSnapShot(
        Session.Meters, Session.Radios.Table(), [this] { return Session.Channel.ApiVersionText; },
        [this](QByteArrayView cmd, SnapshotReport::CommandDone done) {
            Session.Channel.SendCommand(
                cmd, SnapShot,
                [done = std::move(done)](const CommandResult &r) { done(r.ok(), r.reply); });
        },
        Config.Ini(), this);
    Plot = std::make_unique<TPlot>(View.Chart(), Config.Ini(), this);
    OpNotes = new TOpNotes(this);
    AlarmList = new TAlarmList(*Alarms, Announcer, Config.Ini(), this);
    connect(AlarmList, &TAlarmList::RulesWanted, this, &TMain::Alarms1Click);
    MonitorDlg = new TMonitorDlg([this] { return monitorConfig_; },
                                 [this](const MonitorConfig &c) { return SetMonitorConfig(c); },
                                 [this] { return MonitorState(); }, this);
    AlarmsDlg = new TAlarmsDlg(
        Session.Meters, [this] { return Alarms->Rules(); },
        [this](const QList<AlarmRule> &rules) { return SetAlarmRules(rules); }, this);
    AlarmsDlg->SetRefused([this] { return RefusedAlarms; });
}

void TMain::BuildLayout() {
    Panel = new MeterPanel(View, this);
    setCentralWidget(Panel);
    Panel1 = Panel->Panel1;
    LevelLbl = Panel->LevelLbl;
    LevelMeterGauge = Panel->LevelMeterGauge;
    SourceCombo = Panel->SourceCombo;
    NameCombo = Panel->NameCombo;
    NumberCombo = Panel->NumberCombo;
    DeltaBtn = Panel->DeltaBtn;
    MinBtn = Panel->MinBtn;
    MaxBtn = Panel->MaxBtn;
    MainPop = Panel->MainPop;
    Fast1 = Panel->Fast1;
    Average1 = Panel->Average1;
    Peak1 = Panel->Peak1;

    DescriptionPane = new QLabel(this);
    DescriptionPane->setObjectName(QStringLiteral("DescriptionPane"));
    // The radio's description is shown as sent, never read as markup.
    DescriptionPane->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(DescriptionPane, 1);
    Banner = new AlarmBanner(this);
    statusBar()->addWidget(Banner, 1);
    // The status bar shows the connection's state; a screen reader is told of a loss and of
    // the return once each, as alerts (one window says it: the connection is the session's).
    ConnectionAlert = new SpokenAlert(this);
    connect(&News, &ConnectionNews::Lost, ConnectionAlert,
            [this] { ConnectionAlert->Say(tr("Connection to the radio lost")); });
    connect(&News, &ConnectionNews::Back, ConnectionAlert,
            [this] { ConnectionAlert->Say(tr("Connected to the radio again")); });
    statusBar()->setFixedHeight(
        std::max(StatusBarHeight, statusBar()->fontMetrics().height() + StatusTextPadding) + 4);
    statusBar()->setSizeGripEnabled(true);

    installEventFilter(this);
}

void TMain::BuildMenus() {
    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *connectRadio = file->addAction(tr("&Connect to Radio..."));
    connectRadio->setObjectName(QStringLiteral("ConnectRadio1"));
    connect(connectRadio, &QAction::triggered, this, &TMain::ShowRadioList);
    NewMeterWindow1 = file->addAction(tr("&New Meter Window"));
    NewMeterWindow1->setObjectName(QStringLiteral("NewMeterWindow1"));
    NewMeterWindow1->setShortcut(QKeySequence::New);
    connect(NewMeterWindow1, &QAction::triggered, this, &TMain::NewMeterWindow);
    file->addSeparator();
    QAction *exit = file->addAction(tr("E&xit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, &TMain::close);

    // Access keys on the bar (Alt+S, Alt+C, Alt+P) beside those of the menus and the panel.
    QMenu *settings = menuBar()->addMenu(tr("&Settings"));
    settings->setObjectName(QStringLiteral("SettingsMenu"));
    QAction *setup = settings->addAction(tr("&Settings..."));
    setup->setObjectName(QStringLiteral("Setup1"));
    connect(setup, &QAction::triggered, this, &TMain::Setup1Click);
    Alarms1 = settings->addAction(tr("&Alarms..."));
    Alarms1->setObjectName(QStringLiteral("Alarms1"));
    connect(Alarms1, &QAction::triggered, this, &TMain::Alarms1Click);
    QAction *monitoring = settings->addAction(tr("Station &Monitoring..."));
    monitoring->setObjectName(QStringLiteral("Monitoring1"));
    connect(monitoring, &QAction::triggered, this, &TMain::Monitoring1Click);
    Chart1 = menuBar()->addAction(tr("&Chart"));
    Chart1->setObjectName(QStringLiteral("Chart1"));
    connect(Chart1, &QAction::triggered, this, &TMain::Chart1Click);
    QAction *snapshot = menuBar()->addAction(tr("Sna&pshot"));
    snapshot->setObjectName(QStringLiteral("SnapShot1"));
    connect(snapshot, &QAction::triggered, this, &TMain::Snapshot1Click);

    WindowMenu = menuBar()->addMenu(tr("&Window"));
    WindowMenu->setObjectName(QStringLiteral("WindowMenu"));
    AlarmList1 = new QAction(tr("&Alarms"), this);
    AlarmList1->setObjectName(QStringLiteral("AlarmList1"));
    connect(AlarmList1, &QAction::triggered, this, &TMain::AlarmList1Click);
    connect(Panel, &MeterPanel::AlarmWanted, this, [this] { AlarmOnMeter(View); });
    connect(WindowMenu, &QMenu::aboutToShow, this, &TMain::FillWindowMenu);

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    QAction *notes = help->addAction(tr("&Op Notes"));
    notes->setObjectName(QStringLiteral("OpNotes1"));
    connect(notes, &QAction::triggered, this, &TMain::OpNotes1Click);
    QAction *about = help->addAction(tr("&About..."));
    about->setObjectName(QStringLiteral("About1"));
    connect(about, &QAction::triggered, this, [this] { ShowAboutBox(this); });

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { MainPop->popup(mapToGlobal(pos)); });
}

void TMain::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    formState_->Restore();
    // A width saved by an earlier version, or under a smaller font or another language, would
    // cut the hint or hide menus: the window grows to what its words need now.
    if (!isMaximized() && width() < fitWidth_) resize(fitWidth_, height());
    // The first-show steps run once the window is on screen, so a modal radio list opened
    // there appears over it.
    QTimer::singleShot(0, this, &TMain::FormShow);
}

void TMain::FormShow() {
    View.Reading.AverageRestart = true;
    SetResponseMode(Config->Response);
    SetReadoutFontSize(Config->FontSize);
    RestoreMeterWindows();
    StartDiscovery();
    FirstShown = true;
}

// --- Meter windows ---

TMeterWindow *TMain::AddMeterWindow() {
    if (MeterWindows.size() >= MaxMeterWindows) return nullptr;
    auto *w = new TMeterWindow(Session, Config, this);
    // The lowest number no open window has.
    const auto taken = [this](int n) {
        for (const TMeterWindow *o : std::as_const(MeterWindows))
            if (o->Ordinal() == n) return true;
        return false;
    };
    int ordinal = 1;
    while (taken(ordinal))
        ++ordinal;
    w->SetOrdinal(ordinal);
    w->View.SetAlarms(Alarms.get());
    connect(w->Panel, &MeterPanel::AlarmWanted, this, [this, w] { AlarmOnMeter(w->View); });
    w->ApplyColours(Panel->Colours());
    MeterWindows.append(w);
    connect(w, &TMeterWindow::Closed, this, [this, w] {
        MeterWindows.removeOne(w);
        w->deleteLater();
        NewMeterWindow1->setEnabled(true);
    });
    NewMeterWindow1->setEnabled(MeterWindows.size() < MaxMeterWindows);
    return w;
}

TMeterWindow *TMain::NewMeterWindow() {
    TMeterWindow *w = AddMeterWindow();
    if (!w) return nullptr;
    w->RefreshMeterLists();
    // Placed beside the main window, a little further for each one open.
    const int step = 24 * int(MeterWindows.size() - 1);
    w->move(frameGeometry().topRight() + QPoint(8 + step, step));
    w->show();
    w->raise();
    w->activateWindow();
    // Its first step is choosing a meter.
    w->Panel->SourceCombo->setFocus(Qt::OtherFocusReason);
    return w;
}

void TMain::RestoreMeterWindows() {
    IniFile &ini = Config.Ini();
    for (int i = 1; i <= MaxMeterWindows; ++i) {
        const QByteArray section = MeterWindowSection(i);
        if (!ini.HasSection(section)) break;
        TMeterWindow *w = AddMeterWindow();
        w->Restore(ini, section);
        w->RefreshMeterLists();  // waits for its meter as the main window does
        w->show();
    }
}

void TMain::SaveMeterWindows() {
    IniFile &ini = Config.Ini();
    // The sections of the last run go first, so that closed windows do not come back.
    for (int i = 1; ini.HasSection(MeterWindowSection(i)); ++i) {
        ini.RemoveSection(MeterWindowSection(i));
        ini.RemoveSection(MeterWindowSection(i) + "Chart");
    }
    for (int i = 0; i < MeterWindows.size(); ++i)
        MeterWindows[i]->Save(ini, MeterWindowSection(i + 1));
}

void TMain::FillWindowMenu() {
    WindowMenu->clear();
    // Titles are shown as they are: an '&' in one (a radio's meter name) is no access key.
    const auto escaped = [](QString title) { return title.replace(u'&', QStringLiteral("&&")); };
    QAction *mainItem = WindowMenu->addAction(QStringLiteral("&0 ") + escaped(windowTitle()));
    connect(mainItem, &QAction::triggered, this, [this] {
        raise();
        activateWindow();
    });
    for (int i = 0; i < MeterWindows.size(); ++i) {
        TMeterWindow *w = MeterWindows[i];
        // The first nine by their number, as in most programs' window menus.
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(escaped(w->Title()))
                                   : escaped(w->Title());
        QAction *item = WindowMenu->addAction(text);
        connect(item, &QAction::triggered, w, [w] {
            if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->show();
            w->raise();
            w->activateWindow();
        });
    }
    WindowMenu->addSeparator();
    WindowMenu->addAction(AlarmList1);
    WindowMenu->addAction(NewMeterWindow1);
}

// --- Radio link ---

void TMain::StartDiscovery() {
    Session.StartDiscovery();
    if (!Config->AutoRun) ShowRadioList();
}

void TMain::ShowRadioList() {
    if (Discover->isVisible()) {
        Discover->raise();
        Discover->activateWindow();
        return;
    }
    // Modal to this window without a loop of its own: everything else goes on meanwhile.
    Discover->open();
}

void TMain::ConnectRadio(const QByteArray &host, const QByteArray &portText,
                         const TRadioRec &radio) {
    Session.ConnectRadio(host, portText, radio);
}

void TMain::ShowStatus() {
    ShowViewStatus(View, statusBar(), DescriptionPane, Banner);
}

void TMain::ShowAlarmTitle() {
    QString title = VersionedTitle("");
    if (const int a = Alarms->MostSevere(); a >= 0) {
        const QString headline = AlarmHeadline(Alarms->Rules()[a], Alarms->StatusOf(a));
        if (!headline.isEmpty()) title = headline + QStringLiteral(" - ") + title;
    }
    if (windowTitle() != title) setWindowTitle(title);
}

void TMain::closeEvent(QCloseEvent *event) {
    if (closing_) {
        // Closing already: the window is gone and the program ends once the radio is done.
        event->accept();
        return;
    }
    closing_ = true;
    formState_->Save();
    Config.Set(SettingKey::ChartOpen, Plot->isVisible());
    Chart().SetEnabled1(false);
    Chart().SetEnabled2(false);
    Plot->RatePane->setVisible(Chart().Enabled2());
    Plot->close();
    if (SnapShot) SnapShot->close();  // saves its placement, shown or not
    if (AlarmList && AlarmList->isVisible()) AlarmList->close();
    SaveMeterWindows();
    for (TMeterWindow *w : std::as_const(MeterWindows)) {
        if (TPlot *chart = w->Plot()) chart->close();  // its sampling ends with it
        w->hide();
    }
    // Every command still waiting ends unsent and starts nothing more; "unsub meter all" is
    // the last command, and "offline" goes to the broker: the program ends once both are done
    // (Closed).
    Closer.Begin();
    // Closing the main window ends the program, also while other windows are open.
    for (QWidget *w : {static_cast<QWidget *>(Discover), static_cast<QWidget *>(SetupDlg),
                       static_cast<QWidget *>(OpNotes), static_cast<QWidget *>(AlarmsDlg),
                       static_cast<QWidget *>(MonitorDlg)})
        if (w) w->hide();
    event->accept();
}

bool TMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == this && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Meter catalogue ---

void TMain::ApplyMeterRange() {
    Panel->ApplyMeterRange();
    ShowStatus();
}

void TMain::ApplyMeterSelection() {
    ShowStatus();
    if (CurrentMeter() >= 1 && Plot->isVisible()) {
        Plot->activateWindow();  // the chart's keys work at once for the new meter
        Plot->setFocus();
    }
}

// --- Reading and readout ---

void TMain::SetReadoutFontSize(int size) {
    Panel->SetReadoutFontSize(size);
}

// --- Settings ---

void TMain::OnSettingChanged(SettingKey key) {
    for (TMeterWindow *w : std::as_const(MeterWindows))
        w->ApplySetting(key);
    switch (key) {
        case SettingKey::FontSize:
            SetReadoutFontSize(Config->FontSize);
            break;
        case SettingKey::StayOnTop:
            ApplyStayOnTop();
            break;
        case SettingKey::ChartEnabled:
            ApplyChartEnabled();
            break;
        case SettingKey::Colours:
            ApplyColours();
            break;
        default:  // read where they are used
            break;
    }
}

void TMain::ApplyColours() {
    const ColourChoice choice = ColorScheme::ChoiceOf(Config->Colours);
    if (choice == ColourChoice::System && paletteSet_) {
        // A palette with no roles of its own is the desktop's, and follows it when it changes.
        QApplication::setPalette(QPalette());
        paletteSet_ = false;
    }
    const ColorScheme scheme = ColorScheme::For(choice, QApplication::palette());
    // Menus, lists, dialogs and reports in the one scheme the gauge shows. Set only when it
    // differs: the windows hear of a new palette later, this one too, and come back here.
    if (choice != ColourChoice::System && QApplication::palette() != scheme.Palette()) {
        QApplication::setPalette(scheme.Palette());
        paletteSet_ = true;
    }
    Panel->ApplyColours(scheme);
    Plot->ApplyColours(scheme);
    Banner->ApplyColours(scheme);
    if (AlarmList) AlarmList->ApplyColours(scheme);
    for (TMeterWindow *w : std::as_const(MeterWindows))
        w->ApplyColours(scheme);
}

void TMain::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // The desktop went dark or light: "System" follows it. The program's palette reaches the
    // window as a change of its own palette (Qt sends no application-wide event to it).
    if (event->type() == QEvent::PaletteChange) ApplyColours();
}

void TMain::ApplyStayOnTop() {
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, Config->StayOnTop);
    if (visible) show();  // changing the flags hides the window
}

void TMain::ApplyChartEnabled() {
    Chart1->setVisible(Config->ChartEnabled);
    if (!Config->ChartEnabled) Plot->close();  // stops the sampling
}

// --- Settings dialog and report windows ---

void TMain::Setup1Click() {
    SetupDlg->show();
    SetupDlg->raise();
    SetupDlg->activateWindow();
}

void TMain::Chart1Click() {
    Plot->ShowChartWindow();
}

void TMain::Snapshot1Click() {
    SnapShot->ShowReport();
}

void TMain::OpNotes1Click() {
    OpNotes->show();
    OpNotes->raise();
    OpNotes->activateWindow();
}

// --- Alarms ---

void TMain::Alarms1Click() {
    AlarmsDlg->ShowRules();
}

void TMain::AlarmList1Click() {
    AlarmList->ShowList();
}

void TMain::AlarmOnMeter(const MeterView &view) {
    AlarmRule meter;
    meter.Source = view.LastSource();
    meter.Name = view.LastName();
    meter.Number = view.LastNumber();
    AlarmsDlg->RuleForMeter(meter);
}

bool TMain::SetAlarmRules(const QList<AlarmRule> &rules) {
    // New rules take their numbers as they are kept; the alarms follow the numbers.
    QList<AlarmRule> numbered = rules;
    const bool saved = SaveAlarmRules(Config.Ini(), numbered);
    Alarms->SetRules(numbered);
    RefusedAlarms.clear();
    LoadAlarmRules(Config.Ini(), &RefusedAlarms);
    return saved;
}

// --- Station monitoring ---

void TMain::Monitoring1Click() {
    MonitorDlg->ShowSettings();
}

QString TMain::StartMonitor() {
    if (!monitorConfig_.Enabled) return {};
    if (monitorConfig_.Mqtt.isEmpty() && monitorConfig_.Metrics.isEmpty()) return {};
    auto monitor = std::make_unique<StationMonitor>(Session, Alarms.get());
    // The desktop program publishes the radio it is connected to, whichever that is; a radio
    // named for the headless program would put another radio's values under its name.
    MonitorConfig config = monitorConfig_;
    config.Radio.clear();
    QString why;
    if (!monitor->Start(config, &why)) return why;
    Monitor = std::move(monitor);
    return {};
}

QString TMain::SetMonitorConfig(const MonitorConfig &config) {
    if (Monitor) {
        // The old one says "offline" and leaves; it goes once it has (or its deadline passed).
        StationMonitor *old = Monitor.release();
        disconnect(old, nullptr, this, nullptr);
        connect(old, &StationMonitor::Stopped, old, &QObject::deleteLater);
        old->Stop();
    }
    monitorConfig_ = config;
    const bool saved = SaveMonitorConfig(Config.Ini(), config);
    const QString why = StartMonitor();
    if (!why.isEmpty()) return why;
    if (!saved)
        return tr("The settings file could not be written (%1); the settings hold until the "
                  "program ends.")
            .arg(Config.Ini().ErrorString());
    return {};
}

QString TMain::MonitorState() const {
    if (!Monitor) return tr("Not publishing.");
    QStringList lines;
    if (MqttPublisher *p = Monitor->Publisher()) {
        const MqttClient &c = p->Client();
        const QString broker = QStringLiteral("%1:%2").arg(c.options().host).arg(c.options().port);
        if (p->Serial().isEmpty())
            lines << tr("MQTT: waiting for a radio to publish.");
        else if (c.IsConnected())
            lines << tr("MQTT: publishing radio %1 to %2 (%3 messages so far).")
                         .arg(QString::fromLatin1(p->Serial()), broker)
                         .arg(p->Published);
        else
            lines << tr("MQTT: cannot reach %1 yet; trying again.").arg(broker);
    }
    if (Monitor->MetricsPort())
        lines << tr("Prometheus: serving /metrics on port %1.").arg(Monitor->MetricsPort());
    return lines.join(QLatin1Char('\n'));
}
