/*
 * Publishes one radio's state to an MQTT broker through its own MqttClient, driven by signals from
 * the radio session, the alarm engine, the client and the period timer. Start stores the broker
 * and config, and the client starts once a serial is known; OnSessionStatus switches to a new
 * connection when another radio appears, unless the config names one. Each publish is retained at
 * QoS 1 except the period states, which go at QoS 0 unretained. The records of what went out
 * (sessionWords_, online_, announced_, alarmPayloads_) change only after the client accepts a
 * publish, so a refused one is tried again on the next call. OnConnected clears the per-connection
 * records so everything is sent afresh.
 */
#include "monitor/MqttPublisher.h"

#include <QLoggingCategory>

#include "alarms/AlarmEngine.h"
#include "alarms/AlarmRule.h"
#include "monitor/MeterDigest.h"
#include "monitor/MqttTopics.h"
#include "radio/RadioSession.h"

Q_LOGGING_CATEGORY(lcPublisher, "dorv.monitor.publisher")

MqttPublisher::MqttPublisher(RadioSession &session, MeterDigest &digest, AlarmEngine *alarms,
                             QObject *parent)
    : QObject(parent), session_(session), digest_(digest), alarms_(alarms) {
    connect(&session_, &RadioSession::StatusChanged, this, &MqttPublisher::OnSessionStatus);
    // Qt calls these two slots in connection order, so a completed catalogue first settles the
    // serial (and perhaps starts a new client) before discovery runs.
    connect(&session_, &RadioSession::CatalogueCompleted, this, &MqttPublisher::OnSessionStatus);
    connect(&session_, &RadioSession::CatalogueCompleted, this, &MqttPublisher::PublishDiscovery);
    connect(&session_, &RadioSession::CatalogueChanged, this, [this] {
        // Changes while the catalogue is still filling are left to CatalogueCompleted, which
        // publishes the whole list at once.
        if (session_.CatalogueComplete()) PublishDiscovery();
    });
    // Only announced_ is cleared, so every config is sent again; retained_ is kept, so meters that
    // do not come back can still be cleared from the broker.
    connect(&session_, &RadioSession::CatalogueReset, this, [this] { announced_.clear(); });
    if (alarms_) {
        // An event or new rules: the meters' configs stand as they are.
        connect(alarms_, &AlarmEngine::Changed, this, [this] {
            PublishAlarmDiscovery();
            PublishAlarms();
        });
    }
    connect(&client_, &MqttClient::Connected, this, &MqttPublisher::OnConnected);
    connect(&client_, &MqttClient::MessageReceived, this, &MqttPublisher::OnMessage);
    connect(&client_, &MqttClient::Stopped, this, &MqttPublisher::Stopped);
    connect(&period_, &QTimer::timeout, this, &MqttPublisher::PublishPeriod);
}

MqttPublisher::~MqttPublisher() = default;

void MqttPublisher::Start(const MqttAddress &broker, const QByteArray &password,
                          const MonitorConfig &config) {
    broker_ = broker;
    password_ = password;
    config_ = config;
    started_ = true;
    // The timer runs before any connection exists, and PublishPeriod empties the digest on every
    // tick, so periods that fall before the connection are discarded without being counted in
    // Dropped.
    period_.start(config_.PeriodMs);
    // A radio named in advance is published for from the start: its status reads "offline"
    // until it is found.
    if (!config_.Radio.isEmpty()) serial_ = config_.Radio;
    // With no radio named, this picks up the session's serial and starts the client itself. The
    // next line therefore only starts it for a named radio, or when the session has no serial yet
    // and the client is not running.
    OnSessionStatus();
    if (!serial_.isEmpty() && !client_.Running()) StartClient();
}

void MqttPublisher::StartClient() {
    MqttClient::Options o;
    o.host = broker_.host;
    o.port = broker_.port;
    o.tls = broker_.tls;
    o.caFile = config_.CaFile;
    o.user = broker_.user;
    o.password = password_;
    // The will is tied to this radio's status topic, which is why a change of radio needs a whole
    // new connection.
    o.willTopic = StatusTopic(config_.TopicPrefix, serial_);
    o.willPayload = OfflinePayload;
    o.willRetain = true;
    qCInfo(lcPublisher).noquote() << QStringLiteral("publishing radio %1 to %2:%3")
                                         .arg(QString::fromLatin1(serial_), broker_.host)
                                         .arg(broker_.port);
    client_.Start(o);
}

