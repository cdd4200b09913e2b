#include <gtest/gtest.h>

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QUdpSocket>

#include "radio/MeterStreamReceiver.h"
#include "radio/MeterUdpPort.h"
#include "support/TestSupport.h"

namespace {
struct Stream {
    MeterTable table;
    MeterStreamReceiver receiver{table};
    int updates = 0;
    Stream() {
        receiver.RadioAddress = "127.0.0.1";
        receiver.ReadingUpdate = [this] { ++updates; };
    }
};

struct RealDatagram {
    QByteArray bytes;
    QList<QPair<int, int>> decoded;
};

// The captured datagrams of the fixture with their decoded pairs.
QList<RealDatagram> LoadRealDatagrams() {
    QList<RealDatagram> out;
    const QList<QByteArray> lines = ReadFileBytes(FixturePath("meter_packet_hex.txt")).split('\n');
    static const QRegularExpression pair(QStringLiteral("\\((-?\\d+),(-?\\d+)\\)"));
    for (const QByteArray &line : lines) {
        if (line.startsWith("3")) {
            out.append({FromHexText(line), {}});
        } else if (line.startsWith("# decoded:") && !out.isEmpty()) {
            auto it = pair.globalMatch(QString::fromLatin1(line));
            while (it.hasNext()) {
                const auto m = it.next();
                out.last().decoded.append({m.captured(1).toInt(), m.captured(2).toInt()});
            }
        }
    }
    return out;
}
}  // namespace

TEST(MeterStream, StoresPairsFromTheRadioOnly) {
    Stream s;
    // The worked pair: meter 261 gets -200; entries 10..260 are all-zero.
    s.table.GrowForStatus(9);
    const QByteArray d = MakeMeterDatagram({{261, -200}});
    EXPECT_EQ(d.mid(28), QByteArray("\x01\x05\xFF\x38", 4));
    EXPECT_TRUE(s.receiver.OnUdpDataIn(d, "127.0.0.1"));
    EXPECT_EQ(s.table.count(), 262);
    EXPECT_EQ(s.table[261].RawValue, -200);
    EXPECT_EQ(s.table[10].Scale, 0.0);
    EXPECT_EQ(s.table[9].Scale, 1.0);
    EXPECT_EQ(s.receiver.SampleCount, 1);
    EXPECT_EQ(s.updates, 1);

    // Wrong sender (also a name or a mapped form of the same address), wrong class: dropped.
    for (const char *sender : {"127.0.0.2", "localhost", "::ffff:127.0.0.1", "127.0.0.1 ", ""})
        EXPECT_FALSE(s.receiver.OnUdpDataIn(d, sender)) << sender;
    EXPECT_FALSE(s.receiver.OnUdpDataIn(MakeClassDatagram(40, 0xFFFF), "127.0.0.1"));
    EXPECT_FALSE(s.receiver.OnUdpDataIn(MakeClassDatagram(19, 0x8002), "127.0.0.1"));
    EXPECT_EQ(s.receiver.SampleCount, 1);
    EXPECT_EQ(s.updates, 1);
}

TEST(MeterStream, NothingIsTakenBeforeARadioIsConnected) {
    MeterTable table;
    MeterStreamReceiver receiver(table);
    EXPECT_FALSE(receiver.OnUdpDataIn(MakeMeterDatagram({{1, 5}}), ""));
    EXPECT_FALSE(receiver.OnUdpDataIn(MakeMeterDatagram({{1, 5}}), "127.0.0.1"));
    EXPECT_EQ(table.count(), 0);
}

