// Watches the radio's meters for the operator: one alarm per rule, fed with its meter's values
// as they arrive and looked at a few times a second for delays and silence, every event put in
// the journal. A rule's alarm is known by the rule's number (its Id), so adding, editing or
// removing one rule never touches another's alarm. Alarms that ask for the operator are kept
// beside the journal and shown again at the next start. Core code on the radio session's values,
// so the desktop program and the headless one raise the same alarms.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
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
    // How long the operator may shelve an alarm for, from the alarm list.
    static constexpr qint64 ShelveShortMs = 15 * 60 * 1000;
    static constexpr qint64 ShelveLongMs = 60 * 60 * 1000;

    // journal: where events are appended, and beside it the alarms kept for the next start
    // (StatePath); empty keeps neither.
    AlarmEngine(RadioSession &session, const QString &journalPath, QObject *parent = nullptr);
    ~AlarmEngine() override;

    // The journal's file.
    QString Path() const { return journal_.Path(); }
    // Where the alarms that ask for the operator are kept across a restart.
    static QString StatePath(const QString &journalPath);

    // The clocks: a steady one in milliseconds, and the wall clock for the journal and the
    // times shown; tests set them.
    std::function<qint64()> ClockMs;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); };

    // Takes the rules (each with its Id). The alarm of a rule whose Id and meter are unchanged
    // keeps its state and is judged by the new limits from the next look; one whose rule went,
    // or now watches another meter, goes (its last state is journalled as cleared when it asked
    // for the operator). At the first call, alarms kept from the last run come back.
    void SetRules(const QList<AlarmRule> &rules);
    const QList<AlarmRule> &Rules() const { return rules_; }
    int count() const { return int(alarms_.size()); }
    // The position of the rule numbered id, -1 when there is none.
    int IndexOf(int id) const;

    // What the list shows of alarm i.
    struct Status {
        AlarmState state = AlarmState::Normal;
        AlarmCondition condition = AlarmCondition::None;
        bool hasValue = false;
        double value = 0.0;
        std::optional<double> limit;
        std::optional<QDateTime> raisedAt, clearedAt, acknowledgedAt;
        // The value is not current: the radio is lost, or the meter sent nothing for longer
        // than its rate allows (since lastValueAt, when a value ever came).
        bool radioLost = false;
        bool noData = false;
        std::optional<QDateTime> lastValueAt;
        // It asked for the operator when the program last ended and has not been answered.
        bool restored = false;
        // Shelved by the operator: until shelvedUntil, or until the program ends when unset.
        bool shelved = false;
        std::optional<QDateTime> shelvedUntil;
        // Why the rule cannot work on its meter (a deadband past the meter's range); empty when
        // it can.
        QString refused;
    };
    Status StatusOf(int i) const;
    // The alarms that ask for the operator, the one that asks most first: unacknowledged
    // before acknowledged, raised before cleared, then the oldest. Shelved and normal alarms
    // are not among them. meter: only those on the meter (source, name, number).
    QList<int> Asking(const AlarmRule *meter = nullptr) const;
    // The first of Asking, -1 when none asks.
    int MostSevere(const AlarmRule *meter = nullptr) const;
    // Whether an alarm that sounds waits for its acknowledgement (raised, or cleared before it
    // was acknowledged).
    bool SoundWanted() const;

    void Acknowledge(int i);
    void AcknowledgeAll();
    // Takes alarm i out of service for forMs (until the program ends when unset): it neither
    // raises nor asks meanwhile, and comes back by itself, judged afresh.
    void Shelve(int i, std::optional<qint64> forMs);
    void Unshelve(int i);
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
    // The journal could not be written (said once until it can be again).
    void JournalFailed(const QString &why);

private:
    struct Alarm {
        AlarmMachine machine;
        int meter = 0;  // its number in the meter table, 0 while not found
        quint32 arrivals = 0;
        qint64 lastValueMs = 0;
        bool hasValue = false;
        double value = 0.0;
        bool dataLostTold = false;  // the loss of data is in the journal
        bool restored = false;
        bool shelved = false;
        std::optional<qint64> shelvedUntilMs;
        QString refused;
        // When its events happened, on the wall clock.
        std::optional<QDateTime> raisedAt, clearedAt, acknowledgedAt, lastValueAt, shelvedUntil;
    };
    void Bind();
    // Alarm i watches meter (0: none found).
    void BindAlarm(size_t i, int meter);
    // The session's batch of changed meters taken alone where that is enough.
    void TakeBatch();
    void StepAlarm(int i);
    void Record(int i, AlarmEvent event);
    void Journal(int i, AlarmEvent event);
    AlarmInput InputOf(int i) const;
    bool DataLost(int i) const;
    void RestoreKept();
    void SaveKept();

    RadioSession &session_;
    AlarmJournal journal_;
    bool journalled_ = true;
    bool journalFailing_ = false;
    QString statePath_;
    bool restoredOnce_ = false;
    QByteArray kept_;     // the file's bytes as last written or read
    QJsonArray foreign_;  // kept alarms of rules this engine does not have, written back as read
    QList<AlarmRule> rules_;
    std::vector<std::unique_ptr<Alarm>> alarms_;
    QHash<int, QList<int>> byMeter_;  // meter number -> alarms on it
    QTimer check_;
    QElapsedTimer clock_;
};
