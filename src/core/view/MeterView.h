// What one window shows: the meter chosen (source, name, number) and remembered until the radio
// describes it, its reading from raw value to gauge value and readout text (responses, Min, Max,
// Delta, the peak hold's timer), whether that reading is fresh, the optional strip chart of it,
// the settings that belong to it, and what its status bar says. The main window and every meter
// window hold one each on the one radio session and only present it.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "base/Settings.h"
#include "meters/MeterSelection.h"
#include "radio/MeterStreamReceiver.h"
#include "radio/RadioSession.h"
#include "reading/Freshness.h"
#include "reading/ReadingPipeline.h"
#include "view/StatusLine.h"

class AlarmEngine;
class IniFile;
class StripChart;

class MeterView : public QObject, public MeterWatcher {
    Q_OBJECT

public:
    // The main window's view keeps its meter and response in the "Config" settings and reads
    // every meter datagram; a meter window's view keeps them in a section of its own and reads
    // only the datagrams that carry its meter.
    enum class Kind { Main, Window };

    // Where the meter on show stands.
    enum class Situation {
        NoMeter,       // none chosen
        Waiting,       // chosen, not described by the radio yet
        NotOffered,    // chosen, and the radio has described its meters without it
        NotDescribed,  // chosen, and the radio left the subscription unanswered: not known
        Live,
        Stale,  // no value for longer than its rate allows
    };

    // The readout's text while there is no reading of the meter to show.
    static const QString NoNumber;
    // The main window's readout before its first reading.
    static const QString FirstText;
    // How often the freshness of the reading is looked at.
    static constexpr int FreshnessCheckMs = 250;
    // How long the settings store's trouble stays in the status bar.
    static constexpr int SettingsNoticeMs = 15000;

    MeterView(RadioSession &session, Settings &settings, Kind kind, QObject *parent = nullptr);
    ~MeterView() override;
    // Takes the hold time and (the main view) the response from the settings as they stand
    // now, once they are loaded.
    void ApplySettings();

    MeterSelection Selection;
    ReadingPipeline Reading;
    // Whether the chart samples gaps now: no value for longer than the meter's rate allows, or
    // the radio lost.
    bool ChartGap() const;
    QTimer Peaktimer;

    Kind kind() const { return kind_; }
    RadioSession &Session() const { return session_; }
    int CurrentMeter() const { return Selection.CurrentMeter; }
    // The record of the meter on show; null when none is, or when the entry the view points at
    // no longer describes the meter chosen (the radio removed or renumbered it).
    const TMeterRec *CurrentMeterRec() const;
    // The meter chosen: the last one made current, or the one remembered from the settings.
    QByteArray LastSource() const;
    QByteArray LastName() const;
    QByteArray LastNumber() const;
    // "TX FWDPWR 1": the meter chosen, as the user picked it; empty when none is.
    QString MeterText() const;
    // The meter's description, as the radio gave it; empty without a meter on show.
    QString Description() const;

    Situation situation() const;
    bool Stale() const { return freshness_.Stale(); }
    Freshness &ReadingFreshness() { return freshness_; }
    // The reading as last worked out: the gauge's value and the readout's text (NoNumber while
    // there is no reading of the meter chosen to show).
    double GaugeValue() const { return gauge_; }
    QString ReadoutText() const;
    // Whether the readout and gauge are shown dimmed: the reading is stale, or there is none.
    bool Dimmed() const { return freshness_.Stale() || ReadoutText() == NoNumber; }
    // What the status bar says.
    StatusLine Status() const;

    // --- What the user does ---
    // Picks an item of the Source, Name or Number list (-1 for none), and the cascade follows.
    void ChooseSource(int index);
    void ChooseName(int index);
    void ChooseNumber(int index);
    void MaxBtnClick(bool down);
    void MinBtnClick(bool down);
    void DeltaBtnClick(bool down);
    // The response (a ResponseMode number): the main view stores it as the "Response" setting
    // and follows the setting; a meter window's view keeps it.
    void SetResponseMode(int mode);
    ResponseMode Response() const { return Reading.Response; }

