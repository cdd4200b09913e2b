// The main window: owns all program state, lays out the readout, gauge and meter choice, and
// ties the radio link, the reading pipeline, the chart and the reports together.
#pragma once

#include <QByteArrayList>
#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <memory>

#include "base/Settings.h"
#include "chart/StripChart.h"
#include "meters/MeterSelection.h"
#include "meters/MeterTable.h"
#include "meters/OverrideTable.h"
#include "meters/RadioTable.h"
#include "radio/DiscoveryController.h"
#include "radio/MeterStreamReceiver.h"
#include "radio/RadioLink.h"
#include "reading/Freshness.h"
#include "reading/ReadingPipeline.h"
#include "ui/app/MainOptions.h"
#include "ui/common/FormState.h"

class LevelMeter;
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

    // --- State, grouped by subsystem ---
    Settings Config;
    MeterTable Meters;
    OverrideTable Overrides;
    RadioTable Radios;
    QByteArrayList TokenList;
    MeterStreamReceiver Stream{Meters};
    RadioLink Link{Stream};
    DiscoveryController Discovery{Radios, TokenList};
    MeterSelection Selection{Meters};
    ReadingPipeline Reading{Config};
    StripChart Chart{Meters, Config, [this] { return Selection.CurrentMeter; }, Reading.ChartSample,
                     Stream.SampleCount};
    QTimer Peaktimer;

    int CurrentMeter() const { return Selection.CurrentMeter; }
    const TMeterRec *CurrentMeterRec() const;

    // --- Radio link ---
    // Where the connection to the radio stands, as the status bar tells it.
    enum class LinkState { Idle, Searching, Connecting, Connected, Lost };

    void StartDiscovery();
    // radio: the record of the radio, when discovery knows it (for the status bar and for
    // telling whether it is the radio connected before).
    void ConnectRadio(const QByteArray &host, const QByteArray &portText,
                      const TRadioRec &radio = {});
    // Shows the radio list, modal to this window (first show without AutoRun, and File >
    // Connect to Radio).
    void ShowRadioList();
    LinkState State() const { return linkState_; }
    // The reading on show has had no new value for too long.
    bool ReadingStale() const;
    Freshness &ReadingFreshness();
    // Whether closing has ended: the radio unsubscribed (or not connected) and nothing more
    // will be sent.
    bool Finished() const { return closeState_ == CloseState::Finished; }

    // --- Meter catalogue ---
    bool HandleMeterStatus(const QByteArray &line);
    void RefreshMeterLists();
    void ApplyMeterSelection();
    void ApplyMeterRange();

    // --- Reading and readout ---
    void UpdateReading();
    // Stores the response (a ResponseMode number); the menu, the gauge caption and the settings
    // dialog follow the stored setting.
    void SetResponseMode(int mode);
    void SetReadoutFontSize(int size);
    void ApplyHoldTime();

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

    // --- The other windows, created once, hidden, in this order ---
    TDiscover *Discover = nullptr;
    TSetupDlg *SetupDlg = nullptr;
    TSnapShot *SnapShot = nullptr;
    std::unique_ptr<TPlot> Plot;  // a window of its own, with its settings dialog PlotDlg
    TOpNotes *OpNotes = nullptr;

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
    void PeaktimerTimer();
    void CreateWindows();
    // The one place where a changed setting takes effect in the windows, whoever changed it.
    void OnSettingChanged(SettingKey key);
    void ApplyResponseMode();
    void ApplyStayOnTop();
    void ApplyChartEnabled();
    void ApplyColours();
    void OnConnected();
    void OnConnectionLost(const QString &reason);
    void OnConnectFailed(const QString &reason);
    void OnSettingsWriteFailed(const QString &reason);
    void SetLinkState(LinkState state);
    // The status bar's text when no meter description is to be shown; empty when one is.
    QString LinkStateText() const;
    void ShowStatus();
    // Another radio was connected: its catalogue replaces the old one.
    void RebuildCatalogue();
    TMeterWindow *AddMeterWindow();
    void RestoreMeterWindows();
    void SaveMeterWindows();
    void FillWindowMenu();

    enum class CloseState { Open, Closing, Finished };

    std::unique_ptr<FormState> formState_;
    bool shownOnce_ = false;
    CloseState closeState_ = CloseState::Open;
    LinkState linkState_ = LinkState::Idle;
    TRadioRec connectingRadio_;
    QByteArray connectingHost_;
    QByteArray connectedSerial_;
    QString notice_;         // a problem the status bar tells until the link state changes
    QString passingNotice_;  // a problem the status bar tells for a while
};
