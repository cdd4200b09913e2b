// Publishes one radio over MQTT: its status ("online" while its meters stream, "offline"
// otherwise and as the connection's last will), one state message per meter and period, the
// state of every alarm rule, and Home Assistant's discovery configs, sent again whenever Home
// Assistant says it is back.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>

#include "monitor/MonitorConfig.h"
#include "monitor/MqttClient.h"

class AlarmEngine;
class MeterDigest;
class RadioSession;

class MqttPublisher : public QObject {
    Q_OBJECT

public:
    // alarms may be null (no alarm topics).
    MqttPublisher(RadioSession &session, MeterDigest &digest, AlarmEngine *alarms,
                  QObject *parent = nullptr);
    ~MqttPublisher() override;

    // Takes the broker and topics (address already checked) and connects once the radio's
    // serial number is known: the status topic, and so the last will, are the radio's.
    void Start(const MqttAddress &broker, const QByteArray &password, const MonitorConfig &config);
    // Says "offline", leaves the broker; Stopped follows.
    void Stop();

    MqttClient &Client() { return client_; }
    // The radio published for; empty until one is known.
    QByteArray Serial() const { return serial_; }

    // What went out and what was left out because the broker did not keep up.
    quint64 Published = 0;
    quint64 Dropped = 0;

    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); };

    // Publishes the period's meter states now (the timer's work; tests call it).
    void PublishPeriod();

Q_SIGNALS:
    void Stopped();

private:
    void OnSessionStatus();
    void OnConnected();
    void OnMessage(const QByteArray &topic, const QByteArray &payload);
    void StartClient();
    // The radio's status, when it changed since it was last published (again: in any case).
    void PublishStatus(bool again = false);
    // Home Assistant's configs not sent yet on this connection: the meters' and the alarms'.
    void PublishDiscovery();
    void PublishMeterDiscovery();
    void PublishAlarmDiscovery();
    bool DiscoveryWanted() const;
    void PublishAlarms();
    bool RadioOnline() const;

    RadioSession &session_;
    MeterDigest &digest_;
    AlarmEngine *alarms_;
    MqttClient client_;
    MqttAddress broker_;
    QByteArray password_;
    MonitorConfig config_;
    QByteArray serial_;
    bool started_ = false;
    bool online_ = false;         // the status last published
    QByteArray sessionWords_;     // the session's words last published
    QSet<QByteArray> announced_;  // discovery topics sent on this connection
    // Every meter config published for this radio -> its state topic: what to clear when the
    // radio comes back without the meter.
    QHash<QByteArray, QByteArray> retained_;
    QHash<int, QByteArray> alarmPayloads_;  // the state last sent of each rule, by its number
    QTimer period_;
};