TEST(MeterStream, PairCountAndUpdatesPerDatagram) {
    Stream s;
    // 28 bytes: no pair, but one sample and one update.
    EXPECT_TRUE(s.receiver.OnUdpDataIn(MakeClassDatagram(28, 0x8002), "127.0.0.1"));
    EXPECT_EQ(s.table.count(), 0);
    EXPECT_EQ(s.receiver.SampleCount, 1);
    EXPECT_EQ(s.updates, 1);
    // 35 bytes: one pair, three trailing bytes ignored.
    QByteArray d = MakeMeterDatagram({{3, 7}}) + QByteArray("\x00\x09\x00", 3);
    EXPECT_TRUE(s.receiver.OnUdpDataIn(d, "127.0.0.1"));
    EXPECT_EQ(s.table.count(), 4);
    EXPECT_EQ(s.table[3].RawValue, 7);
    // Later pair for the same meter wins; 100 pairs make one update.
    QList<QPair<int, int>> many;
    for (int i = 0; i < 100; ++i)
        many.append({5, i});
    EXPECT_TRUE(s.receiver.OnUdpDataIn(MakeMeterDatagram(many), "127.0.0.1"));
    EXPECT_EQ(s.table[5].RawValue, 99);
    EXPECT_EQ(s.updates, 3);
    EXPECT_EQ(s.receiver.SampleCount, 3);
}

TEST(MeterStream, HostileNumbersNeverWriteOutsideTheTable) {
    Stream s;
    // 0x8000..0xFFFF read negative: skipped, the other pairs are stored.
    EXPECT_TRUE(
        s.receiver.OnUdpDataIn(MakeMeterDatagram({{0x8000, 1}, {0xFFFF, 2}, {2, 3}}), "127.0.0.1"));
    EXPECT_EQ(s.table.count(), 3);
    EXPECT_EQ(s.table[2].RawValue, 3);
    // The largest number grows the table to 32768 entries and no further.
    EXPECT_TRUE(s.receiver.OnUdpDataIn(MakeMeterDatagram({{0x7FFF, -32768}}), "127.0.0.1"));
    EXPECT_EQ(s.table.count(), 32768);
    EXPECT_EQ(s.table[32767].RawValue, -32768);
}

TEST(MeterStream, RealDatagramsDecodeAsCaptured) {
    const QList<RealDatagram> real = LoadRealDatagrams();
    ASSERT_EQ(real.size(), 43);
    Stream s;
    for (const RealDatagram &r : real) {
        ASSERT_TRUE(s.receiver.OnUdpDataIn(r.bytes, "127.0.0.1"));
        ASSERT_FALSE(r.decoded.isEmpty());
        for (const auto &p : r.decoded)
            EXPECT_EQ(s.table[p.first].RawValue, p.second);
    }
    EXPECT_EQ(s.receiver.SampleCount, 43);
    EXPECT_EQ(s.updates, 43);
}

class MeterUdpPortModes : public ::testing::TestWithParam<MeterUdpPort::ReceiveMode> {};

// Both ways of fetching a pass' datagrams, wherever both are built.
INSTANTIATE_TEST_SUITE_P(Receive, MeterUdpPortModes,
                         ::testing::Values(MeterUdpPort::ReceiveMode::Portable,
                                           MeterUdpPort::ReceiveMode::Batched),
                         [](const auto &info) {
                             return info.param == MeterUdpPort::ReceiveMode::Portable
                                        ? std::string("Portable")
                                        : std::string("Batched");
                         });

