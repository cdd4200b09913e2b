#include "alarms/AlarmEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/AtomicFile.h"
#include "radio/RadioSession.h"
#include "reading/Freshness.h"

Q_LOGGING_CATEGORY(lcAlarms, "dorv.alarms")

namespace {
// The kept alarms are read back by the words they were written with.
std::optional<AlarmCondition> ConditionOf(const QString &word) {
    for (AlarmCondition c : {AlarmCondition::Above, AlarmCondition::Below, AlarmCondition::Silent})
        if (word == QLatin1String(AlarmConditionWord(c))) return c;
    return std::nullopt;
}
// The most kept alarms read back: the file holds at most one per rule.
constexpr qint64 MaxKeptBytes = 4 * 1024 * 1024;
}  // namespace

AlarmEngine::AlarmEngine(RadioSession &session, const QString &journalPath, QObject *parent)
    : QObject(parent),
      session_(session),
      journal_(journalPath),
      journalled_(!journalPath.isEmpty()),
      statePath_(journalPath.isEmpty() ? QString() : StatePath(journalPath)) {
    clock_.start();
    ClockMs = [this] { return clock_.elapsed(); };
    check_.setInterval(CheckMs);
    connect(&check_, &QTimer::timeout, this, &AlarmEngine::Check);
    // The table is rebuilt at every subscription, and meters come and go: found again by name.
    connect(&session_, &RadioSession::CatalogueChanged, this, &AlarmEngine::TakeBatch);
    connect(&session_, &RadioSession::CatalogueReset, this, &AlarmEngine::Bind);
}

AlarmEngine::~AlarmEngine() {
    session_.Stream.Unwatch(this);
}

QString AlarmEngine::StatePath(const QString &journalPath) {
    return QFileInfo(journalPath).dir().filePath(QStringLiteral("alarms-asking.json"));
}

int AlarmEngine::IndexOf(int id) const {
    for (int i = 0; i < rules_.size(); ++i)
        if (rules_[i].Id == id) return i;
    return -1;
}

void AlarmEngine::SetRules(const QList<AlarmRule> &given) {
    // Rules without a number (not from the settings file) take the next free ones.
    QList<AlarmRule> rules = given;
    int last = 0;
    QSet<int> ids;
    for (const AlarmRule &r : rules)
        last = std::max(last, r.Id);
    for (AlarmRule &r : rules) {
        if (r.Id <= 0 || ids.contains(r.Id)) r.Id = ++last;
        ids.insert(r.Id);
    }
    QHash<int, int> before;
    for (int i = 0; i < rules_.size(); ++i)
        before.insert(rules_[i].Id, i);
    std::vector<std::unique_ptr<Alarm>> next;
    for (const AlarmRule &r : std::as_const(rules)) {
        std::unique_ptr<Alarm> a;
        // The alarm of the same rule keeps its state while it watches the same meter.
        const int was = before.value(r.Id, -1);
        if (was >= 0 && alarms_[size_t(was)] && rules_[was].SameMeter(r))
            a = std::move(alarms_[size_t(was)]);
        else
            a = std::make_unique<Alarm>();
        a->machine.SetRule(r);
        next.push_back(std::move(a));
    }
    // An alarm that goes while it asks for the operator leaves a line saying so.
    for (size_t i = 0; i < alarms_.size(); ++i) {
        if (!alarms_[i] || alarms_[i]->machine.State() == AlarmState::Normal) continue;
        if (journalled_ &&
            !journal_.Append(Now(), rules_[int(i)].Id, rules_[int(i)], AlarmEvent::Cleared,
                             alarms_[i]->hasValue ? std::optional(alarms_[i]->value) : std::nullopt,
                             alarms_[i]->machine.Limit()))
            qCWarning(lcAlarms) << "the journal missed a removed rule's alarm";
    }
    alarms_ = std::move(next);
    rules_ = rules;
    Bind();
    if (!restoredOnce_) {
        restoredOnce_ = true;
        RestoreKept();
    }
    if (alarms_.empty())
        check_.stop();
    else if (!check_.isActive())
        check_.start();
    Check();
    SaveKept();
    emit Changed();
}

namespace {
bool Watches(const AlarmRule &r, const TMeterRec &rec) {
    return rec.Name == r.Name && rec.Source == r.Source && rec.Number == r.Number;
}
}  // namespace

