/*
 * Receives the meter stream on an IPv4 UDP socket and hands each datagram, with its sender as
 * text, to MeterStreamReceiver while delivery is on. In Portable mode the socket's readyRead
 * starts a pass that reads through QUdpSocket; in Batched mode, on Linux only, a QSocketNotifier
 * of its own starts a pass that fetches with recvmmsg into preallocated slots. Each pass stops
 * after MaxDatagramsPerPass datagrams. Activate binds and makes the notifier, and SetReceiveMode
 * switches between the two modes.
 */
#include "radio/MeterUdpPort.h"

#include <QLoggingCategory>
#include <QVariant>

#include "radio/MeterStreamReceiver.h"

#if defined(Q_OS_LINUX)
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#define DORV_HAVE_RECVMMSG 1
#endif

Q_LOGGING_CATEGORY(lcMeterPort, "dorv.radio.meterport")

namespace {
// Larger than any UDP payload, so no datagram is ever cut.
constexpr qsizetype DatagramBufferBytes = 65536;
}  // namespace

#if DORV_HAVE_RECVMMSG
// Datagrams fetched per system call: on loopback a system call costs more than handling a
// datagram, so they are taken in batches.
struct MeterUdpPort::Batch {
    // 32 slots of 65536 bytes: 2 MiB, allocated on the first batched pass.
    static constexpr int Slots = 32;
    std::vector<char> storage = std::vector<char>(size_t(Slots) * DatagramBufferBytes);
    mmsghdr headers[Slots] = {};
    iovec vectors[Slots] = {};
    sockaddr_in senders[Slots] = {};
};
const bool MeterUdpPort::BatchedAvailable = true;
// Caps how many datagrams one recvmmsg call asks for.
int MeterUdpPort::BatchSlots() {
    return Batch::Slots;
}
#else
struct MeterUdpPort::Batch {};
const bool MeterUdpPort::BatchedAvailable = false;
int MeterUdpPort::BatchSlots() {
    // One slot here; drainBatched then reads through drainPortable, though SetReceiveMode never
    // selects Batched on these builds.
    return 1;
}
#endif

MeterUdpPort::MeterUdpPort(MeterStreamReceiver &receiver, QObject *parent)
    : QObject(parent), receiver_(receiver), buffer_(DatagramBufferBytes, Qt::Uninitialized) {
    connect(&socket_, &QUdpSocket::readyRead, this, [this] {
        // In Batched mode the notifier drives reading, so readyRead is ignored.
        if (mode_ == ReceiveMode::Portable) drain();
    });
    // At construction there is no notifier and no socket bound yet, so this only sets mode_.
    SetReceiveMode(ReceiveMode::Batched);
}

void MeterUdpPort::SetReceiveMode(ReceiveMode mode) {
    // Asking for Batched where it does not exist gives Portable.
    mode_ = mode == ReceiveMode::Batched && BatchedAvailable ? mode : ReceiveMode::Portable;
    if (notifier_) notifier_->setEnabled(mode_ == ReceiveMode::Batched);
    // Whatever waits is taken in the new way.
    if (Active()) QMetaObject::invokeMethod(this, &MeterUdpPort::drain, Qt::QueuedConnection);
}

MeterUdpPort::~MeterUdpPort() {
    // batch_ is owned here and stays null until a batched pass has run.
    delete batch_;
}

bool MeterUdpPort::Activate(quint16 localPort) {
    // Rebinding first drops the old socket and its notifier.
    Deactivate();
    if (!socket_.bind(QHostAddress::AnyIPv4, localPort)) {
        qCDebug(lcMeterPort) << "bind" << localPort << "failed:" << socket_.errorString();
        return false;
    }
    socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                            QVariant(ReceiveBufferBytes));
    // The notifier is made even in Portable mode, so a later mode switch only has to enable it.
    if (BatchedAvailable) {
        // The socket's own notice is not taken in this mode: it goes quiet after it.
        notifier_ =
            std::make_unique<QSocketNotifier>(socket_.socketDescriptor(), QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this,
                &MeterUdpPort::drainBatchedOnly);
        notifier_->setEnabled(mode_ == ReceiveMode::Batched);
    }
    return true;
}

void MeterUdpPort::Deactivate() {
    // Reset before close, so the notifier never watches a closed descriptor.
    notifier_.reset();
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.close();
}

bool MeterUdpPort::Active() const {
    return socket_.state() == QAbstractSocket::BoundState;
}

quint16 MeterUdpPort::LocalPort() const {
    return socket_.localPort();
}

