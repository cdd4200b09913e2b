// Starts the connection to a radio and, once it is up, binds the meter port and subscribes to
// the meter stream. Owns the command channel and the meter stream's socket.
#pragma once

#include <QByteArray>
#include <QObject>

#include "radio/CommandChannel.h"
#include "radio/MeterUdpPort.h"

class MeterStreamReceiver;

class RadioLink : public QObject {
    Q_OBJECT

public:
    static constexpr qint32 FirstMeterPort = 4994;
    static constexpr int DefaultMaxMeterPort = 6000;

    explicit RadioLink(MeterStreamReceiver &receiver, QObject *parent = nullptr);

    CommandChannel Channel;
    MeterUdpPort MeterUDPport;
    // The bound meter port, and the counter of the port search: the next search starts one
    // above it.
    qint32 MeterPort = FirstMeterPort - 1;
    int MaxMeterPort = DefaultMaxMeterPort;

    // Unless connected: connects to host and the port text (0 when not an integer) and takes
    // the host text as the only sender of meter datagrams. Returns whether an attempt started.
    bool ConnectRadio(const QByteArray &host, const QByteArray &portText);
    // Binds the meter port, searching upward from MeterPort + 1 to MaxMeterPort; true when bound.
    bool OpenMeterPort();
    // Runs when the connection is up: meter port, then "client udpport N" and "sub meter all".
    void OnTcpConnected();
    // The main window's close step: "unsub meter all" when connected (waits for its reply or
    // the time-out); nothing when not connected.
    void UnsubscribeOnClose();

private:
    MeterStreamReceiver &receiver_;
};
