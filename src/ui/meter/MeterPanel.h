// The meter panel: the digital readout, the analogue gauge, the Source/Name/Number lists,
// Delta/Min/Max and the response popup, over one meter choice and one reading pipeline. The main
// window and every meter window show one each; they own its choice and pipeline and decide what
// a new meter or a chosen response means for them.
#pragma once

#include <QByteArray>
#include <QTimer>
#include <QWidget>

#include "meters/MeterSelection.h"
#include "reading/Freshness.h"
#include "reading/ReadingPipeline.h"
#include "ui/common/ColorScheme.h"
#include "ui/meter/ReadoutLabel.h"

class LevelMeter;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

class MeterPanel : public QWidget {
    Q_OBJECT

public:
    MeterPanel(const MeterTable &meters, MeterSelection &selection, ReadingPipeline &reading,
               QWidget *parent = nullptr);

    // --- Widgets, named as on the main window's form ---
    QWidget *Panel1 = nullptr;
    ReadoutLabel *LevelLbl = nullptr;
    LevelMeter *LevelMeterGauge = nullptr;
    QComboBox *SourceCombo = nullptr;
    QComboBox *NameCombo = nullptr;
    QComboBox *NumberCombo = nullptr;
    QToolButton *DeltaBtn = nullptr;
    QToolButton *MinBtn = nullptr;
    QToolButton *MaxBtn = nullptr;
    QMenu *MainPop = nullptr;
    QAction *Fast1 = nullptr;
    QAction *Average1 = nullptr;
    QAction *Peak1 = nullptr;

    MeterSelection &Selection;
    ReadingPipeline &Reading;
    int CurrentMeter() const { return Selection.CurrentMeter; }
    const TMeterRec *CurrentMeterRec() const;

    // The reading of the meter on show from its stored raw value: gauge and readout.
    void UpdateReading();
    // After a status line: the range, the lists rebuilt and the remembered meter shown (and made
    // current once it is described).
    void RefreshMeterLists(QByteArrayView source, QByteArrayView name, QByteArrayView number);
    // The gauge's range from the meter on show (0 to 100 without one).
    void ApplyMeterRange();
    // The lists show the choice as it stands.
    void MirrorCombos();
    // The reading part of a new meter: buttons up, averaging restarts, fresh from now.
    void ApplyMeterSelection();
    // Shows the response: its popup item checked and the gauge caption.
    void ShowResponse(ResponseMode mode);
    void SetReadoutFontSize(int size);
    void ApplyColours(const ColorScheme &scheme);
    const ColorScheme &Colours() const { return colours_; }
    // What a screen reader reads of the reading, renewed at most once a second so that it is
    // not flooded: the readout text, and the gauge's value and description.
    QString AnnouncedReading() const { return announced_; }
    // No meter and an empty catalogue, as when another radio's meters replace the old ones.
    void Reset();

    // Whether the reading on show has had no new value for too long.
    bool Stale() const { return freshness_.Stale(); }
    Freshness &ReadingFreshness() { return freshness_; }
    // The meter's description, as the status bar shows it.
    QString Description() const;

    // Room for the readout at its size, a usable gauge and the whole bottom row: the window
    // cannot be made so small that a control falls off its edge.
    QSize minimumSizeHint() const override;

    // Opens the popup at the control that has the keyboard (Menu key, Shift+F10).
    void PopupAtFocus();

    // Keys the panel keeps from its lists (the arrow keys): the window's key handling.
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // The user chose a response in the popup (mode is a ResponseMode number).
    void ResponseChosen(int mode);
    // The reading went stale or came back.
    void StaleChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildLayout();
    void BuildPopup();
    void LayoutBottomRow();
    void SourceComboChange(int index);
    void NameComboChange(int index);
    void NumberComboChange(int index);
    void MaxBtnClick(bool down);
    void MinBtnClick(bool down);
    void DeltaBtnClick(bool down);
    void SyncReadingButtons();
    void CheckFreshness();
    void ShowFreshness();
    void Announce(const QString &reading);
    void FlushAnnouncement();
    void NameGauge();

    const MeterTable &meters_;
    ColorScheme colours_ = ColorScheme::Light();
    QTimer announceTimer_;
    QString pending_;
    QString announced_;
    Freshness freshness_;
    QTimer freshnessCheck_;
};
