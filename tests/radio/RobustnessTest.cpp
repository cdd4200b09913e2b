// Whatever arrives on the wire or sits in the settings file: a defined outcome, never a crash,
// a write outside a table or unbounded memory. Seeded, so a failure repeats.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include "base/IniFile.h"
#include "base/Settings.h"
#include "meters/MeterStatusParser.h"
#include "meters/OverrideTable.h"
#include "radio/CommandChannel.h"
#include "radio/Discovery.h"
#include "radio/MeterStreamReceiver.h"
#include "support/TestSupport.h"

namespace {
// The length is drawn from 0 to maxLength inclusive, so empty arrays occur too, and every byte
// value from 0 to 255 is possible.
QByteArray RandomBytes(QRandomGenerator &rng, int maxLength) {
    QByteArray b(int(rng.bounded(maxLength + 1)), '\0');
    for (char &c : b)
        c = char(rng.bounded(256));
    return b;
}

// A fixture line with a few bytes changed to characters the grammar cares about.
QByteArray Mutate(QRandomGenerator &rng, QByteArray line) {
    // sizeof minus one leaves out the string's terminating NUL, so only the visible characters are
    // picked.
    static const char interesting[] = "#=.|-0123456789 \n\r\"removedHILOWUNITx";
    const int edits = 1 + int(rng.bounded(6));
    // The loop stops once the line is empty, since a position can only be drawn from a non-empty
    // line.
    for (int e = 0; e < edits && !line.isEmpty(); ++e) {
        const int at = int(rng.bounded(line.size()));
        // The four edit kinds are replacing one byte, inserting a long run of digits, deleting up
        // to 7 bytes, and inserting a whole field whose value is far beyond the range of a double.
        switch (rng.bounded(4)) {
            case 0:
                line[at] = interesting[rng.bounded(int(sizeof interesting) - 1)];
                break;
            case 1:
                line.insert(at, "99999999");
                break;
            case 2:
                // QByteArray::remove stops at the end of the array, so a deletion running past the
                // end just truncates the line.
                line.remove(at, int(rng.bounded(8)));
                break;
            default:
                line.insert(at, "#40000.hi=1e400#");
                break;
        }
    }
    return line;
}
}  // namespace

TEST(Robustness, RandomDatagramsNeitherCrashNorGrowTheTablePastItsBound) {
    // A fixed seed makes every run draw the same inputs, so a failure can be repeated.
    QRandomGenerator rng(20261212);
    MeterTable table;
    MeterStreamReceiver receiver(table);
    receiver.RadioAddress = "127.0.0.1";
    QByteArrayList tokens;
    for (int i = 0; i < 5000; ++i) {
        QByteArray d = RandomBytes(rng, 300);
        // For half of the datagrams long enough, bytes 14 and 15 get one of two fixed pairs
        // instead of random bytes.
        if (d.size() >= 16 && rng.bounded(2)) {
            d[14] = char(rng.bounded(2) ? 0x80 : 0xFF);
            d[15] = char(d[14] == char(0x80) ? 0x02 : 0xFF);
        }
        // The same bytes go to both the meter stream receiver and the discovery parser, and tokens
        // is reused across iterations.
        receiver.OnUdpDataIn(d, "127.0.0.1");
        DiscoveryValues v;
        ParseDiscovery(d, tokens, v);
        // An address parsed from a datagram can never be longer than the datagram itself.
        EXPECT_LE(v.ip.size(), d.size());
    }
    // However many meter numbers the random datagrams named, the table never has more than
    // MaxMeterNumber + 1 entries.
    EXPECT_LE(table.count(), MeterTable::MaxMeterNumber + 1);
}

TEST(Robustness, MangledStatusLinesKeepTheTableSound) {
    QRandomGenerator rng(7);
    QList<QByteArray> lines;
    // Only fixture lines containing "|meter" are kept, and the newline that split removed is put
    // back.
    for (const QByteArray &l : ReadFileBytes(FixturePath("status_lines.txt")).split('\n'))
        if (l.contains("|meter")) lines.append(l + '\n');
    ASSERT_FALSE(lines.isEmpty());
    MeterTable table;
    OverrideTable overrides;
    // An override is present, so mangled lines are also parsed with one registered.
    overrides.AddRangeOverride("SWR", "HI", 5);
    QByteArrayList tokens;
    for (int i = 0; i < 20000; ++i) {
        const QByteArray line = Mutate(rng, lines[int(rng.bounded(lines.size()))]);
        ParseMeterStatus(line, table, overrides, rng.bounded(3.0), tokens);
    }
    EXPECT_LE(table.count(), MeterTable::MaxMeterNumber + 1);
    // Slot 0 is not checked. Every other slot must keep its name within 32 bytes and its
    // description within 128.
    for (int i = 1; i < table.count(); ++i) {
        EXPECT_LE(table[i].Name.size(), 32);
        EXPECT_LE(table[i].Description.size(), 128);
    }
}

TEST(Robustness, ReceivedBytesInAnyPiecesStayBounded) {
    QRandomGenerator rng(3);
    CommandChannel channel;
    int statusLines = 0;
    // Lines without "|meter" are refused, and only accepted lines are counted.
    channel.HandleMeterStatus = [&](const QByteArray &line) {
        if (!line.contains("|meter")) return false;
        ++statusLines;
        return true;
    };
    for (int i = 0; i < 3000; ++i) {
        QByteArray piece = RandomBytes(rng, 400);
        // One piece in ten ends with a well-formed status line, and one in 200 carries 70000 bytes
        // with no newline.
        if (rng.bounded(10) == 0) piece += "S0|meter 1.nam=X#\n";
        if (rng.bounded(200) == 0) piece += QByteArray(70000, 'x');  // a runaway line
        channel.OnTcpData(piece);
        // The check runs after every piece, so a buffer that keeps growing fails at once rather
        // than at the end.
        ASSERT_LE(channel.ReceiveBuffer.size(), CommandChannel::MaxLineBytes + 400 + 70000);
    }
    // The leading newline ends whatever partial line the random pieces left, so the final status
    // line is split out on its own.
    channel.OnTcpData("\nS0|meter 2.nam=Y#\n");
    EXPECT_GT(statusLines, 0);
}

TEST(Robustness, AnySettingsFileLoads) {
    QRandomGenerator rng(11);
    QTemporaryDir dir;
    // The same path is rewritten on each pass, and the file goes away with the temporary
    // directory.
    const QString path = dir.filePath("dorvmeter.ini");
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes = "[Config]\r\n" + RandomBytes(rng, 400);
        // Values start with a hex prefix or a minus sign followed by random bytes, so number
        // parsing meets bad and overflowing text.
        for (const char *key : {"AvgSize=", "FontSize=0x", "ChartInterval=-"}) {
            bytes += key + RandomBytes(rng, 12) + "\n";
        }
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        Settings s;
        s.Load(path);
        // Whatever the file held, AvgSize loads within 0 to MaxAvgSize.
        EXPECT_GE(s->AvgSize, 0);
        EXPECT_LE(s->AvgSize, Settings::MaxAvgSize);
        // Whatever Load chose for Response is a value that Set accepts back.
        EXPECT_TRUE(s.Set(SettingKey::Response, s->Response));
    }
}
