/*
 * Runs a libmosquitto client in the Qt event loop without a library thread. Socket notifiers on
 * the library's descriptor drive its read and write steps, a one-second timer drives its
 * housekeeping, and Sync, after each step, rebuilds the notifiers for the current socket and
 * notices a closed one. Start builds a fresh client and connects. Every loss goes through Lost,
 * which retries with a delay that doubles up to lastRetryMs. Stop sends a disconnect and finishes
 * on the library's callback or a deadline. The static callbacks reach the object through the user
 * pointer given to mosquitto_new.
 */
#include "monitor/MqttClient.h"

#include <mosquitto.h>

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <mutex>

Q_LOGGING_CATEGORY(lcMqtt, "dorv.monitor.mqtt")

namespace {
void InitLibrary() {
    static std::once_flag once;
    // call_once makes the library initialise only once, however many clients are made.
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// The keep-alive and the library's own timers are looked after this often.
constexpr int MiscMs = 1000;
}  // namespace

MqttClient::MqttClient(QObject *parent) : QObject(parent) {
    InitLibrary();
    misc_.setInterval(MiscMs);
    connect(&misc_, &QTimer::timeout, this, &MqttClient::Misc);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &MqttClient::Connect);
    stopDeadline_.setSingleShot(true);
    connect(&stopDeadline_, &QTimer::timeout, this, &MqttClient::FinishStop);
}

MqttClient::~MqttClient() {
    DropNotifiers();
    if (m_) {
        mosquitto_disconnect(m_);
        mosquitto_destroy(m_);
    }
}

void MqttClient::DropNotifiers() {
    // The library closes the socket itself; a notifier on a closed (or reused) descriptor must
    // not stay.
    for (QSocketNotifier **n : {&read_, &write_}) {
        if (!*n) continue;
        (*n)->setEnabled(false);
        (*n)->deleteLater();
        *n = nullptr;
    }
    fd_ = -1;
}

void MqttClient::Start(const Options &options) {
    // A second Start discards the old client and its notifiers before making a new one.
    if (m_) {
        DropNotifiers();
        mosquitto_disconnect(m_);
        mosquitto_destroy(m_);
        m_ = nullptr;
    }
    options_ = options;
    running_ = true;
    stopping_ = false;
    connected_ = false;
    attempted_ = false;
    retryMs_ = options_.firstRetryMs;
    // A fresh session each time: what was subscribed is subscribed again at each connection.
    m_ = mosquitto_new(nullptr, true, this);
    if (!m_) {
        qCWarning(lcMqtt) << "cannot make an MQTT client";
        running_ = false;
        return;
    }
    mosquitto_int_option(m_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_, &MqttClient::OnConnect);
    mosquitto_disconnect_callback_set(m_, &MqttClient::OnDisconnect);
    mosquitto_message_callback_set(m_, &MqttClient::OnMessage);
    // A password is passed only together with a user name; an empty password is passed as null.
    if (!options_.user.isEmpty())
        mosquitto_username_pw_set(
            m_, options_.user.constData(),
            options_.password.isEmpty() ? nullptr : options_.password.constData());
    if (!options_.willTopic.isEmpty())
        mosquitto_will_set(m_, options_.willTopic.constData(), int(options_.willPayload.size()),
                           options_.willPayload.constData(), 1, options_.willRetain);
    if (options_.tls) {
        const QByteArray ca = options_.caFile.toLocal8Bit();
        const int rc =
            ca.isEmpty()
                ? mosquitto_tls_set(m_, nullptr, "/etc/ssl/certs", nullptr, nullptr, nullptr)
                : mosquitto_tls_set(m_, ca.constData(), nullptr, nullptr, nullptr, nullptr);
        // A TLS set-up failure is only logged; Start still starts the timer and attempts the
        // connection.
        if (rc != MOSQ_ERR_SUCCESS)
            qCWarning(lcMqtt) << "TLS set-up failed:" << mosquitto_strerror(rc);
    }
    misc_.start();
    Connect();
}

