#include "alarms/AlarmEngine.h"

#include <QLoggingCategory>

#include "radio/RadioSession.h"
#include "reading/Freshness.h"

Q_LOGGING_CATEGORY(lcAlarms, "dorv.alarms")

AlarmEngine::AlarmEngine(RadioSession &session, const QString &journalPath, QObject *parent)
    : QObject(parent),
      session_(session),
      journal_(journalPath),
      journalled_(!journalPath.isEmpty()) {
    clock_.start();
    ClockMs = [this] { return clock_.elapsed(); };
    check_.setInterval(CheckMs);
    connect(&check_, &QTimer::timeout, this, &AlarmEngine::Check);
    // The table is rebuilt at every subscription, and meters come and go: found again by name.
    connect(&session_, &RadioSession::CatalogueChanged, this, &AlarmEngine::Bind);
    connect(&session_, &RadioSession::CatalogueReset, this, &AlarmEngine::Bind);
}

AlarmEngine::~AlarmEngine() {
    session_.Stream.Unwatch(this);
}

void AlarmEngine::SetRules(const QList<AlarmRule> &rules) {
    std::vector<std::unique_ptr<Alarm>> next;
    for (int i = 0; i < rules.size(); ++i) {
        std::unique_ptr<Alarm> a;
        // The alarm at the same place keeps its state when it watches the same meter.
        if (i < int(alarms_.size()) && alarms_[i] && rules_[i].SameMeter(rules[i]))
            a = std::move(alarms_[i]);
        else
            a = std::make_unique<Alarm>();
        a->machine.SetRule(rules[i]);
        next.push_back(std::move(a));
    }
    // An alarm that goes while it asks for the operator leaves a line saying so.
    for (size_t i = 0; i < alarms_.size(); ++i) {
        if (!alarms_[i] || alarms_[i]->machine.State() == AlarmState::Normal) continue;
        if (journalled_)
            journal_.Append(Now(), int(i) + 1, rules_[int(i)], AlarmEvent::Cleared,
                            alarms_[i]->hasValue ? std::optional(alarms_[i]->value) : std::nullopt,
                            alarms_[i]->machine.Limit());
    }
    alarms_ = std::move(next);
    rules_ = rules;
    Bind();
    if (alarms_.empty())
        check_.stop();
    else if (!check_.isActive())
        check_.start();
    Check();
    emit Changed();
}

void AlarmEngine::Bind() {
    session_.Stream.Unwatch(this);
    const MeterTable &table = session_.Meters;
    for (size_t i = 0; i < alarms_.size(); ++i) {
        Alarm &a = *alarms_[i];
        const AlarmRule &r = rules_[int(i)];
        int found = 0;
        for (int m = 1; m < table.count() && !found; ++m)
            if (table[m].Source == r.Source && table[m].Name == r.Name &&
                table[m].Number == r.Number)
                found = m;
        if (found != a.meter) {
            // Another entry: its values count from now on.
            a.meter = found;
            a.arrivals = found ? table[found].Arrivals : 0;
            a.lastValueMs = ClockMs();
        }
        if (found) session_.Stream.Watch(found, this);
    }
}

void AlarmEngine::MeterUpdated(int meter) {
    const MeterTable &table = session_.Meters;
    if (!table.contains(meter)) return;
    const TMeterRec &rec = table[meter];
    const double scale = rec.Scale != 0.0 ? rec.Scale : 1.0;
    const double value = rec.RawValue / scale;
    for (size_t i = 0; i < alarms_.size(); ++i) {
        Alarm &a = *alarms_[i];
        if (a.meter != meter) continue;
        a.value = value;
        a.hasValue = true;
        a.arrivals = rec.Arrivals;
        a.lastValueMs = ClockMs();
        StepAlarm(int(i));
    }
}

AlarmInput AlarmEngine::InputOf(int i) const {
    const Alarm &a = *alarms_[size_t(i)];
    AlarmInput in;
    in.hasValue = a.hasValue;
    in.value = a.value;
    const MeterTable &table = session_.Meters;
    const qint32 fps = a.meter && table.contains(a.meter) ? table[a.meter].Fps : 0;
    // Silent: no value for longer than the meter's rate allows, or no such meter at all (a
    // radio lost, or one that no longer offers it) for as long.
    in.silent = ClockMs() - a.lastValueMs > Freshness::StaleAfterMs(fps);
    return in;
}

void AlarmEngine::StepAlarm(int i) {
    Alarm &a = *alarms_[size_t(i)];
    const std::optional<AlarmEvent> e = a.machine.Step(InputOf(i), ClockMs());
    if (e) Record(i, *e);
}

void AlarmEngine::Check() {
    for (int i = 0; i < int(alarms_.size()); ++i)
        StepAlarm(i);
    if (!alarms_.empty()) emit Looked();
}

void AlarmEngine::Record(int i, AlarmEvent event) {
    Alarm &a = *alarms_[size_t(i)];
    const AlarmRule &r = rules_[i];
    const QDateTime now = Now();
    switch (event) {
        case AlarmEvent::Raised:
            a.raisedAt = now;
            a.clearedAt.reset();
            a.acknowledgedAt.reset();
            break;
        case AlarmEvent::Cleared:
            a.clearedAt = now;
            break;
        case AlarmEvent::Acknowledged:
            a.acknowledgedAt = now;
            break;
    }
    qCInfo(lcAlarms) << "alarm" << i + 1 << r.MeterText() << AlarmJournal::EventName(event);
    if (journalled_)
        journal_.Append(now, i + 1, r, event, a.hasValue ? std::optional(a.value) : std::nullopt,
                        a.machine.Limit());
    emit Event(i, event);
    emit Changed();
}

void AlarmEngine::Acknowledge(int i) {
    if (i < 0 || i >= int(alarms_.size())) return;
    if (const std::optional<AlarmEvent> e = alarms_[size_t(i)]->machine.Acknowledge(ClockMs()))
        Record(i, *e);
}

void AlarmEngine::AcknowledgeAll() {
    for (int i = 0; i < int(alarms_.size()); ++i)
        Acknowledge(i);
}

AlarmEngine::Status AlarmEngine::StatusOf(int i) const {
    Status s;
    if (i < 0 || i >= int(alarms_.size())) return s;
    const Alarm &a = *alarms_[size_t(i)];
    const AlarmMachine &m = a.machine;
    s.state = m.State();
    s.condition = m.Condition();
    s.hasValue = a.hasValue;
    s.value = a.value;
    s.limit = m.Limit();
    s.raisedAt = a.raisedAt;
    s.clearedAt = a.clearedAt;
    s.acknowledgedAt = a.acknowledgedAt;
    return s;
}

int AlarmEngine::MostSevere(const AlarmRule *meter) const {
    int best = -1;
    int bestRank = 0;
    for (int i = 0; i < int(alarms_.size()); ++i) {
        if (meter && !rules_[i].SameMeter(*meter)) continue;
        const AlarmState st = alarms_[size_t(i)]->machine.State();
        const int rank = st == AlarmState::Raised         ? 3
                         : st == AlarmState::Cleared      ? 2
                         : st == AlarmState::Acknowledged ? 1
                                                          : 0;
        if (rank > bestRank) {
            bestRank = rank;
            best = i;
        }
    }
    return best;
}

bool AlarmEngine::SoundWanted() const {
    for (int i = 0; i < int(alarms_.size()); ++i)
        if (rules_[i].Sound && alarms_[size_t(i)]->machine.Unacknowledged()) return true;
    return false;
}