void AlarmEngine::Bind() {
    session_.Stream.Unwatch(this);
    byMeter_.clear();
    const MeterTable &table = session_.Meters;
    // One pass over the table, however many rules, looking meters up by name without a copy.
    std::unordered_multimap<std::string_view, int> byName;  // rule name -> alarm
    for (int i = 0; i < rules_.size(); ++i)
        byName.emplace(std::string_view(rules_[i].Name.constData(), size_t(rules_[i].Name.size())),
                       i);
    std::vector<int> found(alarms_.size(), 0);
    for (int m = 1; m < table.count() && !byName.empty(); ++m) {
        const TMeterRec &rec = table[m];
        const auto [first, last] =
            byName.equal_range(std::string_view(rec.Name.data(), size_t(rec.Name.size())));
        for (auto it = first; it != last; ++it)
            if (!found[size_t(it->second)] && Watches(rules_[it->second], rec))
                found[size_t(it->second)] = m;  // the first such meter
    }
    for (size_t i = 0; i < alarms_.size(); ++i)
        BindAlarm(i, found[i]);
}

void AlarmEngine::BindAlarm(size_t i, int meter) {
    Alarm &a = *alarms_[i];
    const AlarmRule &r = rules_[int(i)];
    if (meter != a.meter) {
        // Another entry: its values count from now on.
        a.meter = meter;
        a.arrivals = meter ? session_.Meters[meter].Arrivals : 0;
        a.lastValueMs = ClockMs();
    }
    const QString was = std::exchange(a.refused, QString());
    if (!meter) return;
    const TMeterRec &rec = session_.Meters[meter];
    a.refused = ValidateAlarmRule(r, MeterRange{double(rec.Low), double(rec.High)});
    if (!a.refused.isEmpty() && a.refused != was)
        qCWarning(lcAlarms) << "alarm rule" << r.Id << "not watched:" << a.refused;
    byMeter_[meter].append(int(i));
    session_.Stream.Watch(meter, this);
}

void AlarmEngine::TakeBatch() {
    if (alarms_.empty()) return;
    const std::vector<int> &batch = session_.CatalogueBatch();
    // Only alarms still looking for their meter are served from the batch alone; a bound
    // alarm whose meter changed, or another meter of its name, needs the whole table.
    const MeterTable &table = session_.Meters;
    std::vector<std::pair<size_t, int>> found;  // alarm -> the batch's meter it watches
    for (const int m : batch) {
        if (byMeter_.contains(m)) return Bind();
        if (!table.contains(m) || table[m].Name.isEmpty()) continue;
        for (size_t i = 0; i < alarms_.size(); ++i) {
            if (!Watches(rules_[int(i)], table[m])) continue;
            if (alarms_[i]->meter != 0) return Bind();
            found.emplace_back(i, m);
        }
    }
    if (batch.empty()) return Bind();
    // The first such meter, as Bind takes it.
    std::sort(found.begin(), found.end());
    for (size_t k = 0; k < found.size(); ++k)
        if (k == 0 || found[k].first != found[k - 1].first)
            BindAlarm(found[k].first, found[k].second);
}

