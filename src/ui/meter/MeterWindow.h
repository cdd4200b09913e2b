// A meter window (TMeterWindow): one more meter panel on the same radio session, presenting a
// MeterView of its own (meter, response, extremes, chart), with a strip chart window of its
// meter. Closing it closes only it.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <memory>

#include "base/Settings.h"
#include "radio/RadioSession.h"
#include "ui/common/ColorScheme.h"
#include "view/MeterView.h"

class AlarmBanner;
class IniFile;
class MeterPanel;
class QLabel;
class StripChart;
class TPlot;

class TMeterWindow : public QMainWindow {
    Q_OBJECT

public:
    TMeterWindow(RadioSession &session, Settings &settings, QWidget *mainWindow);
    ~TMeterWindow() override;

    MeterView View;
    MeterPanel *Panel = nullptr;
    QLabel *DescriptionPane = nullptr;
    AlarmBanner *Banner = nullptr;  // the alarm of its meter, in place of the description

    int CurrentMeter() const { return View.CurrentMeter(); }
    // After a meter status line: the range, the lists and the remembered meter.
    void RefreshMeterLists() { View.RefreshMeterLists(); }
    // A setting that the window shows itself changed (the readout's size).
    void ApplySetting(SettingKey key);
    void ApplyColours(const ColorScheme &scheme);

    // Its meter, response and placement, in a section of its own.
    void Save(IniFile &ini, const QByteArray &section);
    void Restore(IniFile &ini, const QByteArray &section);
    // Names the meter on show, or the one it waits for.
    // "TX FWDPWR 1 - Dorv Meter"; before a meter is chosen, "Meter Window 2 - Dorv Meter" by
    // its place among the windows open, so the Window menu, task bars and screen readers tell
    // them apart.
    QString Title() const;
    void SetOrdinal(int n);
    int Ordinal() const { return ordinal_; }

    // The strip chart of this window's meter (made on first use).
    StripChart *Chart() const { return View.ExistingChart(); }
    TPlot *Plot() const { return plot_.get(); }
    void ShowChart();

Q_SIGNALS:
    // The window was closed; its owner lets it go.
    void Closed();
    void TitleChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Tells the view whether its chart window is shown.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ApplyMeterSelection();
    void ShowStatus();

    Settings &settings_;
    QWidget *mainWindow_;
    std::unique_ptr<TPlot> plot_;
    QRect chartPlacement_;
    ColorScheme colours_ = ColorScheme::Light();
    int ordinal_ = 1;
};
