/*
 * The main meter window: it builds a fixed-geometry form with a readout label, a level gauge,
 * three meter-picking combos, three hold buttons and a status bar, then loads the settings and
 * wires the radio link, radio discovery and the meter stream into it. Discovery hands a radio to
 * ConnectRadio, and the link's signals move the link state shown in the status bar. Status lines
 * from the radio go through HandleMeterStatus into the meter catalogue and the combos, and each
 * stream reading goes through UpdateReading into the gauge and label. Setters only write Config;
 * OnSettingChanged applies each change back to the form. Closing saves state, shuts the link and
 * emits Closed once the link is done.
 */
#include "ui/MainU.h"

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
#include "ui/AboutBox.h"
#include "ui/DiscoverU.h"
#include "ui/Fonts.h"
#include "ui/LevelMeter.h"
#include "ui/OpNotesU.h"
#include "ui/PlotU.h"
#include "ui/SetupDlgU.h"
#include "ui/SnapshotU.h"

Q_LOGGING_CATEGORY(lcMain, "dorv.ui.main")

namespace {
// Form geometry at 96 dots per inch.
constexpr int ClientWidth = 326;
constexpr int ClientHeight = 319;
constexpr int PanelMargin = 3;
constexpr int PanelHeight = 46;
constexpr int LevelLblLeft = 9;
constexpr int GaugeSideMargin = 3;
constexpr int BottomRowHeight = 45;
// One entry each for the Source, Name and Number combos, in the order BuildLayout and
// LayoutBottomRow use.
constexpr int ComboLefts[] = {8, 71, 157};
constexpr int ComboWidths[] = {57, 80, 49};
// Left edges of the Delta, Min and Max buttons, in that order.
constexpr int ButtonLefts[] = {212, 250, 288};
constexpr int ButtonWidth = 32;
constexpr int ButtonHeight = 21;
constexpr int StatusBarHeight = 19;
// Peak-hold periods beyond this would overflow the timer's millisecond interval.
constexpr qint32 MaxHoldSeconds = 2000000;
// Largest readout size, as the settings dialog offers; a larger size from a hand-edited
// settings file would ask for glyphs far beyond any screen.
constexpr int MaxReadoutFontSize = 100;
constexpr int FreshnessCheckMs = 250;
// How long a one-off problem (a settings file that cannot be written) stays in the status bar.
constexpr int NoticeMs = 15000;

}  // namespace

// All setup happens in FormCreate.
TMain::TMain(const TMainOptions &options, QWidget *parent) : QMainWindow(parent) {
    FormCreate(options);
}

// Plot is held by a unique_ptr; the other windows have this as parent, and deleting a child in Qt
// takes it off its parent's list, so the base class does not delete them a second time.
TMain::~TMain() {
    // The windows read this object's state; they go before it does, not after with the
    // children of the base class.
    Plot.reset();
    delete OpNotes;
    delete SnapShot;
    delete SetupDlg;
    delete Discover;
}

// Meter numbers below 1 mean none is chosen; CurrentMeter is -1 after FormCreate and after
// RebuildCatalogue, and a number missing from Meters also gives null.
const TMeterRec *TMain::CurrentMeterRec() const {
    const int cm = Selection.CurrentMeter;
    return cm >= 1 && Meters.contains(cm) ? &Meters[cm] : nullptr;
}