    // --- What the radio does ---
    // After a status line: the range, the lists and the meter chosen, made current once it is
    // described.
    void RefreshMeterLists();
    // The reading of the meter on show from its stored raw value.
    void UpdateReading();
    void MeterUpdated(int meter) override;
    void PeaktimerTimer();

    // A meter window's meter, response and whether its chart was open, in a section of its own.
    void Save(IniFile &ini, const QByteArray &section, bool chartOpen) const;
    void Restore(IniFile &ini, const QByteArray &section);

    // The strip chart of the meter on show: the main view's exists from the start, a meter
    // window's is made on first use.
    StripChart &Chart();
    StripChart *ExistingChart() const { return chart_.get(); }
    // A meter window's chart window is shown: a new meter sets its chart up at once.
    void SetChartShown(bool shown) { chartShown_ = shown; }

    // --- Alarms ---
    // The alarms this view shows come from engine (null: none are shown). The main view's
    // status bar carries the alarm that asks most over every meter, a meter window's the one
    // of its own meter.
    void SetAlarms(AlarmEngine *engine);
    AlarmEngine *Alarms() const { return alarms_; }
    // The alarm of the meter chosen that asks most (see AlarmEngine::MostSevere), -1 for none.
    int MeterAlarm() const;
    // Whether the meter chosen is in alarm: its condition holds, acknowledged or not.
    bool InAlarm() const;
    // The limits of the rules that are on for the meter chosen, which its gauge marks.
    struct AlarmLimit {
        double value = 0.0;
        bool above = true;  // the alarm zone lies above the value (else below it)
        bool operator==(const AlarmLimit &o) const { return value == o.value && above == o.above; }
    };
    QList<AlarmLimit> AlarmLimits() const;

Q_SIGNALS:
    // The pick lists or their choices changed.
    void ListsChanged();
    // Another meter became current (or none): range, description, name, buttons.
    void MeterChanged();
    // The range or description of the meter on show may have changed.
    void RangeChanged();
    // A new reading: GaugeValue and ReadoutText.
    void ReadingChanged();
    // Delta, Min or Max went up or down.
    void ButtonsChanged();
    void ResponseChanged();
    // Status() or situation() may have changed.
    void StatusChanged();
    // A meter window whose chart was open at the last exit has its meter again: open the chart.
    void ChartWanted();
    // MeterAlarm(), InAlarm() or AlarmLimits() changed.
    void AlarmChanged();

private:
    void MarkChartGap();
    void ApplyMeterSelection();
    void OnSettingChanged(SettingKey key);
    void OnCatalogueReset(bool anotherRadio);
    void ApplyHoldTime();
    void CheckFreshness();
    void Watch();
    void ResetReadout();
    // The alarm the status bar carries (-1 for none) and its sentence.
    int StatusAlarm() const;
    void OnAlarms();

    RadioSession &session_;
    Settings &settings_;
    const Kind kind_;
    // A meter window's meter chosen; the main view's lives in the settings.
    QByteArray source_, name_, number_;
    Freshness freshness_;
    QTimer freshnessCheck_;
    QTimer settingsNotice_;
    StatusLine::Kind noticeKind_ = StatusLine::Kind::SettingsNotSaved;  // what settingsProblem_ is
    QString settingsProblem_;
    double gauge_ = 0.0;
    QString readout_;
    bool hasReading_ = false;
    int watching_ = 0;        // the meter number the stream tells this view of, 0 for none
    qint32 sampleCount_ = 0;  // a meter window's datagrams carrying its meter since the rate tick
    std::unique_ptr<StripChart> chart_;
    bool chartShown_ = false;
    bool chartOpenAtStart_ = false;
    AlarmEngine *alarms_ = nullptr;
    // The lists keep what they show while the same radio describes its meters again.
    bool listsHeld_ = false;
    // What was last shown of the alarms, so that only a change is announced.
    struct AlarmShown {
        int meterAlarm = -1;
        bool inAlarm = false;
        QList<AlarmLimit> limits;
        QString sentence;
        bool operator==(const AlarmShown &o) const {
            return meterAlarm == o.meterAlarm && inAlarm == o.inAlarm && limits == o.limits &&
                   sentence == o.sentence;
        }
    } alarmShown_;
};
