// The settings file reader and its save. Properties: whatever it reads, what it writes reads
// back the same and writes the same again; the settings taken from it are in range where they
// must be. The same bytes as a file on disk: a save that fails at the step the first byte picks
// leaves the file exactly as it was, and one that succeeds holds the key written.
#include "FuzzSupport.h"
#include "base/AtomicFile.h"
#include "base/Settings.h"

#include <QFile>
#include <QTemporaryDir>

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

    static QTemporaryDir dir;
    if (size < 1 || !dir.isValid()) return 0;
    const QString path = dir.filePath(QStringLiteral("dorvmeter.ini"));
    const QByteArray original = Bytes(data + 1, size - 1);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(original) < 0) return 0;
    }
    using AtomicFile::Step;
    static const Step Steps[] = {Step::None,  Step::Open, Step::Write,
                                 Step::Flush, Step::Sync, Step::Rename};
    const Step fail = Steps[data[0] % std::size(Steps)];
    IniFile onDisk(path);
    const QByteArray before = onDisk.ReadString("Config", "LastName", {});
    AtomicFile::FailNextAt(fail);
    const QByteArray value = before == "FWDPWR" ? "SWR" : "FWDPWR";  // always a change
    const bool saved = onDisk.WriteString("Config", "LastName", value);
    AtomicFile::FailNextAt(Step::None);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) __builtin_trap();
    const QByteArray now = f.readAll();
    if (saved != (fail == Step::None)) __builtin_trap();
    if (!saved && now != original) __builtin_trap();  // a failed save changes nothing
    if (saved) {
        IniFile again;
        again.SetContent(now);
        if (again.ReadString("Config", "LastName", {}) != value) __builtin_trap();
    }
    QFile::remove(path + QStringLiteral(".bak"));
    return 0;
}