// The order matters: widgets and menus exist before their state is set, the settings are loaded
// before anything reads Config, and the child windows come last because they take Config,
// Link.Channel and Chart.
void TMain::FormCreate(const TMainOptions &options) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(VersionedTitle(""));
    setFont(TahomaFont());
    BuildLayout();
    BuildMenus();

    // A fresh readout: no samples yet, the padded readout width is measured again, and no meter is
    // chosen.
    Stream.SampleCount = 0;
    Reading.ReadoutWidth = 0;
    Selection.CurrentMeter = -1;
    LevelLbl->setText(QStringLiteral("0.00"));
    LevelLbl->adjustSize();
    Reading.AverageRestart = true;
    DescriptionPane->clear();

    // An empty settings path from the options means the default settings file.
    Config.Load(options.settingsPath.isEmpty() ? SettingsFilePath() : options.settingsPath);
    // Restored on the first show and saved on the first close.
    formState_ = std::make_unique<FormState>(Config.Ini(), "Main", this, true);

    // The Chart menu item is hidden while charting is off in the settings.
    Chart1->setVisible(Config->ChartEnabled);
    connect(&Peaktimer, &QTimer::timeout, this, &TMain::PeaktimerTimer);
    // Starts the peak-hold timer from the saved hold time, or leaves it stopped.
    ApplyHoldTime();
    setWindowFlag(Qt::WindowStaysOnTopHint, Config->StayOnTop);
    connect(&Config, &Settings::Changed, this, &TMain::OnSettingChanged);
    connect(&Config, &Settings::WriteFailed, this, &TMain::OnSettingsWriteFailed);

    // The stream and the selection logic call back into the form through these hooks.
    Stream.ReadingUpdate = [this] { UpdateReading(); };
    Selection.OnMeterSelected = [this] { ApplyMeterSelection(); };

    Link.FirstPort = options.firstMeterPort;
    Link.MeterPort = options.firstMeterPort - 1;
    Link.MaxMeterPort = options.maxMeterPort;
    Link.SilenceTimeoutMs = options.silenceTimeoutMs;
    Link.Channel.ReplyTimeoutMs = options.replyTimeoutMs;
    // Each line the command channel receives is offered here first; the return value tells whether
    // it was a meter status line.
    Link.Channel.HandleMeterStatus = [this](const QByteArray &line) {
        return HandleMeterStatus(line);
    };
    connect(&Link.Channel, &CommandChannel::Connected, this, &TMain::OnConnected);
    connect(&Link.Channel, &CommandChannel::ConnectionLost, this, &TMain::OnConnectionLost);
    connect(&Link.Channel, &CommandChannel::ConnectFailed, this, &TMain::OnConnectFailed);
    // The notice stays in the status bar until ConnectRadio clears it.
    connect(&Link, &RadioLink::MeterPortFailed, this, [this](int first, int last) {
        notice_ = tr("No free UDP port for the meter stream (%1 to %2): no readings")
                      .arg(first)
                      .arg(last);
        ShowStatus();
    });
    Discovery.DiscoveryUDPport.Port = options.discoveryPort;
    // Read at each call, so a changed AutoRun setting counts at the next use.
    Discovery.AutoRun = [this] { return Config->AutoRun; };
    Discovery.ConnectRadio = [this](const QByteArray &ip, const QByteArray &port,
                                    const TRadioRec &radio) { ConnectRadio(ip, port, radio); };

    // Often enough that a stale reading shows within a fraction of a second of its limit.
    freshnessCheck_.setInterval(FreshnessCheckMs);
    connect(&freshnessCheck_, &QTimer::timeout, this, &TMain::CheckFreshness);

    CreateWindows();
}

// The snapshot window sends its commands on the radio link through the lambda below, with the
// window as the command's context, and gets back only whether it succeeded and the reply text.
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
    // Owned here; the destructor resets it before the other windows go.
    Plot = std::make_unique<TPlot>(Chart, Config.Ini(), this);
    OpNotes = new TOpNotes(this);
}

