// Watches the radio's meters for the operator: one alarm per rule, fed with its meter's values
// as they arrive and looked at a few times a second for delays and silence, every event put in
// the journal. Core code on the radio session's values, so the desktop program and the headless
// one raise the same alarms.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "alarms/AlarmJournal.h"
#include "alarms/AlarmMachine.h"
#include "radio/MeterStreamReceiver.h"

class RadioSession;

class AlarmEngine : public QObject, public MeterWatcher {
    Q_OBJECT

public:
    // How often the alarms are looked at between values: on-delays end and meters fall silent
    // within this of their time.
    static constexpr int CheckMs = 250;

    // journal: where events are appended; empty keeps none.
    AlarmEngine(RadioSession &session, const QString &journalPath, QObject *parent = nullptr);
    ~AlarmEngine() override;

    // The clocks: a steady one in milliseconds, and the wall clock for the journal and the
    // times shown; tests set them.
    std::function<qint64()> ClockMs;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); };

    // Takes the rules; an alarm whose rule is unchanged keeps its state, one whose rule changed
    // keeps it too and is judged by the new rule from the next look, one whose rule went away
    // goes (its last state is journalled as cleared when it was raised).
    void SetRules(const QList<AlarmRule> &rules);
    const QList<AlarmRule> &Rules() const { return rules_; }
    int count() const { return int(alarms_.size()); }

    // What the list shows of alarm i.
    struct Status {
        AlarmState state = AlarmState::Normal;
        AlarmCondition condition = AlarmCondition::None;
        bool hasValue = false;
        double value = 0.0;
        std::optional<double> limit;
        std::optional<QDateTime> raisedAt, clearedAt, acknowledgedAt;
    };
    Status StatusOf(int i) const;
    // The alarm on the meter (source, name, number) that asks most (raised before cleared
    // before acknowledged, the first such rule); -1 when none is raised, cleared or
    // acknowledged there. meter empty: over every meter.
    int MostSevere(const AlarmRule *meter = nullptr) const;
    // Whether an alarm that sounds waits for its acknowledgement (raised, or cleared before it
    // was acknowledged).
    bool SoundWanted() const;

    void Acknowledge(int i);
    void AcknowledgeAll();
    // Looks at every alarm now (the timer's work; tests call it).
    void Check();

    void MeterUpdated(int meter) override;

signals:
    // Alarm i had an event.
    void Event(int alarm, AlarmEvent event);
    // An alarm's state, or the rules, changed.
    void Changed();
    // The alarms were looked at (a few times a second while there are rules): the values
    // shown with them may have moved.
    void Looked();

private:
    struct Alarm {
        AlarmMachine machine;
        int meter = 0;  // its number in the meter table, 0 while not found
        quint32 arrivals = 0;
        qint64 lastValueMs = 0;
        bool hasValue = false;
        double value = 0.0;
        // When its events happened, on the wall clock.
        std::optional<QDateTime> raisedAt, clearedAt, acknowledgedAt;
    };
    void Bind();
    void StepAlarm(int i);
    void Record(int i, AlarmEvent event);
    AlarmInput InputOf(int i) const;

    RadioSession &session_;
    AlarmJournal journal_;
    bool journalled_ = true;
    QList<AlarmRule> rules_;
    std::vector<std::unique_ptr<Alarm>> alarms_;
    QTimer check_;
    QElapsedTimer clock_;
};
