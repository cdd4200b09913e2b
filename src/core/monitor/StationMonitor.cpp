/*
 * Start reads and checks every setting first (broker URL, password file, metrics address), so a
 * bad one returns before anything is made. It then builds the digest, the /metrics endpoint and
 * the MQTT publisher, which reads that digest. Stop closes the endpoint at once. Stopped comes
 * from the publisher's own Stopped when a broker connection is running, otherwise from the event
 * loop.
 */
#include "monitor/StationMonitor.h"

#include <QCoreApplication>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QLoggingCategory>
#include <QTimer>

#include "monitor/MeterDigest.h"
#include "monitor/MetricsText.h"
#include "monitor/MqttPublisher.h"

Q_LOGGING_CATEGORY(lcMonitor, "dorv.monitor")

namespace {
// The context lupdate files these texts under.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(StationMonitor)
};
}  // namespace

StationMonitor::StationMonitor(RadioSession &session, AlarmEngine *alarms, QObject *parent)
    : QObject(parent), session_(session), alarms_(alarms) {}

StationMonitor::~StationMonitor() = default;

bool StationMonitor::Start(const MonitorConfig &config, QString *error) {
    const QString problem = config.Problem();
    if (!problem.isEmpty()) {
        if (error) *error = problem;
        return false;
    }
    std::optional<MqttAddress> broker;
    QByteArray password;
    if (!config.Mqtt.isEmpty()) {
        broker = ParseMqttUrl(config.Mqtt, error);
        const std::optional<QByteArray> p = MqttPassword(config, error);
        // Both are tried when a broker is set; either failing ends Start with nothing made.
        if (!broker || !p) return false;
        password = *p;
    }
    std::optional<MetricsAddress> metrics;
    if (!config.Metrics.isEmpty()) {
        metrics = ParseMetricsAddress(config.Metrics, error);
        if (!metrics) return false;
    }

    digest_ = std::make_unique<MeterDigest>(session_);
    if (metrics) {
        http_ = std::make_unique<QHttpServer>();
        // Reads only: every other path, and any other method, is not found.
        http_->route(QStringLiteral("/metrics"), QHttpServerRequest::Method::Get,
                     [this](const QHttpServerRequest &) {
                         return QHttpServerResponse(
                             QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8"),
                             Scrape());
                     });
        // listen returns the bound port, or 0 on failure; asking for port 0 yields the port the
        // system picked.
        metricsPort_ = http_->listen(metrics->address, metrics->port);
        if (metricsPort_ == 0) {
            if (error)
                *error = Words::tr("cannot listen for scrapes on %1 port %2")
                             .arg(metrics->address.toString())
                             .arg(metrics->port);
            // Both are dropped so a failed Start leaves nothing running, as the header promises.
            http_.reset();
            digest_.reset();
            return false;
        }
        qCInfo(lcMonitor).noquote()
            << QStringLiteral("metrics on http://%1:%2/metrics")
                   .arg(metrics->address.protocol() == QAbstractSocket::IPv6Protocol
                            ? QLatin1Char('[') + metrics->address.toString() + QLatin1Char(']')
                            : metrics->address.toString())
                   .arg(metricsPort_);
    }
    if (broker) {
        publisher_ = std::make_unique<MqttPublisher>(session_, *digest_, alarms_);
        connect(publisher_.get(), &MqttPublisher::Stopped, this, [this] {
            stopping_ = false;
            emit Stopped();
        });
        publisher_->Start(*broker, password, config);
    }
    running_ = true;
    return true;
}

QByteArray StationMonitor::Scrape() {
    // An empty body when Start has not built the digest; Stop keeps the digest, so scrapes still
    // render afterwards.
    if (!digest_) return {};
    return RenderMetrics(session_, *digest_, alarms_);
}

void StationMonitor::Stop() {
    running_ = false;
    http_.reset();
    metricsPort_ = 0;
    // Only a running client has a goodbye to wait for; stopping_ stays true until the publisher's
    // Stopped clears it.
    if (publisher_ && publisher_->Client().Running()) {
        stopping_ = true;
        publisher_->Stop();
        return;
    }
    // Without a broker connection Stopped still comes, queued so it arrives after Stop returns.
    QTimer::singleShot(0, this, &StationMonitor::Stopped);
}
