#include "ui/app/MainWindow.h"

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

#include "base/Version.h"
#include "meters/MeterStatusParser.h"
#include "ui/app/AboutBox.h"
#include "ui/chart/ChartWindow.h"
#include "ui/common/Fonts.h"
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
// How long a one-off problem (a settings file that cannot be written) stays in the status bar.
constexpr int NoticeMs = 15000;

}  // namespace

TMain::TMain(const TMainOptions &options, QWidget *parent) : QMainWindow(parent) {
    FormCreate(options);
}

TMain::~TMain() {
    // The windows read this object's state; they go before it does, not after with the
    // children of the base class.
    qDeleteAll(MeterWindows);
    MeterWindows.clear();
    Plot.reset();
    delete OpNotes;
    delete SnapShot;
    delete SetupDlg;
    delete Discover;
}

const TMeterRec *TMain::CurrentMeterRec() const {
    return Panel->CurrentMeterRec();
}

bool TMain::ReadingStale() const {
    return Panel->Stale();
}

Freshness &TMain::ReadingFreshness() {
    return Panel->ReadingFreshness();
}

void TMain::FormCreate(const TMainOptions &options) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(VersionedTitle(""));
    setFont(TahomaFont());
    BuildLayout();
    BuildMenus();
    // The client area below the menu bar, which exists only now.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());

    Stream.SampleCount = 0;
    Reading.ReadoutWidth = 0;
    Selection.CurrentMeter = -1;
    LevelLbl->setText(QStringLiteral("0.00"));
    LevelLbl->adjustSize();
    Reading.AverageRestart = true;
    DescriptionPane->clear();

    Config.Load(options.settingsPath.isEmpty() ? SettingsFilePath() : options.settingsPath);
    formState_ = std::make_unique<FormState>(Config.Ini(), "Main", this, true);

    Chart1->setVisible(Config->ChartEnabled);
    connect(&Peaktimer, &QTimer::timeout, this, &TMain::PeaktimerTimer);
    ApplyHoldTime();
    setWindowFlag(Qt::WindowStaysOnTopHint, Config->StayOnTop);
    connect(&Config, &Settings::Changed, this, &TMain::OnSettingChanged);
    connect(&Config, &Settings::WriteFailed, this, &TMain::OnSettingsWriteFailed);

    Stream.ReadingUpdate = [this] { UpdateReading(); };
    Selection.OnMeterSelected = [this] { ApplyMeterSelection(); };

    Link.FirstPort = options.firstMeterPort;
    Link.MeterPort = options.firstMeterPort - 1;
    Link.MaxMeterPort = options.maxMeterPort;
    Link.SilenceTimeoutMs = options.silenceTimeoutMs;
    Link.Channel.ReplyTimeoutMs = options.replyTimeoutMs;
    Link.Channel.HandleMeterStatus = [this](const QByteArray &line) {
        return HandleMeterStatus(line);
    };
    connect(&Link.Channel, &CommandChannel::Connected, this, &TMain::OnConnected);
    connect(&Link.Channel, &CommandChannel::ConnectionLost, this, &TMain::OnConnectionLost);
    connect(&Link.Channel, &CommandChannel::ConnectFailed, this, &TMain::OnConnectFailed);
    connect(&Link, &RadioLink::MeterPortFailed, this, [this](int first, int last) {
        notice_ = tr("No free UDP port for the meter stream (%1 to %2): no readings")
                      .arg(first)
                      .arg(last);
        ShowStatus();
    });
    Discovery.DiscoveryUDPport.Port = options.discoveryPort;
    Discovery.AutoRun = [this] { return Config->AutoRun; };
    Discovery.ConnectRadio = [this](const QByteArray &ip, const QByteArray &port,
                                    const TRadioRec &radio) { ConnectRadio(ip, port, radio); };

    CreateWindows();
    ApplyColours();
}

