// Discovery datagrams through the parser and the controller, listing and connecting.
#include "FuzzSupport.h"
#include "radio/DiscoveryController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnsureApplication();
    static RadioTable radios;
    static QByteArrayList tokens;
    static QByteArrayList list;
    const QByteArray datagram = Bytes(data, size);

    DiscoveryValues values;
    if (ParseDiscovery(datagram, tokens, values)) {
        const TRadioRec record = ToRadioRec(values);
        if (record.ip.size() > 32 || record.nickname.size() > 32) __builtin_trap();
        (void)DisplayText(values);
    }

    // The controller in either mode, with a list of the harness's own; radios accumulate
    // from input to input, as a long run of broadcasts would.
    DiscoveryController c(radios, tokens);
    c.DiscoveryOpen = true;
    c.AutoRun = [size] { return size % 2 == 0; };
    c.ConnectRadio = [](const QByteArray &, const QByteArray &, const TRadioRec &) {};
    c.ListContains = [](const QByteArray &t) {
        for (const QByteArray &e : list)
            if (SameDisplayText(e, t)) return true;
        return false;
    };
    c.AddListEntry = [](const QByteArray &t, int) { list.append(t); };
    c.ClearList = [] { list.clear(); };
    c.PreferredSerial = size % 3 == 0 ? QByteArray("1111-2222-3333-4444") : QByteArray();
    c.OnDiscoveryData(datagram);
    if (radios.RadioCount > DiscoveryController::MaxRadios ||
        list.size() > DiscoveryController::MaxRadios)
        __builtin_trap();
    return 0;
}
