#include "radio/RadioLink.h"

#include <QLoggingCategory>

#include "base/TextUtil.h"
#include "radio/MeterStreamReceiver.h"

Q_LOGGING_CATEGORY(lcRadioLink, "dorv.radio.link")

namespace {
constexpr int HighestPort = 65535;
}  // namespace

RadioLink::RadioLink(MeterStreamReceiver &receiver, QObject *parent)
    : QObject(parent), MeterUDPport(receiver), receiver_(receiver) {
    connect(&Channel, &CommandChannel::Connected, this, &RadioLink::OnTcpConnected);
}

bool RadioLink::ConnectRadio(const QByteArray &host, const QByteArray &portText) {
    if (Channel.IsConnected()) return false;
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

void RadioLink::OnTcpConnected() {
    if (!OpenMeterPort()) return;
    // The replies are not looked at: the subscription is sent even when the port was refused.
    Channel.SendCommand("client udpport " + QByteArray::number(MeterPort));
    Channel.SendCommand("sub meter all");
}

void RadioLink::UnsubscribeOnClose() {
    if (Channel.IsConnected()) Channel.SendCommand("unsub meter all");
}
