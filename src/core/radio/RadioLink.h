// Starts the connection to a radio and, once it is up, binds the meter port and subscribes to
// the meter stream; notices a radio that has gone silent; unsubscribes at the end. Owns the
// command channel and the meter stream's socket.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

#include "radio/CommandChannel.h"
#include "radio/MeterUdpPort.h"

class MeterStreamReceiver;

class RadioLink : public QObject {
    Q_OBJECT

public:
    static constexpr qint32 FirstMeterPort = 4994;
    static constexpr int DefaultMaxMeterPort = 6000;
    // A subscribed radio streams many datagrams a second; this long without a byte from it
    // (no datagram, no line) and the connection counts as lost.
    static constexpr int DefaultSilenceTimeoutMs = 10000;

    explicit RadioLink(MeterStreamReceiver &receiver, QObject *parent = nullptr);

    CommandChannel Channel;
    MeterUdpPort MeterUDPport;
    // The bound meter port, and the counter of the port search: the next search starts one
    // above it. Every new connection searches from FirstPort again.
    qint32 MeterPort = FirstMeterPort - 1;
    qint32 FirstPort = FirstMeterPort;
    int MaxMeterPort = DefaultMaxMeterPort;
    int SilenceTimeoutMs = DefaultSilenceTimeoutMs;

    // Unless connected or shut: connects to host and the port text (0 when not an integer) and
    // takes the host text as the only sender of meter datagrams. Returns whether an attempt
    // started.
    bool ConnectRadio(const QByteArray &host, const QByteArray &portText);
    // Binds the meter port, searching upward from MeterPort + 1 to MaxMeterPort; true when bound.
    bool OpenMeterPort();
    // Runs when the connection is up: meter port, then "client udpport N" and, once that
    // command has ended, "sub meter all".
    void OnTcpConnected();
    // The meter port goes, and the next connection searches from FirstPort again.
    void ReleaseMeterPort();
    // Whether "sub meter all" went out on the connection that is up.
    bool Subscribed() const { return silenceWatch_.isActive(); }

    // The close step: every pending command ends unsent; when connected, "unsub meter all" is
    // the last command sent. done runs (from the event loop) at its reply or deadline, at once
    // when not connected. Nothing is sent or connected afterwards.
    void Shutdown(std::function<void()> done);

Q_SIGNALS:
    // No port from FirstPort to MaxMeterPort could be bound: connected, but no meter stream.
    void MeterPortFailed(int first, int last);

private:
    void OnConnectionLost();
    void CheckSilence();

    MeterStreamReceiver &receiver_;
    QTimer silenceWatch_;
    QElapsedTimer sinceActivity_;
    quint64 lastActivity_ = 0;
    bool shut_ = false;
};