bool MqttPublisher::RadioOnline() const {
    return session_.state() == RadioSession::State::Connected;
}

void MqttPublisher::OnSessionStatus() {
    if (!started_) return;
    QByteArray serial = session_.ConnectedSerial();
    if (serial.isEmpty()) serial = session_.status().radio.serial.bytes();
    // A radio named in the config pins serial_, so other radios seen by the session never take
    // over the connection.
    if (!serial.isEmpty() && serial != serial_ && config_.Radio.isEmpty()) {
        // Another radio: its own status topic and last will, so a new connection.
        if (client_.IsConnected() && online_)
            client_.Publish(StatusTopic(config_.TopicPrefix, serial_), OfflinePayload, 1, true);
        serial_ = serial;
        announced_.clear();
        // Without this, the new radio's first discovery pass would clear the old radio's meter
        // configs as if they were its own.
        retained_.clear();  // another radio: its topics are its own
        StartClient();
        return;
    }
    PublishStatus();
}

void MqttPublisher::PublishStatus(bool again) {
    if (!client_.IsConnected()) return;
    const QByteArray words = SessionWords(session_);
    // After a reconnection the broker may have published the will "offline" while online_ still
    // says online. That is why OnConnected passes again=true, so both topics are rewritten
    // whatever was last recorded.
    if ((words != sessionWords_ || again) &&
        client_.Publish(SessionTopic(config_.TopicPrefix, serial_), words, 1, true)) {
        sessionWords_ = words;
        ++Published;
    }
    const bool online = RadioOnline();
    if (online == online_ && !again) return;
    if (client_.Publish(StatusTopic(config_.TopicPrefix, serial_),
                        online ? OnlinePayload : OfflinePayload, 1, true)) {
        online_ = online;
        ++Published;
    }
}

void MqttPublisher::OnConnected() {
    announced_.clear();
    alarmPayloads_.clear();
    // Clearing announced_ and alarmPayloads_ first makes the discovery and alarm passes below
    // resend everything on this connection.
    PublishStatus(true);  // afresh on every connection
    if (!config_.DiscoveryPrefix.isEmpty())
        client_.Subscribe(config_.DiscoveryPrefix + "/status", 1);
    PublishDiscovery();
    PublishAlarms();
}

void MqttPublisher::OnMessage(const QByteArray &topic, const QByteArray &payload) {
    // Home Assistant came back (a restart forgets entities that were not retained): every
    // config again.
    if (topic == config_.DiscoveryPrefix + "/status" && payload.trimmed() == "online") {
        qCInfo(lcPublisher) << "Home Assistant is online: sending the discovery configs again";
        announced_.clear();
        PublishDiscovery();
        PublishStatus(true);
    }
}

bool MqttPublisher::DiscoveryWanted() const {
    return client_.IsConnected() && !config_.DiscoveryPrefix.isEmpty() && !serial_.isEmpty();
}

void MqttPublisher::PublishDiscovery() {
    PublishMeterDiscovery();
    PublishAlarmDiscovery();
}

void MqttPublisher::PublishMeterDiscovery() {
    if (!DiscoveryWanted() || !session_.CatalogueComplete()) return;
    const TRadioRec &radio = session_.status().radio;
    const MeterTable &table = session_.Meters;
    const MeterIdentities identities(table);
    QSet<QByteArray> now;
    // Meter entries start at index 1, and entries without a name are skipped here and in the
    // identities. retained_ gets each topic even when it was already announced, so the removal
    // pass below sees every live meter.
    for (int m = 1; m < table.count(); ++m) {
        if (table[m].Name.isEmpty()) continue;
        const TMeterRec rec = identities.Of(table, m);
        const QByteArray topic = MeterDiscoveryTopic(config_.DiscoveryPrefix, serial_, rec);
        now.insert(topic);
        retained_.insert(topic, MeterTopic(config_.TopicPrefix, serial_, rec));
        if (announced_.contains(topic)) continue;
        if (!client_.Publish(topic, MeterDiscoveryPayload(config_.TopicPrefix, radio, serial_, rec),
                             1, true))
            return;
        announced_.insert(topic);
        ++Published;
    }
    // Meters the radio no longer has (it answered for its meters, so the list is whole): their
    // configs and states leave the broker, so no sensor waits for a state that never comes.
    if (!session_.CatalogueDescribed()) return;
    for (auto it = retained_.begin(); it != retained_.end();) {
        if (now.contains(it.key())) {
            ++it;
            continue;
        }
        // An empty retained message removes the broker's retained copy of that topic: the config
        // first, then the state. An entry whose removal is refused stays in retained_ and is tried
        // again on the next pass.
        if (!client_.Publish(it.key(), QByteArray(), 1, true) ||
            !client_.Publish(it.value(), QByteArray(), 1, true))
            return;
        Published += 2;
        announced_.remove(it.key());
        it = retained_.erase(it);
    }
}