QByteArrayView MeterUdpPort::senderText(quint32 ip) {
    // Converting an address to text allocates; the sender is nearly always the same radio.
    if (ip != lastSenderIp_ || lastSenderText_.isEmpty()) {
        lastSenderIp_ = ip;
        lastSenderText_ = QHostAddress(ip).toString().toLatin1();
    }
    return lastSenderText_;
}

void MeterUdpPort::deliver(const char *data, qint64 size, quint32 senderIp) {
    // With delivery off, datagrams are still read and then dropped, so the queue keeps draining.
    if (!delivery_) return;
    receiver_.OnUdpDataIn(data, size, senderText(senderIp));
}

void MeterUdpPort::drainBatchedOnly() {
    int handled = 0;
    while (handled < MaxDatagramsPerPass) {
        // E.g. 240 handled, limit 256, 32 slots: asks for 16.
        const int want = qMin(MaxDatagramsPerPass - handled, BatchSlots());
        const int n = drainBatched(want);
        handled += qMax(0, n);
        // Fewer than asked for: nothing more was waiting.
        if (n < want) break;
    }
}

void MeterUdpPort::drain() {
    if (mode_ == ReceiveMode::Batched) {
        drainBatchedOnly();
        return;
    }
    // One datagram through the socket object itself keeps its notification state in step
    // (it re-arms the read notifier); the rest of the pass is fetched one at a time.
    if (!readOne()) return;
    int handled = 1;
    while (handled < MaxDatagramsPerPass) {
        const int limit = MaxDatagramsPerPass - handled;
        const int n = drainPortable(limit);
        if (n <= 0) break;
        handled += n;
    }
}

bool MeterUdpPort::readOne() {
    QHostAddress sender;
    // The 65536-byte buffer holds any UDP payload whole.
    const qint64 size = socket_.readDatagram(buffer_.data(), buffer_.size(), &sender);
    if (size < 0) return false;
    bool isV4 = false;
    const quint32 ip = sender.toIPv4Address(&isV4);
    // A sender that is not IPv4 is read and dropped, yet the pass goes on.
    if (isV4) deliver(buffer_.constData(), size, ip);
    return true;
}

int MeterUdpPort::drainPortable(int limit) {
    int n = 0;
    while (n < limit && socket_.hasPendingDatagrams() && readOne())
        ++n;
    return n;
}

#if DORV_HAVE_RECVMMSG
int MeterUdpPort::drainBatched(int limit) {
    // Slot pointers are set once; storage is never resized, so they stay valid.
    if (!batch_) {
        batch_ = new Batch;
        for (int i = 0; i < Batch::Slots; ++i) {
            batch_->vectors[i].iov_base = batch_->storage.data() + size_t(i) * DatagramBufferBytes;
            batch_->vectors[i].iov_len = DatagramBufferBytes;
        }
    }
    const int want = qMin(limit, Batch::Slots);
    for (int i = 0; i < want; ++i) {
        msghdr &h = batch_->headers[i].msg_hdr;
        // Reset on every call because recvmmsg rewrites msg_namelen and other fields.
        h = msghdr{};
        h.msg_iov = &batch_->vectors[i];
        h.msg_iovlen = 1;
        h.msg_name = &batch_->senders[i];
        h.msg_namelen = sizeof(sockaddr_in);
    }
    const int fd = int(socket_.socketDescriptor());
    // MSG_DONTWAIT returns at once when nothing is waiting instead of blocking the event loop.
    const int got = ::recvmmsg(fd, batch_->headers, unsigned(want), MSG_DONTWAIT, nullptr);
    // EAGAIN and EWOULDBLOCK only mean the queue is empty, so they are not logged.
    if (got <= 0) {
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            qCDebug(lcMeterPort) << "recvmmsg failed, errno" << errno;
        return 0;
    }
    for (int i = 0; i < got; ++i) {
        const sockaddr_in &from = batch_->senders[i];
        // Skipped datagrams still count in got, and so toward the pass limit.
        if (batch_->headers[i].msg_hdr.msg_namelen < sizeof(sockaddr_in) ||
            from.sin_family != AF_INET)
            continue;
        // msg_len holds the bytes received; ntohl gives the host-order value that QHostAddress
        // takes.
        deliver(static_cast<const char *>(batch_->vectors[i].iov_base), batch_->headers[i].msg_len,
                ntohl(from.sin_addr.s_addr));
    }
    return got;
}
#else
int MeterUdpPort::drainBatched(int limit) {
    return drainPortable(limit);
}
#endif
