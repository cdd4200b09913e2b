// Announces the simulated radio once a second with a discovery datagram to a loopback port.
#pragma once

#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include "SimOptions.h"

class CommandServer;

class DiscoveryBeacon : public QObject {
    Q_OBJECT

public:
    static constexpr int IntervalMs = 1000;

    DiscoveryBeacon(const SimOptions &options, const CommandServer &server,
                    QObject *parent = nullptr);
    void Start();
    // The whole datagram: header, the key=value text, NUL padding to a multiple of 4.
    QByteArray Announcement();

private:
    void announce();

    const SimOptions &options_;
    const CommandServer &server_;
    QUdpSocket socket_;
    QTimer timer_;
    unsigned counter_ = 0;
};
