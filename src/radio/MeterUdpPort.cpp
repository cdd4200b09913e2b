/*
 * Receives meter datagrams on a UDP socket bound to any IPv4 address and hands each one to a
 * MeterStreamReceiver, along with the sender's address as text. Activate binds the socket, and
 * readyRead then drives drain. Each drain pass reads up to MaxDatagramsPerPass datagrams into one
 * reused buffer. Datagrams are read but dropped until the delivery flag is set. The sender text is
 * cached for the last IPv4 address seen.
 */
#include "radio/MeterUdpPort.h"

#include <QLoggingCategory>
#include <QVariant>

#include "radio/MeterStreamReceiver.h"

Q_LOGGING_CATEGORY(lcMeterPort, "dorv.radio.meterport")

namespace {
// Larger than any UDP payload, so no datagram is ever cut.
constexpr qsizetype DatagramBufferBytes = 65536;
}  // namespace

MeterUdpPort::MeterUdpPort(MeterStreamReceiver &receiver, QObject *parent)
    : QObject(parent), receiver_(receiver), buffer_(DatagramBufferBytes, Qt::Uninitialized) {
    connect(&socket_, &QUdpSocket::readyRead, this, &MeterUdpPort::drain);
}

bool MeterUdpPort::Activate(quint16 localPort) {
    // Any earlier binding is closed first, so calling Activate again moves the socket to the new
    // port.
    Deactivate();
    if (!socket_.bind(QHostAddress::AnyIPv4, localPort)) {
        qCDebug(lcMeterPort) << "bind" << localPort << "failed:" << socket_.errorString();
        return false;
    }
    socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                            QVariant(ReceiveBufferBytes));
    return true;
}

void MeterUdpPort::Deactivate() {
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.close();
}

bool MeterUdpPort::Active() const {
    return socket_.state() == QAbstractSocket::BoundState;
}

quint16 MeterUdpPort::LocalPort() const {
    return socket_.localPort();
}

QByteArrayView MeterUdpPort::senderText(const QHostAddress &address) {
    // Converting the address to text allocates; the sender is nearly always the same radio.
    bool isV4 = false;
    const quint32 ip = address.toIPv4Address(&isV4);
    // A sender without an IPv4 form gets an empty view.
    if (!isV4) return QByteArrayView();
    // The empty check forces a conversion on the first call, even when ip equals the stored
    // address.
    if (ip != lastSenderIp_ || lastSenderText_.isEmpty()) {
        lastSenderIp_ = ip;
        lastSenderText_ = QHostAddress(ip).toString().toLatin1();
    }
    return lastSenderText_;
}

void MeterUdpPort::drain() {
    QHostAddress sender;
    for (int n = 0; n < MaxDatagramsPerPass && socket_.hasPendingDatagrams(); ++n) {
        const qint64 size = socket_.readDatagram(buffer_.data(), buffer_.size(), &sender);
        // A negative size is a read error and ends this pass.
        if (size < 0) break;
        // The datagram is still read, so the queue keeps emptying while delivery is off.
        if (!delivery_) continue;
        receiver_.OnUdpDataIn(buffer_.constData(), size, senderText(sender));
    }
}
