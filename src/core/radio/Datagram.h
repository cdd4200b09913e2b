// The header that every radio datagram starts with, and the two packet-class tests.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace Datagram {
// A datagram shorter than this has no class.
constexpr qsizetype MinClassifiedLength = 20;
// 1-based position of the big-endian class code (bytes at offsets 14 and 15).
constexpr int ClassPosition = 15;
constexpr int MeterClass = 0x8002;
constexpr int DiscoveryClass = 0xFFFF;
// Meter datagrams: the (number, raw value) pairs start after this header.
constexpr qsizetype MeterHeaderLength = 28;
constexpr qsizetype MeterPairSize = 4;
}  // namespace Datagram

// Big-endian 16-bit readers; pos is 1-based and both bytes must lie inside the data.
inline int ReadWordBE(const char *data, int pos) {
    const auto *p = reinterpret_cast<const unsigned char *>(data) + pos - 1;
    return (p[0] << 8) | p[1];
}

inline int ReadSmallintBE(const char *data, int pos) {
    return static_cast<qint16>(static_cast<quint16>(ReadWordBE(data, pos)));
}

inline bool IsMeterPacket(const char *data, qsizetype length) {
    return length >= Datagram::MinClassifiedLength &&
           ReadWordBE(data, Datagram::ClassPosition) == Datagram::MeterClass;
}

inline bool IsDiscoveryPacket(const char *data, qsizetype length) {
    return length >= Datagram::MinClassifiedLength &&
           ReadWordBE(data, Datagram::ClassPosition) == Datagram::DiscoveryClass;
}

inline int ReadWordBE(const QByteArray &data, int pos) {
    return ReadWordBE(data.constData(), pos);
}
inline int ReadSmallintBE(const QByteArray &data, int pos) {
    return ReadSmallintBE(data.constData(), pos);
}
inline bool IsMeterPacket(const QByteArray &data) {
    return IsMeterPacket(data.constData(), data.size());
}
inline bool IsDiscoveryPacket(const QByteArray &data) {
    return IsDiscoveryPacket(data.constData(), data.size());
}