TEST_P(MeterUdpPortModes, ReceivesRealDatagramsOverLoopback) {
    Stream s;
    MeterUdpPort port(s.receiver);
    if (GetParam() == MeterUdpPort::ReceiveMode::Batched && !MeterUdpPort::BatchedAvailable)
        GTEST_SKIP() << "no batched receive on this system";
    port.SetReceiveMode(GetParam());
    ASSERT_EQ(port.Mode(), GetParam());
    // Find a free port the way the program does: upward until a bind succeeds.
    quint16 p = 40000;
    while (!port.Activate(p))
        ASSERT_LT(++p, 41000);
    ASSERT_TRUE(port.Active());
    port.SetDelivery(true);

    const QList<RealDatagram> real = LoadRealDatagrams();
    QUdpSocket radio;
    ASSERT_TRUE(radio.bind(QHostAddress::LocalHost, 0));
    // More than one pass' worth, so the rest must be picked up on later passes.
    const int rounds = 10;
    for (int i = 0; i < rounds; ++i) {
        for (const RealDatagram &r : real)
            ASSERT_EQ(radio.writeDatagram(r.bytes, QHostAddress::LocalHost, p), r.bytes.size());
    }
    const int expected = rounds * real.size();
    ASSERT_TRUE(WaitUntil([&] { return s.receiver.SampleCount == expected; }));
    for (const auto &pair : real.last().decoded)
        EXPECT_EQ(s.table[pair.first].RawValue, pair.second);

    // A datagram from another loopback address is not the radio's.
    QUdpSocket stranger;
    if (stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0)) {
        stranger.writeDatagram(MakeMeterDatagram({{1, 42}}), QHostAddress::LocalHost, p);
        radio.writeDatagram(MakeMeterDatagram({{2, 43}}), QHostAddress::LocalHost, p);
        ASSERT_TRUE(WaitUntil([&] { return s.receiver.SampleCount == expected + 1; }));
        EXPECT_EQ(s.table[2].RawValue, 43);
        EXPECT_NE(s.table[1].RawValue, 42);
    }

    // With delivery off, datagrams are read and dropped.
    port.SetDelivery(false);
    radio.writeDatagram(MakeMeterDatagram({{2, 44}}), QHostAddress::LocalHost, p);
    port.SetDelivery(true);
    radio.writeDatagram(MakeMeterDatagram({{2, 45}}), QHostAddress::LocalHost, p);
    ASSERT_TRUE(WaitUntil([&] { return s.table[2].RawValue == 45; }));
}

TEST(MeterUdpPort, BindingATakenPortFails) {
    Stream s;
    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress::AnyIPv4, 0));
    MeterUdpPort port(s.receiver);
    EXPECT_FALSE(port.Activate(other.localPort()));
    EXPECT_FALSE(port.Active());
}

TEST(MeterStream, WatchersAreToldOnlyOfTheirMetersOncePerDatagram) {
    Stream s;
    struct Recorder : MeterWatcher {
        QList<int> told;
        void MeterUpdated(int meter) override { told.append(meter); }
    } a, b, idle;
    s.receiver.Watch(19, &a);
    s.receiver.Watch(21, &a);
    s.receiver.Watch(19, &b);
    s.receiver.Watch(19, &b);  // twice is once
    s.receiver.Watch(500, &idle);
    s.receiver.Watch(0, &idle);      // entry 0 is never a meter
    s.receiver.Watch(-3, &idle);     // nor is a negative number
    s.receiver.Watch(40000, &idle);  // nor one the stream cannot carry

    ASSERT_TRUE(
        s.receiver.OnUdpDataIn(MakeMeterDatagram({{19, 1}, {20, 2}, {19, 3}}), "127.0.0.1"));
    EXPECT_EQ(a.told, (QList<int>{19}));
    EXPECT_EQ(b.told, (QList<int>{19}));
    EXPECT_EQ(s.table[19].RawValue, 3);  // told after every pair was stored
    EXPECT_EQ(s.updates, 1);             // the main reading update still runs once

    ASSERT_TRUE(s.receiver.OnUdpDataIn(MakeMeterDatagram({{21, 5}, {20, 6}}), "127.0.0.1"));
    EXPECT_EQ(a.told, (QList<int>{19, 21}));
    EXPECT_EQ(b.told, (QList<int>{19}));
    EXPECT_TRUE(idle.told.isEmpty());

    s.receiver.Unwatch(&a);
    ASSERT_TRUE(s.receiver.OnUdpDataIn(MakeMeterDatagram({{19, 7}, {21, 8}}), "127.0.0.1"));
    EXPECT_EQ(a.told, (QList<int>{19, 21}));
    EXPECT_EQ(b.told, (QList<int>{19, 19}));
    // A datagram from another sender tells nobody.
    EXPECT_FALSE(s.receiver.OnUdpDataIn(MakeMeterDatagram({{19, 9}}), "127.0.0.2"));
    EXPECT_EQ(b.told.size(), 2);
}