void TMain::CreateWindows() {
    Discover = new TDiscover(this);
    Discover->Attach(Discovery);
    SetupDlg = new TSetupDlg(Config, this);
    SnapShot = new TSnapShot(
        Meters, Radios, [this] { return Link.Channel.ApiVersionText; },
        [this](QByteArrayView cmd, SnapshotReport::CommandDone done) {
            Link.Channel.SendCommand(
                cmd, SnapShot,
                [done = std::move(done)](const CommandResult &r) { done(r.ok(), r.reply); });
        },
        Config.Ini(), this);
    Plot = std::make_unique<TPlot>(Chart, Config.Ini(), this);
    OpNotes = new TOpNotes(this);
}

void TMain::BuildLayout() {
    Panel = new MeterPanel(Meters, Selection, Reading, this);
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
    connect(Panel, &MeterPanel::ResponseChosen, this, &TMain::SetResponseMode);
    connect(Panel, &MeterPanel::StaleChanged, this, &TMain::ShowStatus);

    DescriptionPane = new QLabel(this);
    DescriptionPane->setObjectName(QStringLiteral("DescriptionPane"));
    // The radio's description is shown as sent, never read as markup.
    DescriptionPane->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(DescriptionPane, 1);
    statusBar()->setFixedHeight(StatusBarHeight + 4);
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
    QAction *setup = menuBar()->addAction(tr("&Settings"));
    setup->setObjectName(QStringLiteral("Setup1"));
    connect(setup, &QAction::triggered, this, &TMain::Setup1Click);
    Chart1 = menuBar()->addAction(tr("&Chart"));
    Chart1->setObjectName(QStringLiteral("Chart1"));
    connect(Chart1, &QAction::triggered, this, &TMain::Chart1Click);
    QAction *snapshot = menuBar()->addAction(tr("Sna&pshot"));
    snapshot->setObjectName(QStringLiteral("SnapShot1"));
    connect(snapshot, &QAction::triggered, this, &TMain::Snapshot1Click);

    WindowMenu = menuBar()->addMenu(tr("&Window"));
    WindowMenu->setObjectName(QStringLiteral("WindowMenu"));
    connect(WindowMenu, &QMenu::aboutToShow, this, &TMain::FillWindowMenu);

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    QAction *notes = help->addAction(tr("Op Notes"));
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
    // The first-show steps run once the window is on screen, so a modal radio list opened
    // there appears over it.
    QTimer::singleShot(0, this, &TMain::FormShow);
}

void TMain::FormShow() {
    Reading.AverageRestart = true;
    SetResponseMode(Config->Response);
    SetReadoutFontSize(Config->FontSize);
    Overrides.AddRangeOverride("SWR", "HI", 5);
    RestoreMeterWindows();
    StartDiscovery();
}

// --- Meter windows ---

TMeterWindow *TMain::AddMeterWindow() {
    if (MeterWindows.size() >= MaxMeterWindows) return nullptr;
    auto *w = new TMeterWindow(Meters, Config, Stream, this);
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
    QAction *mainItem = WindowMenu->addAction(windowTitle());
    connect(mainItem, &QAction::triggered, this, [this] {
        raise();
        activateWindow();
    });
    for (int i = 0; i < MeterWindows.size(); ++i) {
        TMeterWindow *w = MeterWindows[i];
        // The first nine by their number, as in most programs' window menus.
        const QString text =
            i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(w->Title()) : w->Title();
        QAction *item = WindowMenu->addAction(text);
        connect(item, &QAction::triggered, w, [w] {
            if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->show();
            w->raise();
            w->activateWindow();
        });
    }
    WindowMenu->addSeparator();
    WindowMenu->addAction(NewMeterWindow1);
}

// --- Radio link ---

void TMain::StartDiscovery() {
    if (Discovery.StartDiscovery()) {
        SetLinkState(LinkState::Searching);
    } else {
        notice_ =
            tr("Cannot listen for radios on UDP port %1").arg(Discovery.DiscoveryUDPport.Port);
        ShowStatus();
    }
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
    const bool started = Link.ConnectRadio(host, portText);
    Discovery.StopListening();
    // Already connected: nothing was started, so the status bar must not say otherwise.
    if (!started) return;
    connectingRadio_ = radio;
    connectingHost_ = host;
    notice_.clear();
    SetLinkState(LinkState::Connecting);
}

