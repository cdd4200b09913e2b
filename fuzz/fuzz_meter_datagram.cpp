// Meter datagrams through the receiver and the reading pipeline of a described meter table.
// First byte: response, decimals, Min/Max/Delta buttons; second byte: the sender (the radio,
// another host, another form of an address); the rest is the datagram.
#include "FuzzSupport.h"
#include "base/Settings.h"
#include "meters/MeterStatusParser.h"
#include "radio/MeterStreamReceiver.h"
#include "reading/ReadingPipeline.h"

namespace {
// Counts what it is told, as a meter window would be.
struct Watcher : MeterWatcher {
    int told = 0;
    void MeterUpdated(int) override { ++told; }
};

struct World {
    MeterTable table;
    OverrideTable overrides;
    QByteArrayList tokens;
    Settings settings;
    ReadingPipeline pipeline{settings};
    MeterStreamReceiver receiver{table};
    Watcher power, swr, elsewhere;
    World() {
        receiver.Watch(19, &power);
        receiver.Watch(21, &swr);
        receiver.Watch(32767, &elsewhere);
        overrides.AddRangeOverride("SWR", "HI", 5);
        for (const char *line :
             {"S1|meter 19.src=TX-#19.num=1#19.nam=FWDPWR#19.low=0.0#19.hi=53.0#19.unit=dBm#"
              "19.fps=20#\n",
              "S1|meter 21.src=TX-#21.num=1#21.nam=SWR#21.low=1.0#21.hi=999.0#21.unit=SWR#\n",
              "S1|meter 16.src=RAD#16.num=1#16.nam=+13.8A#16.low=0#16.hi=20#16.unit=Volts#\n"})
            ParseMeterStatus(line, table, overrides, 1.4, tokens);
        receiver.RadioAddress = "127.0.0.1";
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnsureApplication();
    static World w;
    if (size < 2) return 0;
    const uint8_t mode = data[0];
    // Only the radio's own datagrams count; the others must change nothing.
    static const char *const Senders[] = {"127.0.0.1", "127.0.0.2",      "::ffff:127.0.0.1",
                                          "",          "127.0.0.1%lo",   "::1",
                                          "0.0.0.0",   "127.000.000.001"};
    const QByteArray sender = Senders[data[1] % std::size(Senders)];
    const bool fromRadio = sender == w.receiver.RadioAddress;
    w.pipeline.Response = ResponseMode(mode % 4);  // 3: a number a hand-edited file may hold
    w.settings.Set(SettingKey::DecimalPoints, int((mode >> 2) % 4));
    w.pipeline.MaxBtnClick(mode & 0x10);
    w.pipeline.MinBtnClick(mode & 0x20);
    w.pipeline.DeltaBtnClick(mode & 0x40);
    const int current = (mode & 0x80) ? 21 : 19;
    double gauge = 0;
    QString text;
    w.receiver.ReadingUpdate = [&] { w.pipeline.UpdateReading(&w.table[current], gauge, text); };
    const QByteArray datagram = Bytes(data + 2, size - 2);
    const int power = w.power.told, swr = w.swr.told;
    const bool accepted = w.receiver.OnUdpDataIn(datagram, sender);
    if (accepted && !fromRadio) __builtin_trap();
    // Told at most once a datagram for its meter, and nothing of a datagram not taken.
    if (w.power.told - power > 1 || w.swr.told - swr > 1) __builtin_trap();
    if (!accepted && (w.power.told != power || w.swr.told != swr)) __builtin_trap();
    if (w.table.count() > MeterTable::MaxMeterNumber + 1) __builtin_trap();
    return 0;
}
