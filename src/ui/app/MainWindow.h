// The main window (TMain): holds the settings, the radio session and its own meter view, lays
// out the readout, gauge and meter choice over that view, presents the session's state, and
// opens the other windows.
#pragma once

#include <QByteArrayList>
#include <QMainWindow>
#include <QString>
#include <memory>

#include "alarms/AlarmEngine.h"
#include "base/Settings.h"
#include "chart/StripChart.h"
#include "monitor/MonitorConfig.h"
#include "monitor/ProgramClose.h"
#include "radio/RadioSession.h"
#include "ui/app/MainOptions.h"
#include "ui/common/FormState.h"
#include "view/ConnectionNews.h"
#include "view/MeterView.h"

class AlarmAnnouncer;
class AlarmBanner;
class SpokenAlert;
class LevelMeter;
class TAlarmList;
class TAlarmsDlg;
class TMonitorDlg;
class StationMonitor;
class MeterPanel;
class TDiscover;
class TPlot;
class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;
class TMeterWindow;
class TOpNotes;
class TSetupDlg;
class TSnapShot;

class TMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TMain(const TMainOptions &options = {}, QWidget *parent = nullptr);
    ~TMain() override;

    // --- State: the settings, the link to the radio, and what this window shows ---
    Settings Config;
    RadioSession Session;
    // Watches the meters for the operator; made once the settings are loaded, before the
    // views that show it and gone after them.
    std::unique_ptr<AlarmEngine> Alarms;
    MeterView View{Session, Config, MeterView::Kind::Main};
    // The connection's losses and returns, for ConnectionAlert.
    ConnectionNews News{Session};

    int CurrentMeter() const { return View.CurrentMeter(); }
    const TMeterRec *CurrentMeterRec() const { return View.CurrentMeterRec(); }
    StripChart &Chart() { return View.Chart(); }

    // --- Radio link ---
    void StartDiscovery();
    // radio: the record of the radio, when discovery knows it (for the status bar and for
    // telling whether it is the radio connected before).
    void ConnectRadio(const QByteArray &host, const QByteArray &portText,
                      const TRadioRec &radio = {});
    // Shows the radio list, modal to this window (first show without AutoRun, and File >
    // Connect to Radio).
    void ShowRadioList();
    RadioSession::State State() const { return Session.state(); }
    // The reading on show has had no new value for too long.
    bool ReadingStale() const { return View.Stale(); }
    Freshness &ReadingFreshness() { return View.ReadingFreshness(); }
    // Whether closing has ended: the radio unsubscribed (or not connected) and nothing more
    // will be sent.
    bool Finished() const { return Session.state() == RadioSession::State::Closed; }

    // --- Meter catalogue ---
    bool HandleMeterStatus(const QByteArray &line) { return Session.HandleMeterStatus(line); }
    void RefreshMeterLists() { View.RefreshMeterLists(); }
    void ApplyMeterRange();

    // --- Reading and readout ---
    void UpdateReading() { View.UpdateReading(); }
    // Stores the response (a ResponseMode number); the menu, the gauge caption and the settings
    // dialog follow the stored setting.
    void SetResponseMode(int mode) { View.SetResponseMode(mode); }
    void SetReadoutFontSize(int size);

    // --- Meter windows ---
    // More at once would not fit any screen; a settings file asking for more opens this many.
    static constexpr int MaxMeterWindows = 32;
    QList<TMeterWindow *> MeterWindows;  // open, in the order they were opened
    // File > New Meter Window: opens one more, with no meter chosen yet; null at the limit.
    TMeterWindow *NewMeterWindow();

    // --- Menu commands that show the other windows ---
    void Setup1Click();
    void Chart1Click();
    void Snapshot1Click();
    void OpNotes1Click();
    // Settings > Alarms...
    void Alarms1Click();
    // Window > Alarms
    void AlarmList1Click();
    // "Alarm on this meter..." of a panel showing view: the rule editor on its meter.
    void AlarmOnMeter(const MeterView &view);
    // Takes rules as the alarm rules: the engine's and the settings file's (false when the
    // file could not be written).
    bool SetAlarmRules(const QList<AlarmRule> &rules);
    // Settings > Station Monitoring...
    void Monitoring1Click();
    // Takes config as the station monitoring settings: saved, and publishing started again
    // as they say. Returns why they could not be used (empty when they could).
    QString SetMonitorConfig(const MonitorConfig &config);
    // What station monitoring is doing, in words.
    QString MonitorState() const;
    // Publishes the radio's meters while "Station Monitoring" is on; null while it is off.
    std::unique_ptr<StationMonitor> Monitor;
    // The program's end: the radio unsubscribed and monitoring's goodbye sent, then Closed.
    ProgramClose Closer{Session, [this] { return Monitor.get(); }};

    // --- Widgets, named as on the form; all but the menus and status bar are the panel's ---
    MeterPanel *Panel = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *LevelLbl = nullptr;
    LevelMeter *LevelMeterGauge = nullptr;
    QComboBox *SourceCombo = nullptr;
    QComboBox *NameCombo = nullptr;
    QComboBox *NumberCombo = nullptr;
    QToolButton *DeltaBtn = nullptr;
    QToolButton *MinBtn = nullptr;
    QToolButton *MaxBtn = nullptr;
    QLabel *DescriptionPane = nullptr;
    QAction *Chart1 = nullptr;
    QAction *NewMeterWindow1 = nullptr;
    QMenu *WindowMenu = nullptr;
    QAction *Fast1 = nullptr;
    QAction *Average1 = nullptr;
    QAction *Peak1 = nullptr;
    QMenu *MainPop = nullptr;
    QAction *Alarms1 = nullptr;
    QAction *AlarmList1 = nullptr;
    AlarmBanner *Banner = nullptr;
    // Says to screen readers, once each, that the radio was lost and that it is back.
    SpokenAlert *ConnectionAlert = nullptr;

    // --- The other windows, created once, hidden, in this order ---
    TDiscover *Discover = nullptr;
    TSetupDlg *SetupDlg = nullptr;
    TSnapShot *SnapShot = nullptr;
    std::unique_ptr<TPlot> Plot;  // a window of its own, with its settings dialog PlotDlg
    TOpNotes *OpNotes = nullptr;
    AlarmAnnouncer *Announcer = nullptr;
    TAlarmList *AlarmList = nullptr;
    TAlarmsDlg *AlarmsDlg = nullptr;
    // The first show's steps (readout, windows kept from the last run, discovery) have run.
    bool FirstShown = false;
    // The alarm sections of the settings file that are not watched, with the reasons.
    QList<RefusedAlarmRule> RefusedAlarms;
    TMonitorDlg *MonitorDlg = nullptr;

    // Arrow keys pressed on the window itself go nowhere (FormKeyDown; the panel keeps them
    // from its lists).
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // Closing has ended (see Finished()): the program can end now.
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormCreate(const TMainOptions &options);
    void FormShow();
    void BuildLayout();
    void BuildMenus();
    void CreateWindows();
    // The one place where a changed setting takes effect in the windows, whoever changed it.
    void OnSettingChanged(SettingKey key);
    void ApplyStayOnTop();
    void ApplyChartEnabled();
    // The scheme of the "Colours" setting for the gauges and charts, and, for an explicit Light
    // or Dark, the palette of the whole program (System gives the desktop's back).
    void ApplyColours();
    // A new meter became current: the chart window, if shown, takes the keyboard.
    void ApplyMeterSelection();
    void ShowStatus();
    // The title carries the alarm that asks most.
    void ShowAlarmTitle();
    TMeterWindow *AddMeterWindow();
    void RestoreMeterWindows();
    void SaveMeterWindows();
    void FillWindowMenu();

    QString StartMonitor();

    std::unique_ptr<FormState> formState_;
    MonitorConfig monitorConfig_;
    bool closedSignalled_ = false;
    int fitWidth_ = 0;  // what the hint and the menus need at the desktop's font
    bool shownOnce_ = false;
    bool closing_ = false;
    // This window set the program's palette (and gives the desktop's back when it goes).
    bool paletteSet_ = false;
};