// Positions are set in LayoutBottomRow, not by a layout manager; each resize runs it again.
void TMain::BuildLayout() {
    auto *central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, Qt::white);
    central->setPalette(pal);
    setCentralWidget(central);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    Panel1->setPalette(pal);
    LevelLbl = new QLabel(Panel1);
    LevelLbl->setObjectName(QStringLiteral("LevelLbl"));
    // A bold fixed-pitch face for the numeric readout.
    QFont readout = CourierFont();
    readout.setBold(true);
    LevelLbl->setFont(readout);
    LevelLbl->setTextFormat(Qt::PlainText);  // the units text comes from the radio
    LevelLbl->move(LevelLblLeft, 0);
    // The label's text is what a screen reader reads; the description says what it is.
    LevelLbl->setAccessibleDescription(tr("Meter reading"));

    LevelMeterGauge = new LevelMeter(central);
    LevelMeterGauge->setObjectName(QStringLiteral("LevelMeter"));
    // A placeholder range; ApplyMeterRange sets the chosen meter's Low and High.
    LevelMeterGauge->SetMinimum(0);
    LevelMeterGauge->SetMaximum(1);

    const QString captions[] = {tr("Source"), tr("Name"), tr("Number")};
    QComboBox **combos[] = {&SourceCombo, &NameCombo, &NumberCombo};
    const char *names[] = {"SourceCombo", "NameCombo", "NumberCombo"};
    // Labels are named Label1 to Label3 so that LayoutBottomRow can find them by name.
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(captions[i], central);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto *combo = new QComboBox(central);
        combo->setObjectName(QLatin1String(names[i]));
        combo->setEditable(false);
        combo->setAccessibleName(captions[i]);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
        combo->view()->setMinimumWidth(120);  // the drop-down may be wider than the box
        // The filter swallows arrow keys (see eventFilter).
        combo->installEventFilter(this);
        combo->view()->installEventFilter(this);  // also while the list is dropped down
        *combos[i] = combo;
    }
    setTabOrder(SourceCombo, NameCombo);
    setTabOrder(NameCombo, NumberCombo);
    // activated fires only on a user's choice, not on setCurrentIndex, so MirrorCombos refilling
    // the boxes does not call these handlers.
    connect(SourceCombo, &QComboBox::activated, this, &TMain::SourceComboChange);
    connect(NameCombo, &QComboBox::activated, this, &TMain::NameComboChange);
    connect(NumberCombo, &QComboBox::activated, this, &TMain::NumberComboChange);

    const QString btnCaptions[] = {tr("Delta"), tr("Min"), tr("Max")};
    QToolButton **buttons[] = {&DeltaBtn, &MinBtn, &MaxBtn};
    const char *btnNames[] = {"DeltaBtn", "MinBtn", "MaxBtn"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QToolButton(central);
        b->setObjectName(QLatin1String(btnNames[i]));
        b->setText(btnCaptions[i]);
        // The checked state is always written back from Reading by SyncReadingButtons, so a click
        // may not leave the button in the state it shows at once.
        b->setCheckable(true);
        b->setFixedSize(ButtonWidth, ButtonHeight);
        b->setFocusPolicy(Qt::NoFocus);
        b->installEventFilter(this);
        *buttons[i] = b;
    }
    connect(DeltaBtn, &QToolButton::clicked, this, &TMain::DeltaBtnClick);
    connect(MinBtn, &QToolButton::clicked, this, &TMain::MinBtnClick);
    connect(MaxBtn, &QToolButton::clicked, this, &TMain::MaxBtnClick);

    // A normal status bar widget: any status message covers it, and clearing the message shows it
    // again.
    DescriptionPane = new QLabel(this);
    DescriptionPane->setObjectName(QStringLiteral("DescriptionPane"));
    // The radio's description is shown as sent, never read as markup.
    DescriptionPane->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(DescriptionPane, 1);
    statusBar()->setFixedHeight(StatusBarHeight + 4);
    statusBar()->setSizeGripEnabled(true);

    installEventFilter(this);
    // The menu bar's height is added so that the client area below it is ClientHeight.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
}