void MqttClient::Connect() {
    // This guard stops the retry timer from reconnecting after Stop, or before a successful Start.
    if (!m_ || !running_ || stopping_) return;
    const QByteArray host = options_.host.toUtf8();
    // Non-blocking: the connection completes in the event loop. (A host name is still looked
    // up at once; an address is not.)
    const int rc = attempted_ ? mosquitto_reconnect_async(m_)
                              : mosquitto_connect_async(m_, host.constData(), options_.port,
                                                        options_.keepAliveS);
    attempted_ = true;
    if (rc != MOSQ_ERR_SUCCESS) {
        const QString why = rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(strerror(errno))
                                                 : QString::fromUtf8(mosquitto_strerror(rc));
        Lost(why);
        return;
    }
    Sync();
}

void MqttClient::Sync() {
    if (!m_) return;
    const int fd = mosquitto_socket(m_);
    // A new descriptor means a new socket, so notifiers bound to the old one are replaced.
    if (fd != fd_) {
        DropNotifiers();
        fd_ = fd;
        if (fd >= 0) {
            read_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(read_, &QSocketNotifier::activated, this, &MqttClient::ReadReady);
            write_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
            connect(write_, &QSocketNotifier::activated, this, &MqttClient::WriteReady);
        }
    }
    // The write notifier is enabled only while the library has data queued; on a writable socket
    // it would otherwise fire continuously.
    if (write_) write_->setEnabled(mosquitto_want_write(m_));
    // A missing socket while running means the connection closed. The active-timer check keeps one
    // retry from being scheduled twice.
    if (fd < 0 && running_ && !stopping_ && !retry_.isActive())
        Lost(closeReason_.isEmpty() ? QStringLiteral("closed") : closeReason_);
}

void MqttClient::ReadReady() {
    if (!m_) return;
    // Each step handles at most 100 packets before control returns to the event loop.
    mosquitto_loop_read(m_, 100);
    Sync();
}

void MqttClient::WriteReady() {
    if (!m_) return;
    mosquitto_loop_write(m_, 100);
    Sync();
}

void MqttClient::Misc() {
    // Without a socket there is no keep-alive to look after; reconnecting is left to the retry
    // timer.
    if (!m_ || fd_ < 0) return;
    mosquitto_loop_misc(m_);
    Sync();
}

void MqttClient::Lost(const QString &reason) {
    // The loss is logged as a warning only when a connection had succeeded, so repeated failed
    // attempts show up only in ScheduleRetry's info line.
    const bool was = hadConnection_;
    hadConnection_ = false;
    connected_ = false;
    DropNotifiers();
    // During Stop, a loss completes the stop instead of scheduling a retry.
    if (stopping_) {
        FinishStop();
        return;
    }
    if (was) qCWarning(lcMqtt) << "connection to the broker lost:" << reason;
    lastFailure_ = reason;
    closeReason_.clear();
    emit Disconnected(reason);
    ScheduleRetry();
}

void MqttClient::ScheduleRetry() {
    if (!running_ || stopping_ || retry_.isActive()) return;
    qCInfo(lcMqtt).noquote() << QStringLiteral("no connection to %1:%2 (%3); trying again in %4 s")
                                    .arg(options_.host)
                                    .arg(options_.port)
                                    .arg(lastFailure_)
                                    .arg(retryMs_ / 1000.0);
    retry_.start(retryMs_);
    // Example: with first 1000 ms and last 30000 ms, the waits are 1, 2, 4, 8 and 16 s, then 30 s
    // each time.
    retryMs_ = qMin(retryMs_ * 2, options_.lastRetryMs);
}

