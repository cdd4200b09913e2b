/*
 * DiscoveryBeacon builds a discovery datagram from the options and the command server's current
 * sessions, and sends it to discoveryAddress:discoveryPort every IntervalMs. The status, client
 * and handle fields therefore follow connects and disconnects. Start sends one datagram at once
 * and then starts the timer.
 */
#include "DiscoveryBeacon.h"

#include "CommandServer.h"
#include "WireHeader.h"

DiscoveryBeacon::DiscoveryBeacon(const SimOptions &options, const CommandServer &server,
                                 QObject *parent)
    : QObject(parent), options_(options), server_(server) {
    timer_.setInterval(IntervalMs);
    connect(&timer_, &QTimer::timeout, this, &DiscoveryBeacon::announce);
}

void DiscoveryBeacon::Start() {
    announce();
    timer_.start();
}

QByteArray DiscoveryBeacon::Announcement() {
    // Any session at all marks the radio In_Use, and available_clients counts down from 2 with a
    // floor of 0: three sessions still give 0.
    const bool inUse = !server_.Sessions().isEmpty();
    const QByteArray clientIp = inUse ? QByteArray("127.0.0.1") : QByteArray();
    QByteArray handles;
    for (const ClientSession *s : server_.Sessions())
        handles += (handles.isEmpty() ? "0x" : ",0x") + s->handle;
    const QByteArray text =
        "discovery_protocol_version=3.0.0.1 model=RADIO-6500M serial=" + options_.serial +
        " version=3.2.39.3374 nickname=" + options_.nickname +
        " callsign=N0SIM ip=127.0.0.1 port=" + QByteArray::number(server_.Port()) +
        " status=" + (inUse ? "In_Use" : "Available") + " inuse_ip=" + clientIp +
        " inuse_host= max_licensed_version=v3 radio_license_id=02-00-00-05-1A-68 "
        "requires_additional_license=0 fpc_mac=02:00:00:03:85:6A wan_connected=1 "
        "licensed_clients=2 available_clients=" +
        QByteArray::number(qMax(0, 2 - int(server_.Sessions().size()))) +
        " max_panadapters=4 available_panadapters=4 max_slices=4 available_slices=3"
        " gui_client_ips=" +
        clientIp +
        " gui_client_hosts= gui_client_programs= gui_client_stations=Sim\x7fStation"
        " gui_client_handles=" +
        handles;

    // Zero bytes reserve the header's room, and WriteHeader fills it in once the whole length is
    // known.
    QByteArray d(Datagram::MeterHeaderLength, '\0');
    d += text;
    d.append('\0');  // the text ends in a NUL, padded with more to a whole word
    // If header, text and NUL come to 4n+1 bytes, three more NULs follow.
    while (d.size() % 4 != 0)
        d.append('\0');
    // counter_ goes up once for each datagram built.
    WireHeader::WriteHeader(d, WireHeader::DiscoveryStream, Datagram::DiscoveryClass, counter_++);
    return d;
}

void DiscoveryBeacon::announce() {
    // In silent mode nothing is sent, but the timer keeps running.
    if (options_.silent) return;
    const QByteArray d = Announcement();
    socket_.writeDatagram(d, options_.discoveryAddress, options_.discoveryPort);
}