void TMain::OnConnected() {
    const QByteArray serial = connectingRadio_.serial.bytes();
    // Another radio's meters are not this one's: its status lines build the catalogue anew.
    if (!connectedSerial_.isEmpty() && serial != connectedSerial_) RebuildCatalogue();
    connectedSerial_ = serial;
    Discovery.PreferredSerial = serial;
    SetLinkState(LinkState::Connected);
}

void TMain::OnConnectionLost(const QString &) {
    // Listen again so that the radio can be connected again when it is heard; the meter port
    // is released and searched afresh then.
    Discovery.Reopen();
    SetLinkState(LinkState::Lost);
}

void TMain::OnConnectFailed(const QString &reason) {
    Discovery.Reopen();
    notice_ = tr("Cannot connect to the radio: %1").arg(reason);
    SetLinkState(connectedSerial_.isEmpty() ? LinkState::Searching : LinkState::Lost);
}

void TMain::OnSettingsWriteFailed(const QString &reason) {
    // Once (the store reports the first failure only): every later change fails the same way.
    passingNotice_ = tr("The settings cannot be saved: %1").arg(reason);
    QTimer::singleShot(NoticeMs, this, [this] {
        passingNotice_.clear();
        ShowStatus();
    });
    ShowStatus();
}

void TMain::SetLinkState(LinkState state) {
    linkState_ = state;
    ShowStatus();
}

QString TMain::LinkStateText() const {
    switch (linkState_) {
        case LinkState::Searching:
            return tr("Searching for radios...");
        case LinkState::Connecting: {
            QStringList who;
            for (const Str32 *f : {&connectingRadio_.model, &connectingRadio_.nickname})
                if (!f->isEmpty()) who.append(f->text());
            who.append(QStringLiteral("(%1)").arg(QString::fromLatin1(connectingHost_)));
            return tr("Connecting to %1...").arg(who.join(QLatin1Char(' ')));
        }
        case LinkState::Lost:
            return tr("Connection lost; waiting for the radio...");
        case LinkState::Connected:
            if (!CurrentMeterRec())
                return tr("Connected. Choose a meter with Source, Name and Number.");
            return {};
        case LinkState::Idle:
            return {};
    }
    return {};
}

void TMain::ShowStatus() {
    // A problem first, then where the connection stands, then (connected) a stale reading.
    QString text = passingNotice_;
    if (text.isEmpty()) text = notice_;
    if (text.isEmpty() && linkState_ != LinkState::Connected) text = LinkStateText();
    if (text.isEmpty() && Panel->Stale())
        text = tr("No data since %1")
                   .arg(Panel->ReadingFreshness().LastValueTime().toString(
                       QStringLiteral("HH:mm:ss")));
    if (text.isEmpty()) text = LinkStateText();
    // The meter's description shows whenever nothing else needs saying.
    if (text.isEmpty())
        statusBar()->clearMessage();
    else if (statusBar()->currentMessage() != text)
        statusBar()->showMessage(text);
}

void TMain::RebuildCatalogue() {
    Meters.Clear();
    Panel->Reset();
    for (TMeterWindow *w : std::as_const(MeterWindows))
        w->Reset();
    ApplyMeterRange();
    // The chart sampled the old radio's meter; the next meter chosen sets it up again.
    Chart.SetEnabled1(false);
    Chart.SetEnabled2(false);
}

