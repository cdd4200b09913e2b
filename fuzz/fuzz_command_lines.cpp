// The command connection as the program drives it: commands sent, what the radio sends back in
// pieces of any size (replies to them in any order, late, twice or to commands never sent,
// version lines, status lines, noise) and deadlines passing, all interleaved as the input says.
// The channel is connected on loopback to a listener of the harness's own that reads and drops
// what it is sent. Deadlines are 0 ms or far away, so "the clock moves" is one pass of the event
// loop. Each input is a list of operations: the top bits of a byte pick one, the rest is its
// argument.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <map>

#include "FuzzSupport.h"
#include "meters/MeterStatusParser.h"
#include "radio/CommandChannel.h"

namespace {
struct World {
    QTcpServer listener;
    QTcpSocket *radioSide = nullptr;
    CommandChannel channel;
    MeterTable table;
    OverrideTable overrides;
    QByteArrayList tokens;
    bool up = false;
    World() {
        channel.HandleMeterStatus = [this](const QByteArray &line) {
            return ParseMeterStatus(line, table, overrides, channel.ApiVersionNumber, tokens) !=
                   StatusResult::NotStatus;
        };
        if (!listener.listen(QHostAddress::LocalHost)) return;
        QObject::connect(&listener, &QTcpServer::newConnection, [this] {
            radioSide = listener.nextPendingConnection();
            QObject::connect(radioSide, &QTcpSocket::readyRead, [this] { radioSide->readAll(); });
        });
        QObject::connect(&channel, &CommandChannel::Connected, [this] { up = true; });
        Connect();
    }
    // Connects and waits (up to ten seconds) until both ends are there.
    void Connect() {
        up = false;
        channel.ConnectToRadio(QStringLiteral("127.0.0.1"), listener.serverPort());
        QTimer tick;  // wakes the wait below even when nothing else happens
        tick.start(10);
        for (int i = 0; i < 1000 && !(up && radioSide); ++i)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

// How each command asked for ended (by the order it was asked in), and the number it was sent
// under (-1: not sent). Every one ends exactly once.
struct Outcomes {
    std::map<int, int> ends;
    std::map<int, qint32> number;
    int asked = 0;
};

// Runs the loop until every command asked for has ended, so that none ends after the input.
void Settle(const Outcomes &out) {
    for (int pass = 0; pass < 100 && int(out.ends.size()) < out.asked; ++pass)
        QCoreApplication::processEvents();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnsureApplication();
    static World w;
    if (!w.up || !w.channel.IsConnected()) return 0;
    Outcomes out;
    QList<qint32> sent;
    auto send = [&](bool last) {
        const int id = out.asked++;
        CommandDone done = [&out, id](const CommandResult &r) {
            ++out.ends[id];
            const auto known = out.number.find(id);
            const qint32 n = known == out.number.end() ? -1 : known->second;
            // Success only on this command's own success reply; one never sent never succeeds.
            if (r.outcome == CommandResult::Success &&
                (n < 0 || !r.reply.startsWith("R" + QByteArray::number(n) + "|0")))
                __builtin_trap();
            if (n < 0 && r.outcome != CommandResult::NotSent) __builtin_trap();
        };
        const qint32 n = last ? w.channel.SendLastCommand("unsub meter all", nullptr, done)
                              : w.channel.SendCommand("sub meter all", nullptr, done);
        out.number[id] = n;  // before its done can run: that is always from the event loop
        if (n >= 0) sent.append(n);
    };
    for (size_t at = 0; at < size;) {
        const uint8_t op = data[at++];
        const int arg = op & 0x3f;
        switch (op >> 6) {
            case 0:  // a command; its deadline now (arg even) or far away
                w.channel.ReplyTimeoutMs = arg % 2 ? 60000 : 0;
                send(arg == 63);
                break;
            case 1: {  // the reply to a recent command (or one never sent), success or not
                const qint32 n = sent.isEmpty() ? arg
                                                : sent.value(sent.size() - 1 - arg % 8) +
                                                      (arg >= 48 ? arg - 56 : 0);
                const QByteArray line =
                    "R" + QByteArray::number(n) + (arg & 1 ? "|0|\n" : "|5000002D|\n");
                w.channel.OnTcpData(line);
                break;
            }
            case 2:  // the clock moves: what is due runs
                QCoreApplication::processEvents();
                break;
            case 3: {  // raw bytes from the radio, as many as the argument says
                const size_t n = std::min<size_t>(size - at, size_t(arg) + 1);
                w.channel.OnTcpData(
                    QByteArrayView(reinterpret_cast<const char *>(data + at), qsizetype(n)));
                at += n;
                break;
            }
        }
        if (w.channel.ReceiveBuffer.size() > CommandChannel::MaxLineBytes) __builtin_trap();
        if (w.channel.PendingCount() > sent.size()) __builtin_trap();
    }
    // The rest end now: nothing is left waiting, and nothing ended twice or not at all.
    w.channel.CancelPending();
    Settle(out);
    if (w.channel.PendingCount() != 0) __builtin_trap();
    if (int(out.ends.size()) != out.asked) __builtin_trap();
    for (const auto &[id, count] : out.ends)
        if (id < 0 || id >= out.asked || count != 1) __builtin_trap();
    // A command is refused after the last one until the next connection: start again.
    if (!w.channel.IsConnected() || w.channel.SendCommand("ping") < 0) {
        w.channel.Close();
        if (w.radioSide) w.radioSide->deleteLater();
        w.radioSide = nullptr;
        w.Connect();
    }
    w.channel.CancelPending();
    Settle(out);
    return 0;
}
