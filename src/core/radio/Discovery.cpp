/*
 * Turns discovery datagrams into named values and listens for them on a shared UDP port.
 * ParseDiscovery keeps only the printable bytes, splits them into words and fills DiscoveryValues
 * through the Keys table. DisplayText, SameDisplayText and ToRadioRec derive the list text, its
 * comparison and the radio table record from those values. DiscoveryListener binds its socket in
 * Start, and on each readyRead drain emits DatagramReceived once per datagram read, up to a limit
 * per pass.
 */
#include "radio/Discovery.h"

#include <QLoggingCategory>
#include <QString>
#include <utility>

#include "base/TextUtil.h"
#include "radio/Datagram.h"

Q_LOGGING_CATEGORY(lcDiscovery, "dorv.radio.discovery")

namespace {
// Ties a key to the DiscoveryValues member it fills; field is a pointer to member, so one loop
// serves every key.
struct KeyRule {
    QByteArrayView key;
    bool anywhere;  // the key may occur anywhere in the word, not only at its start
    QByteArray DiscoveryValues::*field;
};

// Every rule that matches a word is applied, not only the first, so a word can fill more than one
// field. Matching is by prefix except for the first rule, e.g. "model=M" sets model to "M".
const KeyRule Keys[] = {
    {"discovery_protocol_version", true, &DiscoveryValues::discovery_protocol_version},
    {"model", false, &DiscoveryValues::model},
    {"serial", false, &DiscoveryValues::serial},
    {"version", false, &DiscoveryValues::version},
    {"nickname", false, &DiscoveryValues::nickname},
    {"callsign", false, &DiscoveryValues::callsign},
    {"ip", false, &DiscoveryValues::ip},
    {"port", false, &DiscoveryValues::port},
    {"status", false, &DiscoveryValues::status},
    {"inuse_ip", false, &DiscoveryValues::inuse_ip},
    {"inuse_host", false, &DiscoveryValues::inuse_host},
};
}  // namespace

bool ParseDiscovery(const QByteArray &datagram, QByteArrayList &tokenList, DiscoveryValues &out) {
    // Reset first, so a rejected datagram or a missing key never leaves values from an earlier
    // call.
    out = DiscoveryValues();
    if (!IsDiscoveryPacket(datagram)) return false;

    QByteArray text;
    text.reserve(datagram.size());
    // Bytes outside 32..126 are dropped rather than replaced, so the bytes on either side of them
    // join up.
    for (const char c : datagram) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b <= 126) text.append(c);
    }
    SplitDelimited(' ', text, tokenList);

    for (const QByteArray &word : std::as_const(tokenList)) {
        // Splits at the first '=', so "nickname=a=b" gives the value "a=b"; a word without '='
        // fills nothing.
        const qsizetype eq = word.indexOf('=');
        if (eq < 0) continue;
        const QByteArray value = word.mid(eq + 1);
        for (const KeyRule &rule : Keys) {
            // Later matching words overwrite earlier ones.
            const bool match = rule.anywhere ? word.contains(rule.key) : word.startsWith(rule.key);
            if (match) out.*rule.field = value;
        }
    }
    return true;
}

// With ip A, port 4992, model M, serial S, callsign C and nickname N this gives "A:4992 M  S  C
// N".
QByteArray DisplayText(const DiscoveryValues &v) {
    return v.ip + ':' + v.port + ' ' + v.model + "  " + v.serial + "  " + v.callsign + "  " +
           v.nickname;
}

bool SameDisplayText(QByteArrayView a, QByteArrayView b) {
    // Latin-1 maps every byte to one character, so any byte content converts before the
    // case-insensitive compare.
    return QString::compare(QString::fromLatin1(a), QString::fromLatin1(b), Qt::CaseInsensitive) ==
           0;
}

TRadioRec ToRadioRec(const DiscoveryValues &v) {
    TRadioRec r;
    r.discovery_protocol_version = v.discovery_protocol_version;
    r.model = v.model;
    r.serial = v.serial;
    r.version = v.version;
    r.nickname = v.nickname;
    r.callsign = v.callsign;
    r.ip = v.ip;
    r.port = v.port;
    r.status = v.status;
    r.inuse_ip = v.inuse_ip;
    r.inuse_host = v.inuse_host;
    return r;
}

DiscoveryListener::DiscoveryListener(QObject *parent) : QObject(parent) {
    connect(&socket_, &QUdpSocket::readyRead, this, &DiscoveryListener::drain);
}

bool DiscoveryListener::Start() {
    // Already bound: keeps the current socket rather than binding again.
    if (Active()) return true;
    // Shared, so that the radio's own software on this computer can listen on it too.
    if (!socket_.bind(QHostAddress::AnyIPv4, Port,
                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        qCWarning(lcDiscovery) << "cannot listen on port" << Port << ":" << socket_.errorString();
        return false;
    }
    // Logs the bound port rather than Port, since Port 0 lets the system choose.
    qCInfo(lcDiscovery) << "listening for radios on UDP port" << socket_.localPort();
    return true;
}

void DiscoveryListener::Stop() {
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.close();
}

bool DiscoveryListener::Active() const {
    return socket_.state() == QAbstractSocket::BoundState;
}

quint16 DiscoveryListener::LocalPort() const {
    return socket_.localPort();
}

void DiscoveryListener::drain() {
    // Active() is checked on every round because a DatagramReceived handler may close the socket
    // mid-pass.
    for (int n = 0; n < MaxDatagramsPerPass && Active() && socket_.hasPendingDatagrams(); ++n) {
        const qint64 size = socket_.pendingDatagramSize();
        // pendingDatagramSize gives -1 when nothing is pending; qMax keeps the buffer size at zero
        // or above.
        QByteArray datagram(qMax<qint64>(size, 0), Qt::Uninitialized);
        const qint64 got = socket_.readDatagram(datagram.data(), datagram.size());
        // A failed read ends the pass; whatever remains stays queued.
        if (got < 0) break;
        datagram.truncate(got);
        emit DatagramReceived(datagram);  // a handler may stop listening
    }
}