void TMain::BuildMenus() {
    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *connectRadio = file->addAction(tr("&Connect to Radio..."));
    connectRadio->setObjectName(QStringLiteral("ConnectRadio1"));
    connect(connectRadio, &QAction::triggered, this, &TMain::ShowRadioList);
    file->addSeparator();
    QAction *exit = file->addAction(tr("E&xit"));
    exit->setObjectName(QStringLiteral("Exit1"));
    connect(exit, &QAction::triggered, this, &TMain::close);

    // Settings, Chart and Snapshot are plain actions directly on the menu bar, not drop-down
    // menus.
    QAction *setup = menuBar()->addAction(tr("Settings"));
    setup->setObjectName(QStringLiteral("Setup1"));
    connect(setup, &QAction::triggered, this, &TMain::Setup1Click);
    Chart1 = menuBar()->addAction(tr("Chart"));
    Chart1->setObjectName(QStringLiteral("Chart1"));
    connect(Chart1, &QAction::triggered, this, &TMain::Chart1Click);
    QAction *snapshot = menuBar()->addAction(tr("Snapshot"));
    snapshot->setObjectName(QStringLiteral("SnapShot1"));
    connect(snapshot, &QAction::triggered, this, &TMain::Snapshot1Click);

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    QAction *notes = help->addAction(tr("Op Notes"));
    notes->setObjectName(QStringLiteral("OpNotes1"));
    connect(notes, &QAction::triggered, this, &TMain::OpNotes1Click);
    QAction *about = help->addAction(tr("&About..."));
    about->setObjectName(QStringLiteral("About1"));
    connect(about, &QAction::triggered, this, [this] { ShowAboutBox(this); });

    MainPop = new QMenu(this);
    MainPop->setObjectName(QStringLiteral("MainPop"));
    // A bold heading for the pop-up with no handler, so choosing it does nothing.
    QAction *heading = MainPop->addAction(tr("Meter Response"));
    heading->setObjectName(QStringLiteral("MeterResponse1"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    MainPop->addSeparator();
    // Action groups are exclusive by default, so exactly one response item stays checked.
    auto *group = new QActionGroup(this);
    Fast1 = MainPop->addAction(tr("Normal"));
    Average1 = MainPop->addAction(tr("Averaged"));
    Peak1 = MainPop->addAction(tr("Peak Hold"));
    const char *names[] = {"Fast1", "Average1", "Peak1"};
    QAction *items[] = {Fast1, Average1, Peak1};
    // The loop index is the stored Response value; ApplyResponseMode checks the item from that
    // value, so the order here must match ResponseMode's Normal, Averaged and PeakHold.
    for (int mode = 0; mode < 3; ++mode) {
        items[mode]->setObjectName(QLatin1String(names[mode]));
        items[mode]->setCheckable(true);
        group->addAction(items[mode]);
        connect(items[mode], &QAction::triggered, this, [this, mode] { SetResponseMode(mode); });
    }
    // A right-click on the window pops up the response menu at the cursor.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { MainPop->popup(mapToGlobal(pos)); });
}

void TMain::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    LayoutBottomRow();
}

// Example for a 326-wide central widget: the panel spans 3 to 323, the gauge starts at 3 + 46 + 3
// = 52 and ends 45 above the bottom, the labels sit 3 below rowTop and the combos and buttons 18
// below.
void TMain::LayoutBottomRow() {
    QWidget *central = centralWidget();
    // A resize event can arrive before BuildLayout has made the widgets.
    if (!central || !Panel1) return;
    const int w = central->width();
    const int h = central->height();
    // The panel has no height until SetReadoutFontSize sizes it to the readout, so PanelHeight
    // stands in until then.
    const int panelH = Panel1->height() > 0 ? Panel1->height() : PanelHeight;
    Panel1->setGeometry(PanelMargin, PanelMargin, qMax(0, w - 2 * PanelMargin), panelH);
    const int gaugeTop = PanelMargin + panelH + PanelMargin;
    LevelMeterGauge->setGeometry(GaugeSideMargin, gaugeTop, qMax(0, w - 2 * GaugeSideMargin),
                                 qMax(0, h - gaugeTop - BottomRowHeight));
    const int rowTop = h - BottomRowHeight;
    QComboBox *combos[] = {SourceCombo, NameCombo, NumberCombo};
    for (int i = 0; i < 3; ++i) {
        combos[i]->setGeometry(ComboLefts[i], rowTop + 18, ComboWidths[i], ButtonHeight + 1);
        if (QLabel *l = central->findChild<QLabel *>(QStringLiteral("Label%1").arg(i + 1)))
            l->move(ComboLefts[i], rowTop + 3);
    }
    QToolButton *buttons[] = {DeltaBtn, MinBtn, MaxBtn};
    for (int i = 0; i < 3; ++i)
        buttons[i]->move(ButtonLefts[i], rowTop + 18);
}

void TMain::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    // Later shows, such as the one ApplyStayOnTop makes, must not restore the saved placement
    // again.
    if (shownOnce_) return;
    shownOnce_ = true;
    formState_->Restore();
    // The first-show steps run once the window is on screen, so a modal radio list opened
    // there appears over it.
    QTimer::singleShot(0, this, &TMain::FormShow);
}

// Runs once, after the first show.
void TMain::FormShow() {
    Reading.AverageRestart = true;
    SetResponseMode(Config->Response);
    SetReadoutFontSize(Config->FontSize);
    // Registered before discovery starts, so every status line parsed later sees it.
    Overrides.AddRangeOverride("SWR", "HI", 5);
    StartDiscovery();
}

// --- Radio link ---

void TMain::StartDiscovery() {
    // When listening fails, the link state stays as it was and the notice explains why.
    if (Discovery.StartDiscovery()) {
        SetLinkState(LinkState::Searching);
    } else {
        notice_ =
            tr("Cannot listen for radios on UDP port %1").arg(Discovery.DiscoveryUDPport.Port);
        ShowStatus();
    }
    // Without AutoRun the radio list opens even if listening failed.
    if (!Config->AutoRun) ShowRadioList();
}

