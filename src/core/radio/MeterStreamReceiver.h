// Takes meter datagrams from the connected radio and stores their raw values in the meter table.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <vector>

#include "meters/MeterTable.h"

// Told about the values of one meter as they arrive.
class MeterWatcher {
public:
    virtual ~MeterWatcher() = default;
    // A datagram carried a value of meter (once per datagram, after all its pairs are stored).
    virtual void MeterUpdated(int meter) = 0;
};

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

    // Tells watcher about every datagram that carries a value of meter (1 or more), until
    // Unwatch. The cost of a datagram grows with the watchers of the meters it carries, not
    // with the number of watchers.
    void Watch(int meter, MeterWatcher *watcher);
    // Forgets watcher, for every meter it watched.
    void Unwatch(MeterWatcher *watcher);

    // Handles one datagram; returns whether it was accepted.
    bool OnUdpDataIn(const char *data, qsizetype length, QByteArrayView sourceAddress);
    bool OnUdpDataIn(const QByteArray &datagram, QByteArrayView sourceAddress) {
        return OnUdpDataIn(datagram.constData(), datagram.size(), sourceAddress);
    }

private:
    struct Watchers {
        std::vector<MeterWatcher *> list;
        quint64 due = 0;  // the datagram (Accepted + 1) that carried it last
    };

    MeterTable &table_;
    std::vector<Watchers> watchers_;  // by meter number
    std::vector<int> due_;            // watched meters the datagram in hand carried
    int watched_ = 0;                 // meters with at least one watcher
};