void MqttPublisher::PublishAlarmDiscovery() {
    if (!alarms_ || !DiscoveryWanted()) return;
    const TRadioRec &radio = session_.status().radio;
    const QList<AlarmRule> &rules = alarms_->Rules();
    for (int i = 0; i < rules.size(); ++i) {
        const QByteArray topic = AlarmDiscoveryTopic(config_.DiscoveryPrefix, serial_, rules[i].Id);
        const QByteArray payload =
            AlarmDiscoveryPayload(config_.TopicPrefix, radio, serial_, rules[i].Id, rules[i]);
        // A rule that changed is announced again under its number.
        if (announced_.contains(topic + payload)) continue;
        if (!client_.Publish(topic, payload, 1, true)) return;
        announced_.insert(topic + payload);
        ++Published;
    }
}

void MqttPublisher::PublishAlarms() {
    if (!alarms_ || !client_.IsConnected() || serial_.isEmpty()) return;
    const QList<AlarmRule> &rules = alarms_->Rules();
    for (int i = 0; i < rules.size(); ++i) {
        const QByteArray payload = AlarmStatePayload(rules[i], alarms_->StatusOf(i));
        const int id = rules[i].Id;
        // value() returns an empty array for a rule not sent yet, and a compact JSON object is
        // never empty, so every rule's first state is always sent.
        if (alarmPayloads_.value(id) == payload) continue;
        if (!client_.Publish(AlarmTopic(config_.TopicPrefix, serial_, id), payload, 1, true))
            return;
        alarmPayloads_.insert(id, payload);
        ++Published;
    }
}

void MqttPublisher::PublishPeriod() {
    const std::vector<MeterDigest::Period> periods = digest_.TakePeriod();
    // The period is taken before the connection is checked, so a disconnected period is thrown
    // away rather than held back for later.
    if (periods.empty() || !client_.IsConnected() || serial_.isEmpty()) return;
    // A broker or network that has not taken the last period yet does not get another one: the
    // backlog stays one period long, whatever the outage.
    if (client_.Backlogged()) {
        Dropped += periods.size();
        return;
    }
    const QDateTime now = Now();
    const MeterTable &table = session_.Meters;
    const MeterIdentities identities(table);
    for (const MeterDigest::Period &p : periods) {
        // Periods of meters that left the table or lost their name are skipped, and all states of
        // one period share the same timestamp.
        if (!table.contains(p.meter) || table[p.meter].Name.isEmpty()) continue;
        const TMeterRec rec = identities.Of(table, p.meter);
        MeterPeriodValues v{p.last, p.min, p.max, p.mean, p.count, now};
        if (!client_.Publish(MeterTopic(config_.TopicPrefix, serial_, rec),
                             MeterStatePayload(rec, v), 0, false))
            return;
        ++Published;
    }
}

void MqttPublisher::Stop() {
    period_.stop();
    started_ = false;
    if (!client_.Running()) {
        // Deferred with a zero-delay timer so Stopped always arrives after Stop has returned, as
        // it does when the client is running.
        QTimer::singleShot(0, this, &MqttPublisher::Stopped);
        return;
    }
    // Said in words before leaving: a goodbye does not send the will.
    if (client_.IsConnected())
        client_.Publish(StatusTopic(config_.TopicPrefix, serial_), OfflinePayload, 1, true);
    client_.Stop();
}
