// A connection to an MQTT broker, on libmosquitto, driven from the Qt event loop (no thread of
// its own): it connects, logs in, keeps the connection alive and reconnects with a growing pause
// when the broker goes away. Nothing is queued while there is no connection: a publish then
// fails at once, and a caller that publishes often checks Backlogged() first.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

struct mosquitto;
struct mosquitto_message;
class QSocketNotifier;

class MqttClient : public QObject {
    Q_OBJECT

public:
    struct Options {
        QString host;
        quint16 port = 1883;
        bool tls = false;
        QString caFile;  // empty: the system's certificate authorities
        QByteArray user, password;
        // Sent by the broker for us when the connection ends without a goodbye.
        QByteArray willTopic, willPayload;
        bool willRetain = true;
        int keepAliveS = 30;
        // The pause before the first reconnection, doubled after each failure up to the last.
        int firstRetryMs = 1000;
        int lastRetryMs = 30000;
    };

    explicit MqttClient(QObject *parent = nullptr);
    ~MqttClient() override;

    // Connects (and keeps reconnecting) with these options; a running connection is ended first.
    void Start(const Options &options);
    // Sends what was published and a goodbye, then ends the connection (the will is not sent);
    // Stopped follows, at the latest after timeoutMs. Nothing reconnects afterwards.
    void Stop(int timeoutMs = 2000);
    bool Running() const { return running_; }
    bool IsConnected() const { return connected_; }
    // Packets wait to be written: the broker or the network does not keep up.
    bool Backlogged() const;
    const Options &options() const { return options_; }

    // false when there is no connection (nothing is kept for later) or the library refused.
    bool Publish(const QByteArray &topic, const QByteArray &payload, int qos, bool retain);
    bool Subscribe(const QByteArray &topic, int qos);

Q_SIGNALS:
    void Connected();
    // The connection ended or could not be made (reason in words); reconnection is scheduled
    // unless stopping.
    void Disconnected(const QString &reason);
    void MessageReceived(const QByteArray &topic, const QByteArray &payload);
    void Stopped();

private:
    static void OnConnect(mosquitto *m, void *self, int rc);
    static void OnDisconnect(mosquitto *m, void *self, int rc);
    static void OnMessage(mosquitto *m, void *self, const mosquitto_message *msg);
    void Connect();
    void Sync();
    void Lost(const QString &reason);
    void ScheduleRetry();
    void ReadReady();
    void WriteReady();
    void Misc();
    void FinishStop();
    void DropNotifiers();

    Options options_;
    mosquitto *m_ = nullptr;
    int fd_ = -1;
    QSocketNotifier *read_ = nullptr;
    QSocketNotifier *write_ = nullptr;
    QTimer misc_;
    QTimer retry_;
    QTimer stopDeadline_;
    bool running_ = false;
    bool stopping_ = false;
    bool connected_ = false;
    bool hadConnection_ = false;  // connected since the last loss: the loss is worth a warning
    bool attempted_ = false;      // the library knows where to connect: it reconnects from now
    int retryMs_ = 0;
    QString lastFailure_;
    QString closeReason_;  // why the library closed the connection, until it is handled
};
