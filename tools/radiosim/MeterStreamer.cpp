/*
 * MeterStreamer sends meter values over UDP. Each tick moves the model to the time since Start,
 * takes the meters due, and packs them as big-endian (id, raw) pairs after a header. The same
 * datagram goes to the UDP port of every session that is both subscribed and has announced a port.
 * The header and counter are written only when at least one session receives it, and only then
 * does Sent record the values. The churn timer, when enabled, toggles one meter on and off and
 * tells subscribers.
 */
#include "MeterStreamer.h"

#include "CommandServer.h"
#include "WireHeader.h"

MeterStreamer::MeterStreamer(MeterModel &model, CommandServer &server, const SimOptions &options,
                             QObject *parent)
    : QObject(parent), model_(model), server_(server), options_(options) {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(
        options.datagramsPerSecond == 28 ? TickMs : qMax(1, 1000 / options.datagramsPerSecond));
    model_.SetRestless(options.restless);
    connect(&timer_, &QTimer::timeout, this, &MeterStreamer::tick);
    churnTimer_.setInterval(ChurnSeconds * 1000);
    connect(&churnTimer_, &QTimer::timeout, this, &MeterStreamer::churn);
}

void MeterStreamer::Start() {
    clock_.start();
    timer_.start();
    if (options_.churn) churnTimer_.start();
}

void MeterStreamer::tick() {
    if (options_.silent) return;
    // The time since Start drives the model, so its values follow wall time even when ticks run
    // late.
    model_.Advance(clock_.elapsed() / 1000.0);
    const QList<const SimMeter *> due = model_.ForTick(tick_++);
    if (due.isEmpty()) return;

    QByteArray d(Datagram::MeterHeaderLength, '\0');
    for (const SimMeter *m : due) {
        // The id goes in the high half and raw in the low half: id 5 with Idle (-32000, 0x8300)
        // gives the bytes 00 05 83 00.
        const quint32 pair = (quint32(quint16(m->id)) << 16) | quint16(m->raw);
        d.append(char(pair >> 24))
            .append(char(pair >> 16))
            .append(char(pair >> 8))
            .append(char(pair));
    }
    bool sent = false;
    for (const ClientSession *s : server_.Sessions()) {
        if (!s->subscribed || s->udpPort == 0) continue;
        // The header is written once and then shared by every recipient.
        if (!sent)
            WireHeader::WriteHeader(d, WireHeader::MeterStream, Datagram::MeterClass, counter_++);
        sent = true;
        socket_.writeDatagram(d, QHostAddress(QHostAddress::LocalHost), s->udpPort);
    }
    if (sent) {
        // Sent runs only after a real send, so restless values differ from what clients last
        // received.
        model_.Sent(due);
        QElapsedTimer now;
        now.start();
        lastSentMs_ = now.msecsSinceReference();
    }
}

void MeterStreamer::churn() {
    // ChurnMeter is a 1-based position in the meters list, not an id.
    if (model_.meters.size() < ChurnMeter) return;
    SimMeter *m = &model_.meters[ChurnMeter - 1];
    m->present = !m->present;
    if (m->present) {
        // While absent, the meter is left out of ForTick and a single "sub meter" for it gets
        // BadMeter. On its return, its full status line goes out.
        server_.BroadcastToSubscribed(model_.StatusLine(*m, "0"));
        SimLog("meter " + QByteArray::number(m->id) + " added");
    } else {
        server_.BroadcastToSubscribed("S0|meter " + QByteArray::number(m->id) + " removed");
        SimLog("meter " + QByteArray::number(m->id) + " removed");
    }
}
