// A meter window: one more meter panel on the same radio connection and meter table, with a meter,
// a response and extremes of its own, and a strip chart of its meter. Closing it closes only it.
#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "base/Settings.h"
#include "meters/MeterSelection.h"
#include "radio/MeterStreamReceiver.h"
#include "reading/ReadingPipeline.h"
#include "ui/common/ColorScheme.h"

class IniFile;
class MeterPanel;
class QLabel;
class StripChart;
class TPlot;

class TMeterWindow : public QMainWindow, public MeterWatcher {
    Q_OBJECT

public:
    TMeterWindow(MeterTable &meters, Settings &settings, MeterStreamReceiver &stream,
                 QWidget *mainWindow);
    ~TMeterWindow() override;

    MeterSelection Selection;
    ReadingPipeline Reading;
    MeterPanel *Panel = nullptr;
    QLabel *DescriptionPane = nullptr;
    QTimer Peaktimer;
    // The meter this window shows, or waits for until the radio describes it.
    QByteArray LastSource, LastName, LastNumber;

    int CurrentMeter() const { return Selection.CurrentMeter; }
    void SetResponseMode(int mode);
    // After a meter status line: the range, the lists and the remembered meter.
    void RefreshMeterLists();
    // Another radio's meters replace the old ones: nothing on show until it describes them.
    void Reset();
    // A setting changed (hold time, decimals, average count, readout size).
    void ApplySetting(SettingKey key);
    void ApplyColours(const ColorScheme &scheme);

    // Its meter, response and placement, in a section of its own.
    void Save(IniFile &ini, const QByteArray &section);
    void Restore(IniFile &ini, const QByteArray &section);
    // Names the meter on show, or the one it waits for.
    QString Title() const;

    void MeterUpdated(int meter) override;

    // The strip chart of this window's meter (made on first use).
    StripChart *Chart() const { return chart_.get(); }
    TPlot *Plot() const { return plot_.get(); }
    void ShowChart();

Q_SIGNALS:
    // The window was closed; its owner lets it go.
    void Closed();
    void TitleChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void ApplyMeterSelection();
    void ApplyMeterRange();
    void ApplyHoldTime();
    void SetUpChart();
    void ShowStatus();

    MeterTable &meters_;
    Settings &settings_;
    MeterStreamReceiver &stream_;
    QWidget *mainWindow_;
    int watching_ = 0;        // the meter number told to this window, 0 for none
    qint32 sampleCount_ = 0;  // datagrams carrying its meter since its chart's last rate tick
    std::unique_ptr<StripChart> chart_;
    std::unique_ptr<TPlot> plot_;
    bool chartOpenAtStart_ = false;
    QRect chartPlacement_;
    ColorScheme colours_ = ColorScheme::Light();
};
