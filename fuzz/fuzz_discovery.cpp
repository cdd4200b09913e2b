// Discovery datagrams through the parser and into a list of radios heard: the input is one or
// more datagrams (split at the bytes de ad be ef), listed into a list of its own, so that every
// input starts from an empty list as a program does.
#include "FuzzSupport.h"
#include "radio/RadioList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnsureApplication();
    QByteArrayList tokens;
    RadioList list;
    const QByteArray input = Bytes(data, size);
    const QByteArray separator("\xde\xad\xbe\xef", 4);
    for (qsizetype from = 0; from <= input.size();) {
        qsizetype to = input.indexOf(separator, from);
        if (to < 0) to = input.size();
        const QByteArray d = input.mid(from, to - from);
        from = to + separator.size();
        DiscoveryValues values;
        if (!ParseDiscovery(d, tokens, values)) continue;
        const TRadioRec record = ToRadioRec(values);
        if (record.ip.size() > 32 || record.nickname.size() > 32) __builtin_trap();
        const int before = list.count();
        const int row = list.Add(values);
        // Listed once: a second datagram of the same radio adds nothing.
        if (row >= 0 && (row != before || list.Add(values) != -1)) __builtin_trap();
        if (row >= 0 && list.data(list.index(row)).toString().isEmpty()) __builtin_trap();
        if (size % 2 == 0) list.SetConnectedRow(row);
    }
    if (list.count() > RadioList::MaxRadios || list.rowCount() != list.count()) __builtin_trap();
    return 0;
}
