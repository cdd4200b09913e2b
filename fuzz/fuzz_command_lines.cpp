// What the radio sends on the command connection, in pieces of any size: line assembly, replies,
// version lines and status lines. The first byte sets the piece size.
#include "FuzzSupport.h"
#include "meters/MeterStatusParser.h"
#include "radio/CommandChannel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnsureApplication();
    if (size < 1) return 0;
    const qsizetype piece = 1 + data[0] % 64;
    MeterTable table;
    OverrideTable overrides;
    QByteArrayList tokens;
    CommandChannel channel;
    channel.HandleMeterStatus = [&](const QByteArray &line) {
        return ParseMeterStatus(line, table, overrides, channel.ApiVersionNumber, tokens) !=
               StatusResult::NotStatus;
    };
    const QByteArray bytes = Bytes(data + 1, size - 1);
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        channel.OnTcpData(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at)));
    // An unfinished line never grows past its cap.
    if (channel.ReceiveBuffer.size() > CommandChannel::MaxLineBytes) __builtin_trap();
    for (qint32 n = 0; n < 4; ++n)
        (void)channel.ReplyOf(n);
    return 0;
}
