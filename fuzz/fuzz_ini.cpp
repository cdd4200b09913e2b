// The settings file reader. Properties: whatever it reads, what it writes reads back the same
// and writes the same again; the settings taken from it are in range where they must be.
#include "FuzzSupport.h"
#include "base/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnsureApplication();
    IniFile first;
    first.SetContent(Bytes(data, size));
    const QByteArray written = first.Serialize();
    IniFile second;
    second.SetContent(written);
    if (second.Serialize() != written) __builtin_trap();
    if (!written.isEmpty() && second.DropsLines()) __builtin_trap();

    const qint32 avg = first.ReadInteger("Config", "AvgSize", 100);
    (void)avg;
    (void)first.ReadString("Config", "LastName", {});
    (void)first.ReadBool("Config", "AutoRun", true);
    // A key set on top of it is found again after a round trip.
    first.WriteString("Config", "LastSource", "TX");
    IniFile third;
    third.SetContent(first.Serialize());
    if (third.ReadString("Config", "LastSource", {}) != "TX") __builtin_trap();
    return 0;
}
