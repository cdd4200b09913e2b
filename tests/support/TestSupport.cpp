/*
 * Helpers that block on Qt's event loop until a deadline, build meter datagrams byte by byte and
 * turn captured wire samples from the fixtures folder into test input. WaitUntil is the core:
 * SendAndWait issues a command through a CommandChannel and waits on its callback. The fixture
 * readers feed FromHexText, and plain byte replacements turn a captured announcement into one for
 * loopback.
 */
#include "support/TestSupport.h"

#include "radio/CommandChannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

bool WaitUntil(const std::function<bool()> &cond, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;  // bounds each wait so the deadline is noticed even without other events
    wake.start(10);
    while (!cond()) {
        // Checks once more at expiry, so a condition that became true during the last event pass
        // is still reported as true.
        if (deadline.hasExpired()) return cond();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    return true;
}

CommandResult SendAndWait(CommandChannel &channel, QByteArrayView cmd, int timeoutMs) {
    bool done = false;
    CommandResult result;
    QObject context;  // drops the answer if it comes after this function has returned
    channel.SendCommand(cmd, &context, [&](const CommandResult &r) {
        done = true;
        result = r;
    });
    // On timeout, result stays default-constructed.
    WaitUntil([&] { return done; }, timeoutMs);
    return result;
}

QByteArray MakeClassDatagram(int length, int cls) {
    QByteArray d(length, '\0');
    // The class goes big-endian into offsets 14 and 15, so 0x8002 gives d[14]=0x80 and d[15]=0x02;
    // a datagram shorter than 16 bytes stays all zeros.
    if (length >= 16) {
        d[14] = static_cast<char>((cls >> 8) & 0xFF);
        d[15] = static_cast<char>(cls & 0xFF);
    }
    return d;
}

QByteArray MakeMeterDatagram(const QList<QPair<int, int>> &pairs) {
    QByteArray d = MakeClassDatagram(28, 0x8002);
    for (const auto &p : pairs) {
        // Each pair appends four bytes, number then raw value, each as a big-endian 16-bit word:
        // (19, 300) appends 00 13 01 2C.
        d.append(static_cast<char>((p.first >> 8) & 0xFF));
        d.append(static_cast<char>(p.first & 0xFF));
        d.append(static_cast<char>((p.second >> 8) & 0xFF));
        d.append(static_cast<char>(p.second & 0xFF));
    }
    return d;
}

QString FixturePath(const QString &name) {
    return QStringLiteral(DORV_FIXTURES_DIR "/") + name;
}

QByteArray ReadFileBytes(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QByteArray FromHexText(QByteArrayView text) {
    QByteArray digits;
    for (char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
            digits.append(c);
    }
    return QByteArray::fromHex(digits);
}

QByteArray LoopbackAnnouncement(quint16 port, const QByteArray &serial) {
    QByteArray hex;
    for (const QByteArray &line :
         ReadFileBytes(FixturePath("discovery_packet_hex.txt")).split('\n'))
        if (line.startsWith("3850008d")) hex = line;
    QByteArray d = FromHexText(hex);
    // Replacements are plain byte matches, so a field whose text differs from these is left as
    // captured.
    d.replace("ip=192.0.2.27", "ip=127.0.0.1");
    d.replace("port=4992", "port=" + QByteArray::number(port));
    d.replace("serial=1111-2222-3333-4444", "serial=" + serial);
    return d;
}

QList<QByteArray> CatalogueLines() {
    QList<QByteArray> out;
    for (const QByteArray &l : ReadFileBytes(FixturePath("status_lines.txt")).split('\n'))
        if (l.startsWith("S10C05077|meter ")) out.append(l + '\n');
    return out;
}

QList<QByteArray> Renumbered(const QList<QByteArray> &lines, int by) {
    // Only the digits are rewritten, and the prefix and dot are copied as they are: with by = 2,
    // "meter 19." becomes "meter 21.".
    static const QRegularExpression number(QStringLiteral("(meter |#)(\\d+)\\."));
    QList<QByteArray> out;
    for (const QByteArray &l : lines) {
        const QString s = QString::fromLatin1(l);
        QString result;
        qsizetype at = 0;
        for (auto it = number.globalMatch(s); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            result += s.mid(at, m.capturedStart(2) - at);
            result += QString::number(m.captured(2).toInt() + by);
            at = m.capturedEnd(2);
        }
        // The Latin-1 round trip keeps every byte outside the renumbered digits unchanged.
        out.append((result + s.mid(at)).toLatin1());
    }
    return out;
}

quint16 FreeTcpPort() {
    QTcpServer s;
    // The server closes when s is destroyed on return, leaving the port unbound for the caller.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}
