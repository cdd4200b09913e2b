// Takes meter datagrams from the connected radio and stores their raw values in the meter table.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

#include "meters/MeterTable.h"

class MeterStreamReceiver {
public:
    explicit MeterStreamReceiver(MeterTable &table) : table_(table) {}

    // The host text the command connection was opened to; the only sender whose datagrams are
    // taken (compared byte for byte). Empty until a radio is connected.
    QByteArray RadioAddress;
    // Meter datagrams accepted since the chart's last rate tick.
    qint32 SampleCount = 0;
    // Meter datagrams accepted since the receiver was made.
    quint64 Accepted = 0;
    // Runs once per accepted datagram, after all its pairs are stored (UpdateReading).
    std::function<void()> ReadingUpdate;

    // Handles one datagram; returns whether it was accepted.
    bool OnUdpDataIn(const char *data, qsizetype length, QByteArrayView sourceAddress);
    bool OnUdpDataIn(const QByteArray &datagram, QByteArrayView sourceAddress) {
        return OnUdpDataIn(datagram.constData(), datagram.size(), sourceAddress);
    }

private:
    MeterTable &table_;
};