void TMain::ShowRadioList() {
    // A second request only brings the open list to the front.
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
    // Listening stops even when no connection was started.
    Discovery.StopListening();
    // Already connected: nothing was started, so the status bar must not say otherwise.
    if (!started) return;
    // Kept for the Connecting status text and for OnConnected's serial comparison.
    connectingRadio_ = radio;
    connectingHost_ = host;
    // The notice outranks the link state in ShowStatus, so it must go for Connecting to show.
    notice_.clear();
    SetLinkState(LinkState::Connecting);
}

void TMain::OnConnected() {
    const QByteArray serial = connectingRadio_.serial.bytes();
    // Another radio's meters are not this one's: its status lines build the catalogue anew.
    if (!connectedSerial_.isEmpty() && serial != connectedSerial_) RebuildCatalogue();
    connectedSerial_ = serial;
    // Discovery is told which radio was last connected.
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
    // A radio never connected counts as still searching; after a connection, as lost.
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

// Example for Connecting: model M, nickname N and host H give "Connecting to M N (H)..."; an empty
// model or nickname is left out.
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
            // Connected with no meter chosen prompts for one; connected with a meter has nothing
            // to say here.
            if (!CurrentMeterRec())
                return tr("Connected. Choose a meter with Source, Name and Number.");
            return {};
        case LinkState::Idle:
            return {};
    }
    // Reached only for a value outside the enumeration.
    return {};
}

void TMain::ShowStatus() {
    // A problem first, then where the connection stands, then (connected) a stale reading.
    QString text = passingNotice_;
    if (text.isEmpty()) text = notice_;
    // Before connecting, the link state outranks a stale reading.
    if (text.isEmpty() && linkState_ != LinkState::Connected) text = LinkStateText();
    if (text.isEmpty() && freshness_.Stale())
        text = tr("No data since %1")
                   .arg(freshness_.LastValueTime().toString(QStringLiteral("HH:mm:ss")));
    // Connected and fresh: only the choose-a-meter prompt can remain.
    if (text.isEmpty()) text = LinkStateText();
    // The meter's description shows whenever nothing else needs saying.
    if (text.isEmpty())
        statusBar()->clearMessage();
    else if (statusBar()->currentMessage() != text)
        statusBar()->showMessage(text);
}

// Meters and the selection are cleared before the combos are filled, so the combos come up empty,
// and ApplyMeterRange with no meter sets the 0 to 100 range and clears the description.
void TMain::RebuildCatalogue() {
    Meters.Clear();
    Selection.CurrentMeter = -1;
    Selection.FillSourceCombo();
    MirrorCombos();
    ApplyMeterRange();
    Reading.ReleaseForNewMeter();
    SyncReadingButtons();
    LevelMeterGauge->SetValue(LevelMeterGauge->Minimum());
    LevelLbl->setText(QStringLiteral("0.00"));
    LevelLbl->adjustSize();
    // The chart sampled the old radio's meter; the next meter chosen sets it up again.
    Chart.SetEnabled1(false);
    Chart.SetEnabled2(false);
    // Freshness is restarted with no meter, so no reading counts as stale until a new one is
    // chosen.
    freshness_.Restart(nullptr);
    ShowFreshness();
}

void TMain::CheckFreshness() {
    // Logging and redisplay follow only when Check returns true.
    if (!freshness_.Check(CurrentMeterRec())) return;
    if (freshness_.Stale())
        qCInfo(lcMain) << "no value for meter" << CurrentMeter() << "since"
                       << freshness_.LastValueTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    ShowFreshness();
}

void TMain::ShowFreshness() {
    const bool stale = freshness_.Stale();
    // A stale reading greys out the label and the gauge, and ShowStatus then names the time of the
    // last value.
    LevelLbl->setEnabled(!stale);
    LevelMeterGauge->setEnabled(!stale);
    ShowStatus();
}

