// The 28-byte header the radio puts in front of every datagram: packet counter, size in
// 32-bit words, stream id, the radio maker's id, the packet class and a timestamp.
#pragma once

#include <QByteArray>
#include <QDateTime>

#include "radio/Datagram.h"

namespace WireHeader {
constexpr quint32 DiscoveryStream = 0x00000800;
constexpr quint32 MeterStream = 0x00000700;
constexpr quint32 MakerId = 0x00001c2d;
constexpr quint16 InformationClass = 0x534c;

inline void PutWord(QByteArray &d, int offset, quint32 w) {
    d[offset] = static_cast<char>(w >> 24);
    d[offset + 1] = static_cast<char>(w >> 16);
    d[offset + 2] = static_cast<char>(w >> 8);
    d[offset + 3] = static_cast<char>(w);
}

// Fills the header of d (whose length is a multiple of 4 and at least 28) in place.
inline void WriteHeader(QByteArray &d, quint32 stream, int packetClass, unsigned counter) {
    static_assert(Datagram::MeterHeaderLength == 28, "header layout");
    const auto words = static_cast<quint32>(d.size() / 4);
    PutWord(d, 0, 0x38500000u | ((counter & 0xFu) << 16) | (words & 0xFFFFu));
    PutWord(d, 4, stream);
    PutWord(d, 8, MakerId);
    PutWord(d, 12, (quint32(InformationClass) << 16) | quint32(packetClass & 0xFFFF));
    PutWord(d, 16, static_cast<quint32>(QDateTime::currentSecsSinceEpoch()));
    PutWord(d, 20, 0);
    PutWord(d, 24, 0);
}
}  // namespace WireHeader
