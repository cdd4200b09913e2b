// Streams the meter values to every subscribed client's announced port on 127.0.0.1, about
// 28 datagrams a second (or the rate asked for), each with the meters due at their declared
// rates (or every meter, when restless).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include "MeterModel.h"
#include "SimOptions.h"

class CommandServer;

class MeterStreamer : public QObject {
    Q_OBJECT

public:
    static constexpr int TickMs = 36;      // about 28 a second, as a real radio sends them
    static constexpr int ChurnMeter = 25;  // the 25th meter, a slice meter: removed and added back
    static constexpr int ChurnSeconds = 3;

    MeterStreamer(MeterModel &model, CommandServer &server, const SimOptions &options,
                  QObject *parent = nullptr);
    void Start();
    // When the last meter datagram was sent, in milliseconds since boot; 0 before the first.
    qint64 LastSentMs() const { return lastSentMs_; }

private:
    void tick();
    void churn();

    MeterModel &model_;
    CommandServer &server_;
    const SimOptions &options_;
    QUdpSocket socket_;
    QTimer timer_;
    QTimer churnTimer_;
    QElapsedTimer clock_;
    quint64 tick_ = 0;
    unsigned counter_ = 0;
    qint64 lastSentMs_ = 0;
};