void MqttClient::OnConnect(mosquitto *, void *self, int rc) {
    auto *c = static_cast<MqttClient *>(self);
    if (rc != 0) {
        // Refused (wrong password, not authorised): said once per attempt, then tried again
        // later, since the broker's configuration may change.
        qCWarning(lcMqtt) << "the broker refused the connection:" << mosquitto_connack_string(rc);
        // After a refusal, the loss is picked up through Sync and Lost like any other, which leads
        // to a later retry.
        mosquitto_disconnect(c->m_);
        return;
    }
    c->connected_ = true;
    c->hadConnection_ = true;
    // A successful connection resets the backoff, so the next loss retries quickly again.
    c->retryMs_ = c->options_.firstRetryMs;
    qCInfo(lcMqtt).noquote() << QStringLiteral("connected to the broker at %1:%2")
                                    .arg(c->options_.host)
                                    .arg(c->options_.port);
    emit c->Connected();
}

void MqttClient::OnDisconnect(mosquitto *, void *self, int rc) {
    auto *c = static_cast<MqttClient *>(self);
    c->connected_ = false;
    if (c->stopping_) {
        // The goodbye is out; finished from the event loop, not inside the library's call.
        QTimer::singleShot(0, c, &MqttClient::FinishStop);
        return;
    }
    // Said when the loss is handled, from the event loop.
    c->closeReason_ = rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(strerror(errno))
                      : rc == 0            ? QString()
                                           : QString::fromUtf8(mosquitto_strerror(rc));
}

void MqttClient::OnMessage(mosquitto *, void *self, const mosquitto_message *msg) {
    auto *c = static_cast<MqttClient *>(self);
    if (!msg || !msg->topic) return;
    emit c->MessageReceived(
        QByteArray(msg->topic),
        QByteArray(static_cast<const char *>(msg->payload), qMax(0, msg->payloadlen)));
}

bool MqttClient::Backlogged() const {
    // True while the library still holds unsent data for a live connection.
    return m_ && connected_ && mosquitto_want_write(m_);
}

bool MqttClient::Publish(const QByteArray &topic, const QByteArray &payload, int qos, bool retain) {
    // libmosquitto keeps messages of QoS 1 and 2 for a later connection: not asked for here.
    if (!m_ || !connected_ || stopping_) return false;
    const int rc = mosquitto_publish(m_, nullptr, topic.constData(), int(payload.size()),
                                     payload.constData(), qos, retain);
    if (rc != MOSQ_ERR_SUCCESS) {
        qCDebug(lcMqtt) << "publish" << topic << "failed:" << mosquitto_strerror(rc);
        return false;
    }
    // The library writes at once what the socket takes; the rest goes when it is writable, and
    // a connection that broke meanwhile is noticed here.
    Sync();
    return true;
}

bool MqttClient::Subscribe(const QByteArray &topic, int qos) {
    if (!m_ || !connected_) return false;
    const int rc = mosquitto_subscribe(m_, nullptr, topic.constData(), qos);
    Sync();
    return rc == MOSQ_ERR_SUCCESS;
}

void MqttClient::Stop(int timeoutMs) {
    // When not running, Stopped is still emitted asynchronously, so a caller waiting for it always
    // gets it. When already stopping, FinishStop will emit it.
    if (!running_ || stopping_) {
        if (!running_) QTimer::singleShot(0, this, &MqttClient::Stopped);
        return;
    }
    retry_.stop();
    // Without a connection there is no goodbye to send, so the stop completes at once.
    if (!connected_) {
        stopping_ = true;
        FinishStop();
        return;
    }
    stopping_ = true;
    // The deadline finishes the stop even if the broker never closes the connection.
    stopDeadline_.start(timeoutMs);
    mosquitto_disconnect(m_);
    Sync();
}

void MqttClient::FinishStop() {
    // FinishStop can be reached from the callback, the deadline and Lost; only the first call
    // acts, so Stopped is emitted once.
    if (!running_) return;
    running_ = false;
    connected_ = false;
    stopDeadline_.stop();
    misc_.stop();
    retry_.stop();
    DropNotifiers();
    emit Stopped();
}
