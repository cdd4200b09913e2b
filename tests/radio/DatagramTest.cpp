/*
 * Checks the big-endian word readers and the length and class-word tests that sort datagrams into
 * meter and discovery packets.
 */
#include <gtest/gtest.h>

#include "radio/Datagram.h"
#include "support/TestSupport.h"

TEST(Datagram, ReadersAreBigEndian) {
    const QByteArray d("\xFF\xFE\x01\x05", 4);
    // Positions count from 1. Position 1 reads bytes 0xFF,0xFE as 0xFFFE, which is 65534 unsigned
    // and -2 signed. Position 3 reads 0x01,0x05 as 261 either way.
    EXPECT_EQ(ReadWordBE(d, 1), 65534);
    EXPECT_EQ(ReadSmallintBE(d, 1), -2);
    EXPECT_EQ(ReadWordBE(d, 3), 261);
    EXPECT_EQ(ReadSmallintBE(d, 3), 261);
}

TEST(Datagram, ClassTestsNeedTwentyBytesAndTheWholeWord) {
    EXPECT_FALSE(IsMeterPacket(MakeClassDatagram(19, 0x8002)));
    EXPECT_TRUE(IsMeterPacket(MakeClassDatagram(20, 0x8002)));
    EXPECT_FALSE(IsDiscoveryPacket(MakeClassDatagram(19, 0xFFFF)));
    EXPECT_TRUE(IsDiscoveryPacket(MakeClassDatagram(20, 0xFFFF)));
    EXPECT_FALSE(IsMeterPacket(QByteArray()));
    EXPECT_FALSE(IsDiscoveryPacket(QByteArray()));
    // 0x0280 is the meter class word with its two bytes swapped, so a match needs both bytes in
    // big-endian order.
    EXPECT_FALSE(IsMeterPacket(MakeClassDatagram(28, 0x0280)));
    EXPECT_FALSE(IsDiscoveryPacket(MakeClassDatagram(28, 0x0280)));
    // Spectrum classes share the meter port and are neither kind.
    EXPECT_FALSE(IsMeterPacket(MakeClassDatagram(28, 0x8003)));
    EXPECT_FALSE(IsDiscoveryPacket(MakeClassDatagram(28, 0x8002)));
    EXPECT_FALSE(IsMeterPacket(MakeClassDatagram(28, 0xFFFF)));
}
