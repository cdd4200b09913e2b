// Station monitoring on one radio session: the meter digest, the MQTT publisher and the
// Prometheus endpoint, as the settings ask for them. The headless program owns one; the desktop
// program owns one while "Station Monitoring" is on.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "monitor/MonitorConfig.h"

class AlarmEngine;
class MeterDigest;
class MqttPublisher;
class QHttpServer;
class RadioSession;

class StationMonitor : public QObject {
    Q_OBJECT

public:
    // alarms may be null.
    StationMonitor(RadioSession &session, AlarmEngine *alarms, QObject *parent = nullptr);
    ~StationMonitor() override;

    // Starts what config asks for; false, with why in error, when the settings cannot be used,
    // the password file cannot be read or the endpoint cannot listen (nothing is started then).
    bool Start(const MonitorConfig &config, QString *error);
    // Says "offline" to the broker and leaves it, closes the endpoint; Stopped follows.
    void Stop();
    bool Running() const { return running_; }
    // Between Stop() and Stopped: the goodbye is on its way.
    bool Stopping() const { return stopping_; }

    MeterDigest &Digest() { return *digest_; }
    MqttPublisher *Publisher() { return publisher_.get(); }
    // The endpoint's port (the one picked when port 0 was asked for); 0 when there is none.
    quint16 MetricsPort() const { return metricsPort_; }
    // What a scrape of /metrics returns (the maxima start again afterwards).
    QByteArray Scrape();

Q_SIGNALS:
    void Stopped();

private:
    RadioSession &session_;
    AlarmEngine *alarms_;
    std::unique_ptr<MeterDigest> digest_;
    std::unique_ptr<MqttPublisher> publisher_;
    std::unique_ptr<QHttpServer> http_;
    quint16 metricsPort_ = 0;
    bool running_ = false;
    bool stopping_ = false;
};
