// The meter panel: the digital readout, the analogue gauge, the Source/Name/Number lists,
// Delta/Min/Max and the response popup, presenting one MeterView. The main window and every meter
// window show one each over the view they hold: the panel sends the user's choices to the view
// and shows what the view says.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include "ui/common/ColorScheme.h"
#include "ui/common/FramePacer.h"
#include "ui/meter/ReadoutLabel.h"
#include "view/MeterView.h"

class LevelMeter;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolButton;

class MeterPanel : public QWidget {
    Q_OBJECT

public:
    explicit MeterPanel(MeterView &view, QWidget *parent = nullptr);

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

    MeterView &View;

    // The gauge's range from the meter on show (0 to 100 without one).
    void ApplyMeterRange();
    // The lists show the choice as it stands.
    void MirrorCombos();
    // Shows the response: its popup item checked and the gauge caption.
    void ShowResponse(ResponseMode mode);
    void SetReadoutFontSize(int size);
    void ApplyColours(const ColorScheme &scheme);
    const ColorScheme &Colours() const { return colours_; }
    // What a screen reader reads of the reading, renewed at most once a second so that it is
    // not flooded: the readout text, and the gauge's value and description.
    QString AnnouncedReading() const { return announced_; }

    // Room for the readout at its size, a usable gauge and the whole bottom row: the window
    // cannot be made so small that a control falls off its edge.
    QSize minimumSizeHint() const override;
    // minimumSizeHint's height for the design's readout and bottom row: a window adds to its
    // own design height what the panel needs beyond it.
    static int DesignMinimumHeight();

    // Opens the popup at the control that has the keyboard (Menu key, Shift+F10).
    void PopupAtFocus();
    // The popup's "Alarm on this meter..." (enabled while a meter is chosen).
    QAction *AlarmOnMeter1 = nullptr;
    // Marks the gauge and readout as the view's alarms stand: the limits on the scale, the
    // needle, caption and digits while the meter is in alarm.
    void ShowAlarm();

Q_SIGNALS:
    // The user asked for an alarm on the meter on show.
    void AlarmWanted();

public:
    // Keys the panel keeps from its lists (the arrow keys): the window's key handling.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void BuildLayout();
    void BuildPopup();
    void LayoutBottomRow();
    // How much the bottom row (captions, lists, buttons), placed for the design's small face,
    // grows for the window's font: 1 when its words fit as designed.
    double RowGrowth() const;
    void SyncReadingButtons();
    void ShowReading();
    // The readout's text as the view has it, both dimmed while it is stale or has no reading.
    void ShowFreshness();
    void ShowMeter();
    void Announce(const QString &reading);
    void FlushAnnouncement();
    void NameGauge();
    // Moves the popup's highlight by step among the items that do something, round the ends.
    void StepPopup(int step);

    ColorScheme colours_ = ColorScheme::Light();
    // Paints the readout's and the gauge's changes together, at most once a frame.
    FramePacer *pacer_ = nullptr;
    QAction *heading_ = nullptr;  // the popup's "Meter Response"
    QTimer announceTimer_;
    QString pending_;
    QString announced_;
};
