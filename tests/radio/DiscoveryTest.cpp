/*
 * Tests the discovery parser end to end. Payload lines from a fixture are unescaped, have
 * documentation addresses turned into loopback, get a captured header put in front, and then go
 * through ParseDiscovery into DiscoveryValues. Further tests check whole captured datagrams, the
 * rules for single key=value words, and the rejection of other datagram classes. The last tests
 * cover the display text built from the values and its case-insensitive comparison.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QUdpSocket>

#include "radio/Datagram.h"
#include "radio/Discovery.h"
#include "support/TestSupport.h"

namespace {
// A real discovery header as captured (class 0xFFFF); its printable bytes are "8P-SLa6\"".
const QByteArray RealHeader =
    FromHexText("3850008e 00000800 00001c2d 534cffff 61369922 00000000 00000000");

// The documentation addresses of the samples, replaced so nothing is ever sent to them.
QByteArray ToLoopback(QByteArray text) {
    static const QRegularExpression doc(
        QStringLiteral("(192\\.0\\.2|198\\.51\\.100|203\\.0\\.113)\\.\\d+"));
    // Latin-1 maps each byte to one character and back, so bytes outside ASCII pass through
    // unchanged.
    return QString::fromLatin1(text).replace(doc, QStringLiteral("127.0.0.1")).toLatin1();
}

// Turns only the two escapes the fixture uses, the text \x00 and \x7f, into a NUL and a DEL byte;
// any other backslash stays as written.
QByteArray Unescape(const QByteArray &line) {
    QByteArray out = line;
    out.replace("\\x00", QByteArray(1, '\0'));
    out.replace("\\x7f", QByteArray(1, '\x7f'));
    return out;
}

// The payloads of the fixture, tagged by the letter in the comment above each.
QList<QPair<QByteArray, QByteArray>> LoadPayloads() {
    // Each payload line takes the tag of the latest "# [X]" line above it, and a payload before
    // any tag line gets an empty tag.
    QList<QPair<QByteArray, QByteArray>> out;
    QByteArray tag;
    static const QRegularExpression tagLine(QStringLiteral("^# \\[(\\w+)\\]"));
    for (const QByteArray &line :
         ReadFileBytes(FixturePath("discovery_payloads.txt")).split('\n')) {
        const auto m = tagLine.match(QString::fromLatin1(line));
        // The tag line itself starts with '#', so it is skipped just below after setting the tag.
        if (m.hasMatch()) tag = m.captured(1).toLatin1();
        if (line.isEmpty() || line.startsWith('#')) continue;
        out.append({tag, ToLoopback(Unescape(line))});
    }
    return out;
}

// The header is 28 bytes of hex, so the payload starts at byte 28.
QByteArray WithHeader(const QByteArray &payload) {
    return RealHeader + payload;
}

// EXPECT rather than ASSERT, so a failed parse is reported but the values are still returned; the
// token list is discarded.
DiscoveryValues Parse(const QByteArray &datagram) {
    QByteArrayList tokens;
    DiscoveryValues v;
    EXPECT_TRUE(ParseDiscovery(datagram, tokens, v));
    return v;
}

// The trailing NUL ends the words as in a real announcement. Callers put a space in front so the
// first word stays apart from the header's last bytes.
QByteArray Announce(const QByteArray &words) {
    return WithHeader(words + QByteArray(1, '\0'));
}
}  // namespace

TEST(Discovery, RealPayloadsOfEveryFirmwareGeneration) {
    const auto payloads = LoadPayloads();
    // Only seven tags are checked field by field; the loop further down runs every payload,
    // including those without an entry here.
    ASSERT_GE(payloads.size(), 9);
    const struct {
        const char *tag;
        const char *dpv, *model, *serial, *version, *nickname, *callsign, *status, *inuse_ip,
            *inuse_host;
    } expected[] = {
        {"A", "3.0.0.1", "RADIO-6500M", "1111-2222-3333-4444", "3.2.39.3374", "HomeRig", "N0CALL",
         "Available", "", ""},
        {"B", "3.0.0.1", "RADIO-6500M", "1111-2222-3333-4444", "3.2.39.3374", "HomeRig", "N0CALL",
         "Available", "127.0.0.1", ""},
        {"D", "3.0.0.1", "RADIO-6500M", "1111-2222-3333-4444", "3.2.39.3374", "HomeRig", "N0CALL",
         "In_Use", "127.0.0.1,127.0.0.1", "office-linux.example.com,radio-panel.example.com"},
        {"E", "3.0.0.2", "RADIO-6300", "5555-6666-7777-8888", "3.5.9.22963", "Remote", "N1CALL",
         "Available", "", ""},
        {"G", "2.0.0.3", "RADIO-6300", "9999-0000-1111-2222", "2.4.9.115", "Nick", "N3CALL",
         "Available", "", ""},
        {"H", "3.1.0.2", "RADIO-6500", "1212-3434-5656-7878", "4.1.5.39794", "Lake", "N4CALL",
         "Available", "", ""},
        {"I", "3.1.0.4", "RADIO-8500M", "2323-4545-6767-8989", "4.2.20.41343", "HomeRig", "N0CALL",
         "Available", "", ""},
    };
    for (const auto &e : expected) {
        const auto it = std::find_if(payloads.begin(), payloads.end(),
                                     [&](const auto &p) { return p.first == e.tag; });
        // ASSERT ends the test when a tag is missing from the fixture, because the lines below
        // would otherwise dereference end().
        ASSERT_NE(it, payloads.end()) << e.tag;
        const DiscoveryValues v = Parse(WithHeader(it->second));
        EXPECT_EQ(v.discovery_protocol_version, e.dpv) << e.tag;
        EXPECT_EQ(v.model, e.model) << e.tag;
        EXPECT_EQ(v.serial, e.serial) << e.tag;
        EXPECT_EQ(v.version, e.version) << e.tag;
        EXPECT_EQ(v.nickname, e.nickname) << e.tag;
        EXPECT_EQ(v.callsign, e.callsign) << e.tag;
        // The ip is the same for every sample because ToLoopback rewrote each address.
        EXPECT_EQ(v.ip, "127.0.0.1") << e.tag;
        EXPECT_EQ(v.port, "4992") << e.tag;
        EXPECT_EQ(v.status, e.status) << e.tag;
        EXPECT_EQ(v.inuse_ip, e.inuse_ip) << e.tag;
        EXPECT_EQ(v.inuse_host, e.inuse_host) << e.tag;
    }
    // Every payload parses to a listed radio; the longest value is cut in the record only.
    for (const auto &p : payloads) {
        const DiscoveryValues v = Parse(WithHeader(p.second));
        // The display text is ip:port, then a space, then model, serial, callsign and nickname
        // joined by two spaces each.
        EXPECT_EQ(DisplayText(v), "127.0.0.1:4992 " + v.model + "  " + v.serial + "  " +
                                      v.callsign + "  " + v.nickname)
            << p.first.constData();
        const TRadioRec r = ToRadioRec(v);
        // The record keeps at most 32 bytes of inuse_host, while DiscoveryValues keeps the whole
        // value.
        EXPECT_EQ(r.inuse_host.bytes(), v.inuse_host.left(32)) << p.first.constData();
    }
}

TEST(Discovery, WholeCapturedDatagramsIncludingHeaderAndPadding) {
    const QList<QByteArray> lines =
        ReadFileBytes(FixturePath("discovery_packet_hex.txt")).split('\n');
    int seen = 0;
    for (const QByteArray &line : lines) {
        // Hex lines holding a whole datagram are at least 200 characters long; shorter lines and
        // comment lines are skipped.
        if (line.startsWith('#') || line.size() < 200) continue;
        const QByteArray d = FromHexText(line);
        ASSERT_TRUE(IsDiscoveryPacket(d));
        // Captured datagrams are padded to a multiple of four bytes.
        EXPECT_EQ(d.size() % 4, 0);
        QByteArrayList tokens;
        DiscoveryValues v;
        ASSERT_TRUE(ParseDiscovery(d, tokens, v));
        // The header's printable bytes lead the first word, which still matches its key.
        EXPECT_TRUE(tokens.first().startsWith("8")) << tokens.first().constData();
        EXPECT_EQ(v.discovery_protocol_version, "3.0.0.1");
        EXPECT_EQ(v.model, "RADIO-6500M");
        EXPECT_EQ(v.port, "4992");
        // The first capture carries an empty handle list and the second carries one handle.
        EXPECT_EQ(tokens.last(), seen == 0 ? QByteArray("gui_client_handles=")
                                           : QByteArray("gui_client_handles=0x10C05077"));
        ++seen;
    }
    // Exactly two captures must be found, so a fixture with dropped lines fails here.
    EXPECT_EQ(seen, 2);
}

TEST(Discovery, WordRules) {
    const struct {
        const char *name;
        QByteArray words;
        // A pointer to member lets one loop check a different field per case, for example
        // &DiscoveryValues::port for the port cases.
        QByteArray DiscoveryValues::*field;
        QByteArray value;
    } cases[] = {
        {"key after header characters", "abcdiscovery_protocol_version=3.0",
         &DiscoveryValues::discovery_protocol_version, "3.0"},
        {"other keys only at the start", "xip=1", &DiscoveryValues::ip, ""},
        {"value keeps further =", "nickname=a=b", &DiscoveryValues::nickname, "a=b"},
        {"empty value", "model=", &DiscoveryValues::model, ""},
        {"key need not end at =", "portal=7", &DiscoveryValues::port, "7"},
        {"last match wins", "port=1 port=2", &DiscoveryValues::port, "2"},
        {"case-sensitive keys", "Model=X", &DiscoveryValues::model, ""},
        {"no = is no value", "model", &DiscoveryValues::model, ""},
        {"two spaces", "model=A  serial=B", &DiscoveryValues::serial, "B"},
        {"tab and high bytes dropped", "nickname=Ho\tme\xC3\xA9Rig", &DiscoveryValues::nickname,
         "HomeRig"},
        {"DEL dropped", "nickname=Office\x7fPC", &DiscoveryValues::nickname, "OfficePC"},
        {"NUL inside dropped", QByteArray("callsign=N0\0CALL", 16), &DiscoveryValues::callsign,
         "N0CALL"},
        {"unknown keys ignored", "gui_client_ips=1 max_slices=4 ip=127.0.0.1", &DiscoveryValues::ip,
         "127.0.0.1"},
        {"inuse_ip is not ip", "inuse_ip=127.0.0.1", &DiscoveryValues::ip, ""},
        {"version is not max_licensed_version", "max_licensed_version=v3",
         &DiscoveryValues::version, ""},
    };
    for (const auto &c : cases) {
        // The leading space separates the word from the header's last bytes, so only the listed
        // word decides the field.
        const DiscoveryValues v = Parse(Announce(" " + c.words));
        EXPECT_EQ(v.*c.field, c.value) << c.name;
    }
}

TEST(Discovery, OnlyDiscoveryDatagramsAreRead) {
    QByteArrayList tokens;
    DiscoveryValues v;
    v.model = "stale";
    EXPECT_FALSE(ParseDiscovery(MakeClassDatagram(19, 0xFFFF), tokens, v));
    // A rejected datagram still clears the values, so no stale field survives a failed parse.
    EXPECT_TRUE(v.model.isEmpty());
    EXPECT_FALSE(ParseDiscovery(MakeMeterDatagram({{1, 2}}), tokens, v));
    EXPECT_FALSE(ParseDiscovery(QByteArray(), tokens, v));
    // A 20-byte discovery datagram with no words parses as true, with every field left empty.
    EXPECT_TRUE(ParseDiscovery(MakeClassDatagram(20, 0xFFFF), tokens, v));
    // Nothing shown: a colon followed by seven spaces.
    EXPECT_EQ(DisplayText(v), ":       ");
}

TEST(Discovery, DisplayTextsCompareWithoutLetterCase) {
    // Only letter case may differ; an extra character, as in HomeRig2, makes the texts unequal.
    EXPECT_TRUE(SameDisplayText("127.0.0.1:4992 radio  s  n0call  homerig",
                                "127.0.0.1:4992 RADIO  S  N0CALL  HomeRig"));
    EXPECT_FALSE(SameDisplayText("127.0.0.1:4992 RADIO  S  N0CALL  HomeRig",
                                 "127.0.0.1:4992 RADIO  S  N0CALL  HomeRig2"));
}
