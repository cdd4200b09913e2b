#include "radio/RadioLink.h"

#include <QLoggingCategory>

#include "base/TextUtil.h"
#include "radio/MeterStreamReceiver.h"

Q_LOGGING_CATEGORY(lcRadioLink, "dorv.radio.link")

namespace {
constexpr int HighestPort = 65535;
// How often silence is looked for: a fraction of the time-out, at most a second.
constexpr int SilenceChecksPerTimeout = 10;
}  // namespace

RadioLink::RadioLink(MeterStreamReceiver &receiver, QObject *parent)
    : QObject(parent), MeterUDPport(receiver), receiver_(receiver) {
    connect(&Channel, &CommandChannel::Connected, this, &RadioLink::OnTcpConnected);
    connect(&Channel, &CommandChannel::ConnectionLost, this, &RadioLink::OnConnectionLost);
    connect(&silenceWatch_, &QTimer::timeout, this, &RadioLink::CheckSilence);
}

bool RadioLink::ConnectRadio(const QByteArray &host, const QByteArray &portText) {
    if (shut_ || Channel.IsConnected()) return false;
    qint32 port = 0;
    // Not an integer, or no port number at all: port 0, which fails to connect.
    if (!ParseInt32(portText, port) || port < 0 || port > HighestPort) port = 0;
    Channel.ConnectToRadio(QString::fromLatin1(host), static_cast<quint16>(port));
    receiver_.RadioAddress = host;
    return true;
}

bool RadioLink::OpenMeterPort() {
    MeterUDPport.Deactivate();
    const int last = qMin(MaxMeterPort, HighestPort);
    if (MeterPort < 0) MeterPort = 0;  // port 0 would mean "any port"; the first tried is 1
    while (!MeterUDPport.Active()) {
        if (MeterPort >= last) {
            // Leave the counter just past the end, so a later search fails at once too.
            MeterPort = qMax(MeterPort, last + 1);
            qCInfo(lcRadioLink) << "no free meter port up to" << last;
            return false;
        }
        ++MeterPort;
        MeterUDPport.Activate(static_cast<quint16>(MeterPort));
    }
    MeterUDPport.SetDelivery(true);
    return true;
}

void RadioLink::ReleaseMeterPort() {
    MeterUDPport.Deactivate();
    MeterPort = FirstPort - 1;
}

void RadioLink::OnTcpConnected() {
    if (shut_) return;
    ReleaseMeterPort();  // each connection searches from the first port
    if (!OpenMeterPort()) {
        emit MeterPortFailed(FirstPort, qMin(MaxMeterPort, HighestPort));
        return;
    }
    // The reply is not looked at: the subscription follows however "client udpport" ended,
    // unless the connection ended or was shut meanwhile.
    Channel.SendCommand(
        "client udpport " + QByteArray::number(MeterPort), this, [this](const CommandResult &r) {
            if (r.outcome == CommandResult::NotSent || shut_) return;
            if (Channel.SendCommand("sub meter all") < 0) return;
            lastActivity_ = Channel.BytesReceived() + receiver_.Accepted;
            sinceActivity_.start();
            silenceWatch_.start(qBound(1, SilenceTimeoutMs / SilenceChecksPerTimeout, 1000));
        });
}

void RadioLink::CheckSilence() {
    const quint64 activity = Channel.BytesReceived() + receiver_.Accepted;
    if (activity != lastActivity_) {
        lastActivity_ = activity;
        sinceActivity_.start();
        return;
    }
    if (sinceActivity_.elapsed() < SilenceTimeoutMs) return;
    silenceWatch_.stop();
    qCInfo(lcRadioLink) << "nothing from the radio for" << sinceActivity_.elapsed() << "ms";
    Channel.Abandon(tr("nothing heard from the radio for %1 s").arg(SilenceTimeoutMs / 1000.0));
}

void RadioLink::OnConnectionLost() {
    silenceWatch_.stop();
    ReleaseMeterPort();
}

void RadioLink::Shutdown(std::function<void()> done) {
    shut_ = true;
    silenceWatch_.stop();
    if (!Channel.IsConnected()) {
        Channel.Close();  // an attempt still under way never comes up
        QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
        return;
    }
    Channel.SendLastCommand("unsub meter all", this,
                            [done = std::move(done)](const CommandResult &) { done(); });
}