void AlarmEngine::MeterUpdated(int meter) {
    const auto on = byMeter_.constFind(meter);
    if (on == byMeter_.constEnd()) return;
    const MeterTable &table = session_.Meters;
    if (!table.contains(meter)) return;
    const TMeterRec &rec = table[meter];
    const double scale = rec.Scale != 0.0 ? rec.Scale : 1.0;
    const double value = rec.RawValue / scale;
    for (const int i : *on) {
        Alarm &a = *alarms_[size_t(i)];
        a.value = value;
        a.hasValue = true;
        a.arrivals = rec.Arrivals;
        a.lastValueMs = ClockMs();
        a.lastValueAt.reset();
        a.dataLostTold = false;
        StepAlarm(i);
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

bool AlarmEngine::DataLost(int i) const {
    return session_.state() == RadioSession::State::Lost || InputOf(i).silent;
}

void AlarmEngine::StepAlarm(int i) {
    Alarm &a = *alarms_[size_t(i)];
    if (a.shelved || !a.refused.isEmpty()) return;
    const AlarmInput in = InputOf(i);
    // An alarm that holds stands as it was while its value is unknown (kept from the last run,
    // no value yet), unless silence is what it watches for.
    const bool unknown = !in.hasValue && !(a.machine.Rule().Stale && in.silent);
    if (!(unknown && a.machine.Active())) {
        if (const std::optional<AlarmEvent> e = a.machine.Step(in, ClockMs())) Record(i, *e);
    }
    // An alarm that asks shows its value as current only while values come; the journal says
    // once that they stopped.
    if (a.machine.State() != AlarmState::Normal && !a.dataLostTold && DataLost(i)) {
        a.dataLostTold = true;
        if (!a.lastValueAt && a.hasValue) a.lastValueAt = Now().addMSecs(a.lastValueMs - ClockMs());
        Record(i, AlarmEvent::DataLost);
    }
}

void AlarmEngine::Check() {
    const qint64 now = ClockMs();
    for (int i = 0; i < int(alarms_.size()); ++i) {
        Alarm &a = *alarms_[size_t(i)];
        if (a.shelved && a.shelvedUntilMs && now >= *a.shelvedUntilMs) Unshelve(i);
        StepAlarm(i);
    }
    if (!alarms_.empty()) emit Looked();
}

void AlarmEngine::Journal(int i, AlarmEvent event) {
    if (!journalled_) return;
    const Alarm &a = *alarms_[size_t(i)];
    const AlarmRule &r = rules_[i];
    const std::optional<double> limit =
        event == AlarmEvent::Shelved || event == AlarmEvent::Unshelved ? std::nullopt
                                                                       : a.machine.Limit();
    if (journal_.Append(Now(), r.Id, r, event, a.hasValue ? std::optional(a.value) : std::nullopt,
                        limit)) {
        journalFailing_ = false;
    } else if (!journalFailing_) {
        journalFailing_ = true;
        emit JournalFailed(journal_.Error());
    }
}

void AlarmEngine::Record(int i, AlarmEvent event) {
    Alarm &a = *alarms_[size_t(i)];
    const QDateTime now = Now();
    switch (event) {
        case AlarmEvent::Raised:
            a.raisedAt = now;
            a.clearedAt.reset();
            a.acknowledgedAt.reset();
            a.restored = false;
            a.dataLostTold = false;
            break;
        case AlarmEvent::Cleared:
            a.clearedAt = now;
            break;
        case AlarmEvent::Acknowledged:
            a.acknowledgedAt = now;
            a.restored = false;
            break;
        case AlarmEvent::Shelved:
        case AlarmEvent::Unshelved:
        case AlarmEvent::DataLost:
        case AlarmEvent::Restored:
            break;
    }
    qCInfo(lcAlarms) << "alarm" << rules_[i].Id << rules_[i].MeterText()
                     << AlarmJournal::EventName(event);
    Journal(i, event);
    SaveKept();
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

void AlarmEngine::Shelve(int i, std::optional<qint64> forMs) {
    if (i < 0 || i >= int(alarms_.size())) return;
    Alarm &a = *alarms_[size_t(i)];
    a.shelved = true;
    a.shelvedUntilMs = forMs ? std::optional(ClockMs() + *forMs) : std::nullopt;
    a.shelvedUntil = forMs ? std::optional(Now().addMSecs(*forMs)) : std::nullopt;
    // Out of service: what it said is the operator's now; it is judged afresh when it returns.
    a.machine = AlarmMachine(rules_[i]);
    a.raisedAt.reset();
    a.clearedAt.reset();
    a.acknowledgedAt.reset();
    a.restored = false;
    Record(i, AlarmEvent::Shelved);
}

void AlarmEngine::Unshelve(int i) {
    if (i < 0 || i >= int(alarms_.size()) || !alarms_[size_t(i)]->shelved) return;
    Alarm &a = *alarms_[size_t(i)];
    a.shelved = false;
    a.shelvedUntilMs.reset();
    a.shelvedUntil.reset();
    Record(i, AlarmEvent::Unshelved);
    StepAlarm(i);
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
    s.radioLost = session_.state() == RadioSession::State::Lost;
    s.noData = !s.radioLost && InputOf(i).silent;
    if (s.radioLost || s.noData) {
        s.lastValueAt = a.lastValueAt;
        if (!s.lastValueAt && a.hasValue) s.lastValueAt = Now().addMSecs(a.lastValueMs - ClockMs());
    }
    s.restored = a.restored;
    s.shelved = a.shelved;
    s.shelvedUntil = a.shelvedUntil;
    s.refused = a.refused;
    return s;
}

QList<int> AlarmEngine::Asking(const AlarmRule *meter) const {
    QList<int> asking;
    for (int i = 0; i < int(alarms_.size()); ++i) {
        if (meter && !rules_[i].SameMeter(*meter)) continue;
        const Alarm &a = *alarms_[size_t(i)];
        if (a.shelved || a.machine.State() == AlarmState::Normal) continue;
        asking.append(i);
    }
    const auto rank = [](AlarmState s) {
        return s == AlarmState::Raised ? 0 : s == AlarmState::Cleared ? 1 : 2;
    };
    std::stable_sort(asking.begin(), asking.end(), [&](int x, int y) {
        const Alarm &a = *alarms_[size_t(x)];
        const Alarm &b = *alarms_[size_t(y)];
        const int ra = rank(a.machine.State());
        const int rb = rank(b.machine.State());
        if (ra != rb) return ra < rb;
        // The oldest first; one without a time (kept from an unreadable file) last.
        if (a.raisedAt && b.raisedAt) return *a.raisedAt < *b.raisedAt;
        return a.raisedAt.has_value() && !b.raisedAt.has_value();
    });
    return asking;
}

int AlarmEngine::MostSevere(const AlarmRule *meter) const {
    const QList<int> asking = Asking(meter);
    return asking.isEmpty() ? -1 : asking.first();
}

bool AlarmEngine::SoundWanted() const {
    for (int i = 0; i < int(alarms_.size()); ++i)
        if (rules_[i].Sound && !alarms_[size_t(i)]->shelved &&
            alarms_[size_t(i)]->machine.Unacknowledged())
            return true;
    return false;
}

void AlarmEngine::SaveKept() {
    if (statePath_.isEmpty()) return;
    // What another copy of the program (other settings, other rules) kept is kept for it.
    QJsonArray kept = foreign_;
    for (int i = 0; i < int(alarms_.size()); ++i) {
        const Alarm &a = *alarms_[size_t(i)];
        if (a.shelved || !a.machine.Unacknowledged()) continue;
        const AlarmRule &r = rules_[i];
        QJsonObject o;
        o[QLatin1String("rule")] = r.Id;
        o[QLatin1String("source")] = QString::fromLatin1(r.Source);
        o[QLatin1String("name")] = QString::fromLatin1(r.Name);
        o[QLatin1String("number")] = QString::fromLatin1(r.Number);
        o[QLatin1String("state")] = QLatin1String(AlarmStateWord(a.machine.State()));
        o[QLatin1String("condition")] = QLatin1String(AlarmConditionWord(a.machine.Condition()));
        if (a.raisedAt)
            o[QLatin1String("raised")] = a.raisedAt->toUTC().toString(Qt::ISODateWithMs);
        if (a.clearedAt)
            o[QLatin1String("cleared")] = a.clearedAt->toUTC().toString(Qt::ISODateWithMs);
        if (a.hasValue) o[QLatin1String("value")] = a.value;
        kept.append(o);
    }
    const QByteArray bytes = QJsonDocument(kept).toJson();
    // Written when it changed since the last write (or what was read at the start).
    if (bytes == kept_) return;
    // Nothing asks and nothing was kept: no file to write.
    if (kept.isEmpty() && kept_.isNull() && !QFileInfo::exists(statePath_)) return;
    QDir().mkpath(QFileInfo(statePath_).absolutePath());
    QString why;
    if (AtomicFile::Replace(statePath_, bytes, &why))
        kept_ = bytes;
    else
        qCWarning(lcAlarms) << "cannot keep the alarms asking in" << statePath_ << why;
}

void AlarmEngine::RestoreKept() {
    if (statePath_.isEmpty()) return;
    QFile f(statePath_);
    if (!f.exists()) return;
    if (!f.open(QIODevice::ReadOnly)) {
        qCWarning(lcAlarms) << "cannot read the alarms kept in" << statePath_ << f.errorString();
        return;
    }
    QJsonParseError error;
    kept_ = f.read(MaxKeptBytes);
    const QJsonDocument doc = QJsonDocument::fromJson(kept_, &error);
    if (!doc.isArray()) {
        qCWarning(lcAlarms) << "the alarms kept in" << statePath_
                            << "cannot be read:" << error.errorString();
        return;
    }
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        const int i = IndexOf(o.value(QLatin1String("rule")).toInt());
        if (i < 0) {
            // No rule of that number here: another copy's, or a rule since removed by hand.
            foreign_.append(o);
            continue;
        }
        AlarmRule meter;
        meter.Source = o.value(QLatin1String("source")).toString().toLatin1();
        meter.Name = o.value(QLatin1String("name")).toString().toLatin1();
        meter.Number = o.value(QLatin1String("number")).toString().toLatin1();
        const QString state = o.value(QLatin1String("state")).toString();
        const std::optional<AlarmCondition> condition =
            ConditionOf(o.value(QLatin1String("condition")).toString());
        if (!rules_[i].SameMeter(meter) || !condition ||
            (state != QLatin1String("raised") && state != QLatin1String("cleared"))) {
            // Its rule watches another meter since: the journal has its story.
            qCInfo(lcAlarms) << "a kept alarm of rule" << o.value(QLatin1String("rule")).toInt()
                             << "is not taken up: the rule watches another meter now";
            continue;
        }
        Alarm &a = *alarms_[size_t(i)];
        if (a.machine.State() != AlarmState::Normal) continue;
        a.machine.Restore(
            state == QLatin1String("raised") ? AlarmState::Raised : AlarmState::Cleared, *condition,
            ClockMs());
        const auto time = [&o](const char *key) -> std::optional<QDateTime> {
            const QDateTime t =
                QDateTime::fromString(o.value(QLatin1String(key)).toString(), Qt::ISODateWithMs);
            return t.isValid() ? std::optional(t) : std::nullopt;
        };
        a.raisedAt = time("raised");
        a.clearedAt = time("cleared");
        a.restored = true;
        Record(i, AlarmEvent::Restored);
    }
}
