// Discovery broadcasts: reading the key=value words of a discovery datagram, and the UDP
// listener that receives them.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QUdpSocket>

#include "meters/MeterRecords.h"

// The eleven values a discovery datagram announces, as received (not cut).
struct DiscoveryValues {
    QByteArray discovery_protocol_version, model, serial, version, nickname, callsign, ip, port,
        status, inuse_ip, inuse_host;
};

// False when the datagram is not of the discovery class. Otherwise reads the printable bytes
// (32..126) of the whole datagram, header included, as words split on ' ' into tokenList, and
// fills out from the words holding '=': a word matches "discovery_protocol_version" when the
// key occurs anywhere in it, every other key when the word begins with it; the value is what
// follows the first '='; a later matching word wins. Missing keys leave their values empty.
bool ParseDiscovery(const QByteArray &datagram, QByteArrayList &tokenList, DiscoveryValues &out);

// The radio list's text: "ip:port model  serial  callsign  nickname".
QByteArray DisplayText(const DiscoveryValues &v);

// Whether two display texts name the same radio: equal without regard to letter case.
bool SameDisplayText(QByteArrayView a, QByteArrayView b);

// The radio table record: every value cut to 32 characters.
TRadioRec ToRadioRec(const DiscoveryValues &v);

// DiscoveryUDPport: listens for discovery broadcasts on a port shared with other programs.
class DiscoveryListener : public QObject {
    Q_OBJECT

public:
    static constexpr quint16 DefaultPort = 4992;
    // Datagrams handled per readyRead pass; the rest wait for the next pass.
    static constexpr int MaxDatagramsPerPass = 64;

    explicit DiscoveryListener(QObject *parent = nullptr);

    quint16 Port = DefaultPort;  // 0 binds any free port (tests)

    // Binds Port on IPv4, shared with other listeners, and starts delivering datagrams; true
    // when listening (also when it already was).
    bool Start();
    void Stop();
    bool Active() const;
    quint16 LocalPort() const;

Q_SIGNALS:
    void DatagramReceived(const QByteArray &datagram);

private:
    void drain();

    QUdpSocket socket_;
};