void TMain::closeEvent(QCloseEvent *event) {
    if (closeState_ != CloseState::Open) {
        // Closing already: the window is gone and the program ends once the radio is done.
        event->accept();
        return;
    }
    closeState_ = CloseState::Closing;
    formState_->Save();
    Config.Set(SettingKey::ChartOpen, Plot->isVisible());
    Chart.SetEnabled1(false);
    Chart.SetEnabled2(false);
    Plot->RatePane->setVisible(Chart.Enabled2());
    Plot->close();
    if (SnapShot) SnapShot->close();  // saves its placement, shown or not
    SaveMeterWindows();
    for (TMeterWindow *w : std::as_const(MeterWindows)) {
        if (TPlot *chart = w->Plot()) chart->close();  // its sampling ends with it
        w->hide();
    }
    Discovery.StopListening();
    // Every command still waiting ends unsent and starts nothing more; "unsub meter all" is
    // the last command, and the program ends at its reply or deadline.
    Link.Shutdown([this] {
        TokenList.clear();
        closeState_ = CloseState::Finished;
        emit Closed();
    });
    // Closing the main window ends the program, also while other windows are open.
    for (QWidget *w : {static_cast<QWidget *>(Discover), static_cast<QWidget *>(SetupDlg),
                       static_cast<QWidget *>(OpNotes)})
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

bool TMain::HandleMeterStatus(const QByteArray &line) {
    const StatusResult r =
        ParseMeterStatus(line, Meters, Overrides, Link.Channel.ApiVersionNumber, TokenList);
    if (r == StatusResult::NotStatus) return false;
    if (r == StatusResult::Parsed) {
        RefreshMeterLists();
        for (TMeterWindow *w : std::as_const(MeterWindows))
            w->RefreshMeterLists();
    }
    return true;
}

void TMain::RefreshMeterLists() {
    Panel->RefreshMeterLists(Config->LastSource, Config->LastName, Config->LastNumber);
    ApplyMeterRange();
}

void TMain::ApplyMeterSelection() {
    Reading.ReadoutWidth = 0;
    ApplyMeterRange();
    Config.Set(SettingKey::LastSource, Selection.Sources.chosenText());
    Config.Set(SettingKey::LastName, Selection.Names.chosenText());
    Config.Set(SettingKey::LastNumber, Selection.Numbers.chosenText());
    Panel->ApplyMeterSelection();
    if (Config->ChartEnabled) Chart.SetupChart();
    if (Plot->isVisible()) {
        Plot->activateWindow();  // the chart's keys work at once for the new meter
        Plot->setFocus();
    }
}

void TMain::ApplyMeterRange() {
    Panel->ApplyMeterRange();
    DescriptionPane->setText(Panel->Description());
}

// --- Reading and readout ---

void TMain::UpdateReading() {
    Panel->UpdateReading();
    Chart.SampleChanged();
}

void TMain::SetResponseMode(int mode) {
    Config.Set(SettingKey::Response, mode);
}

void TMain::ApplyResponseMode() {
    const int mode = Config->Response;
    Reading.Response = static_cast<ResponseMode>(mode);
    if (SetupDlg) SetupDlg->SetResponseItem(mode);
    Panel->ShowResponse(static_cast<ResponseMode>(mode));
}

void TMain::SetReadoutFontSize(int size) {
    Panel->SetReadoutFontSize(size);
}

void TMain::ApplyHoldTime() {
    // Without a period a hold is never released.
    if (const int ms = PeakHoldPeriodMs(Config->HoldTime))
        Peaktimer.start(ms);
    else
        Peaktimer.stop();
}

void TMain::PeaktimerTimer() {
    Reading.PeaktimerTimer();
}

// --- Settings ---

void TMain::OnSettingChanged(SettingKey key) {
    for (TMeterWindow *w : std::as_const(MeterWindows))
        w->ApplySetting(key);
    switch (key) {
        case SettingKey::HoldTime:
            ApplyHoldTime();  // restarts the current period
            break;
        case SettingKey::Response:
            ApplyResponseMode();
            break;
        case SettingKey::FontSize:
            SetReadoutFontSize(Config->FontSize);
            break;
        case SettingKey::DecimalPoints:
            Reading.ReadoutWidth = 0;  // the padded width is measured afresh
            break;
        case SettingKey::AvgSize:
            Reading.AverageRestart = true;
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
    const ColorScheme scheme =
        ColorScheme::For(ColorScheme::ChoiceOf(Config->Colours), QApplication::palette());
    Panel->ApplyColours(scheme);
    Plot->ApplyColours(scheme);
    for (TMeterWindow *w : std::as_const(MeterWindows))
        w->ApplyColours(scheme);
}

void TMain::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // The desktop went dark or light: "System" follows it.
    if (event->type() == QEvent::ApplicationPaletteChange) ApplyColours();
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