void TMain::closeEvent(QCloseEvent *event) {
    // A second close, including one while the link shuts down, is accepted without repeating the
    // steps below.
    if (closeState_ != CloseState::Open) {
        // Closing already: the window is gone and the program ends once the radio is done.
        event->accept();
        return;
    }
    closeState_ = CloseState::Closing;
    formState_->Save();
    // Recorded before Plot->close below, so it stores whether the chart was open at exit.
    Config.Set(SettingKey::ChartOpen, Plot->isVisible());
    Chart.SetEnabled1(false);
    Chart.SetEnabled2(false);
    // Sampling was just turned off, so this hides the rate pane.
    Plot->RatePane->setVisible(Chart.Enabled2());
    Plot->close();
    if (SnapShot) SnapShot->close();  // saves its placement, shown or not
    // Stopped so that no freshness check runs during shutdown; ApplyMeterSelection does not start
    // it again after this.
    freshnessCheck_.stop();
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
    if (event->type() == QEvent::KeyPress) {
        // Arrow keys are dropped for the window, the combos and their lists and the buttons, so
        // they never change a meter choice; all other events pass on.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Meter catalogue ---

bool TMain::HandleMeterStatus(const QByteArray &line) {
    // NotStatus hands the line back to the channel; every other result consumes it, and only a
    // Parsed line refreshes the lists.
    const StatusResult r =
        ParseMeterStatus(line, Meters, Overrides, Link.Channel.ApiVersionNumber, TokenList);
    if (r == StatusResult::NotStatus) return false;
    if (r == StatusResult::Parsed) RefreshMeterLists();
    return true;
}

// After each parsed status line, the Source, Name and Number saved last time are looked up again,
// so the previous choice comes back once the radio announces that meter.
void TMain::RefreshMeterLists() {
    ApplyMeterRange();
    Selection.FillSourceCombo();
    Selection.ShowMeterInCombos(
        Selection.FindMeter(Config->LastSource, Config->LastName, Config->LastNumber));
    MirrorCombos();
}

// Called by the selection logic when a meter is chosen.
void TMain::ApplyMeterSelection() {
    // The readout width is measured afresh for the new meter.
    Reading.ReadoutWidth = 0;
    ApplyMeterRange();
    Config.Set(SettingKey::LastSource, Selection.Sources.chosenText());
    Config.Set(SettingKey::LastName, Selection.Names.chosenText());
    Config.Set(SettingKey::LastNumber, Selection.Numbers.chosenText());
    Reading.ReleaseForNewMeter();
    SyncReadingButtons();
    freshness_.Restart(CurrentMeterRec());
    // Started at the first meter choice, never while closing.
    if (!freshnessCheck_.isActive() && closeState_ == CloseState::Open) freshnessCheck_.start();
    ShowFreshness();
    // The chart is set up again for the new meter only while charting is on.
    if (Config->ChartEnabled) Chart.SetupChart();
    if (Plot->isVisible()) {
        Plot->activateWindow();  // the chart's keys work at once for the new meter
        Plot->setFocus();
    }
}

// No meter: a 0 to 100 range and an empty description.
void TMain::ApplyMeterRange() {
    const TMeterRec *m = CurrentMeterRec();
    if (!m) {
        LevelMeterGauge->SetMinimum(0);
        LevelMeterGauge->SetMaximum(100);
        DescriptionPane->clear();
        return;
    }
    DescriptionPane->setText(m->Description.text());
    LevelMeterGauge->SetMinimum(m->Low);
    LevelMeterGauge->SetMaximum(m->High);
}

void TMain::MirrorCombos() {
    const PickList *lists[] = {&Selection.Sources, &Selection.Names, &Selection.Numbers};
    QComboBox *combos[] = {SourceCombo, NameCombo, NumberCombo};
    // Items are added again only when a list differs from its combo, item by item; signals are
    // blocked so no change signal fires while a combo is refilled.
    for (int i = 0; i < 3; ++i) {
        QComboBox *c = combos[i];
        const QSignalBlocker block(c);
        const QByteArrayList &items = lists[i]->items();
        bool same = c->count() == items.size();
        for (int k = 0; same && k < items.size(); ++k)
            same = c->itemText(k) == QString::fromLatin1(items[k]);
        if (!same) {
            c->clear();
            for (const QByteArray &item : items)
                c->addItem(QString::fromLatin1(item));
        }
        c->setCurrentIndex(lists[i]->chosen());
    }
}

// The new choice goes into the pick list first; the selection logic then updates the lists, and
// the combos copy the result.
void TMain::SourceComboChange(int index) {
    Selection.Sources.choose(index);
    Selection.SourceComboChange();
    MirrorCombos();
}

void TMain::NameComboChange(int index) {
    Selection.Names.choose(index);
    Selection.NameComboChange();
    MirrorCombos();
}

void TMain::NumberComboChange(int index) {
    Selection.Numbers.choose(index);
    Selection.NumberComboChange();
    MirrorCombos();
}

// --- Reading and readout ---

void TMain::UpdateReading() {
    double gauge = 0.0;
    QString text;
    const TMeterRec *meter = CurrentMeterRec();
    // Nothing on screen changes when Reading reports that there is nothing to show.
    if (!Reading.UpdateReading(meter, gauge, text)) return;
    LevelMeterGauge->SetValue(gauge);
    LevelLbl->setText(text);
    LevelLbl->adjustSize();
    // A stale reading comes back with the first datagram that carries its meter.
    if (freshness_.Stale() && freshness_.Check(meter)) ShowFreshness();
}

// Only stores the mode; OnSettingChanged applies it through ApplyResponseMode.
void TMain::SetResponseMode(int mode) {
    Config.Set(SettingKey::Response, mode);
}

void TMain::ApplyResponseMode() {
    const int mode = Config->Response;
    Reading.Response = static_cast<ResponseMode>(mode);
    // The setup dialog's item follows the mode when the dialog exists.
    if (SetupDlg) SetupDlg->SetResponseItem(mode);
    switch (static_cast<ResponseMode>(mode)) {
        case ResponseMode::Normal:
            Fast1->setChecked(true);
            LevelMeterGauge->SetCaption(QString());
            break;
        case ResponseMode::Averaged:
            Average1->setChecked(true);
            LevelMeterGauge->SetCaption(tr("Averaging On"));
            break;
        case ResponseMode::PeakHold:
            Peak1->setChecked(true);
            LevelMeterGauge->SetCaption(tr("Peak Hold"));
            break;
        default:  // a number from a hand-edited file: reads as Normal, menu and caption stay
            break;
    }
}

// Example: size 0 gives 1 point and a hidden label, and 150 gives 100 points; the panel then takes
// the label's height plus 1, and LayoutBottomRow moves the gauge below it.
void TMain::SetReadoutFontSize(int size) {
    QFont f = LevelLbl->font();
    // The label is hidden below 3 points anyway.
    f.setPointSize(qBound(1, size, MaxReadoutFontSize));
    LevelLbl->setFont(f);
    LevelLbl->setVisible(size > 2);
    LevelLbl->adjustSize();
    Panel1->resize(Panel1->width(), LevelLbl->height() + 1);
    LayoutBottomRow();
}

void TMain::ApplyHoldTime() {
    // A period of 0 never fires, so a hold is never released.
    if (Config->HoldTime <= 0) {
        Peaktimer.stop();
        return;
    }
    // Hold time is in seconds: 5 gives 5000 ms, and 3,000,000 is cut to 2,000,000, or
    // 2,000,000,000 ms, below the largest int.
    Peaktimer.start(qMin(Config->HoldTime, MaxHoldSeconds) * 1000);
}

// The timer repeats; each period's end goes to Reading.
void TMain::PeaktimerTimer() {
    Reading.PeaktimerTimer();
}

// Reading decides the state of all three buttons; the buttons then copy it.
void TMain::MaxBtnClick(bool down) {
    Reading.MaxBtnClick(down);
    SyncReadingButtons();
}

void TMain::MinBtnClick(bool down) {
    Reading.MinBtnClick(down);
    SyncReadingButtons();
}

void TMain::DeltaBtnClick(bool down) {
    Reading.DeltaBtnClick(down);
    SyncReadingButtons();
}

void TMain::SyncReadingButtons() {
    QToolButton *buttons[] = {DeltaBtn, MinBtn, MaxBtn};
    const bool states[] = {Reading.DeltaDown, Reading.MinDown, Reading.MaxDown};
    for (int i = 0; i < 3; ++i) {
        // Blocked so that setting the check state emits no toggled signal.
        const QSignalBlocker block(buttons[i]);
        buttons[i]->setChecked(states[i]);
    }
}

// --- Settings ---

void TMain::OnSettingChanged(SettingKey key) {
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
            // The padded readout width is measured afresh.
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
        // The remaining keys are read where they are used.
        default:  // read where they are used
            break;
    }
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
    // Modeless; a second click brings the open dialog to the front.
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
