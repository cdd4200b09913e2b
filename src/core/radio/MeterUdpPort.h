// The UDP socket of the meter stream: binds a local IPv4 port and drains arriving datagrams
// into the MeterStreamReceiver.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QSocketNotifier>
#include <QUdpSocket>
#include <memory>
#include <vector>

class MeterStreamReceiver;

class MeterUdpPort : public QObject {
    Q_OBJECT

public:
    // Datagrams handled per readyRead pass; the rest wait for the next pass so that a flood
    // cannot starve painting and input.
    static constexpr int MaxDatagramsPerPass = 256;
    static constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;

    // How a pass fetches the datagrams after its first: one readDatagram() each (every
    // system), or recvmmsg() in batches (Linux, where a system call costs more than handling a
    // datagram). Both are built and tested where both exist.
    enum class ReceiveMode { Portable, Batched };
    static const bool BatchedAvailable;

    explicit MeterUdpPort(MeterStreamReceiver &receiver, QObject *parent = nullptr);
    ~MeterUdpPort() override;

    // Binds localPort on IPv4; true when bound. A failure leaves the port inactive.
    bool Activate(quint16 localPort);
    void Deactivate();
    bool Active() const;
    quint16 LocalPort() const;
    qintptr SocketDescriptor() const { return socket_.socketDescriptor(); }

    // Switches the delivery of received datagrams to the receiver on or off.
    void SetDelivery(bool on) { delivery_ = on; }

    // Batched where available (the default), else Portable.
    void SetReceiveMode(ReceiveMode mode);
    ReceiveMode Mode() const { return mode_; }

private:
    void drain();
    // Batched: every pass is one system call that takes what is waiting (no second call to
    // find the queue empty), woken by a notifier of its own.
    void drainBatchedOnly();
    static int BatchSlots();
    bool readOne();
    int drainPortable(int limit);
    int drainBatched(int limit);
    void deliver(const char *data, qint64 size, quint32 senderIp);
    QByteArrayView senderText(quint32 ip);

    MeterStreamReceiver &receiver_;
    QUdpSocket socket_;
    QByteArray buffer_;
    bool delivery_ = false;
    ReceiveMode mode_ = ReceiveMode::Portable;
    quint32 lastSenderIp_ = 0;
    QByteArray lastSenderText_;
    struct Batch;
    Batch *batch_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
};
