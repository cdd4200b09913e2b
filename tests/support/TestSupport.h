// Helpers shared by the tests: waiting on events with a deadline, datagram building, fixtures.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <ostream>

// Runs the event loop until cond() holds or timeoutMs passes; returns cond(). Sleeps in the
// event loop between events, never polls with a fixed sleep.
bool WaitUntil(const std::function<bool()> &cond, int timeoutMs = 5000);

class CommandChannel;
struct CommandResult;

// Sends cmd and runs the event loop until the command has ended (at most timeoutMs).
CommandResult SendAndWait(CommandChannel &channel, QByteArrayView cmd, int timeoutMs = 10000);

// A meter datagram: the 28-byte header with class 0x8002, then the (number, raw) pairs.
QByteArray MakeMeterDatagram(const QList<QPair<int, int>> &pairs);
// A datagram of the given length whose class bytes are set to cls (when it is long enough).
QByteArray MakeClassDatagram(int length, int cls);

// A TCP port of the loopback nobody listens on now (for a server the test starts).
quint16 FreeTcpPort();

// Path of a file in the shared wire-sample fixtures folder.
QString FixturePath(const QString &name);
// Bytes of a file (empty when it cannot be read).
QByteArray ReadFileBytes(const QString &path);
// Decodes hex text ("0a ff 12" or "0aff12"); characters that are not hex digits are skipped.
QByteArray FromHexText(QByteArrayView text);
// A real discovery datagram of the fixtures, announcing a radio with this serial at
// 127.0.0.1:port.
QByteArray LoopbackAnnouncement(quint16 port, const QByteArray &serial = "1111-2222-3333-4444");

// The fixtures' real answer to "sub meter all": one status line per meter, line feeds included.
QList<QByteArray> CatalogueLines();
// The same status lines with every meter numbered `by` higher, as after a software update.
QList<QByteArray> Renumbered(const QList<QByteArray> &lines, int by);

// Readable QString and QByteArray values in GoogleTest messages.
inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os) {
    *os << '"' << b.toStdString() << '"';
}
