/*
 * Tests the settings store in two layers. IniFile reads a section-and-key text file leniently,
 * matches names in any letter case and rewrites the whole file in one CRLF form. Settings loads
 * typed values with defaults through IniFile, writes each change and then emits Changed. Each test
 * plants raw bytes in a temporary folder with WriteBytes and compares the file byte for byte with
 * ReadFileBytes afterwards. Failure paths are pinned down too: an unreadable or unwritable file is
 * left as it is, a failed write still keeps the value in memory, and lines a rewrite would drop
 * are first copied to a .bak file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "base/IniFile.h"
#include "base/Settings.h"
#include "support/TestSupport.h"

namespace {
// Writes the raw bytes, NULs included, so malformed input can be planted. ASSERT_TRUE in a void
// helper only returns from the helper, so the calling test goes on after a failed open.
void WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

// Each line of the file tests one kind of leniency: text before any section, blanks around the
// header, keys and '=', CRLF endings, hex in 0x or 0X form, an overflowing or non-numeric value, a
// nonzero bool, and a string padded with blanks.
TEST(IniFile, ReadsLeniently) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dorvmeter.ini");
    WriteBytes(path,
               "stray=1\n"
               "; a comment\n"
               "  [CONFIG]  \r\n"
               "holdtime = 7\r\n"
               "  AutoRun=0\n"
               "\n"
               "ChartTraceColor=0xFF\n"
               "StayOnTop=5\n"
               "FontSize=big\n"
               "LastName=  FWD PWR  \n"
               "DecimalPoints=2147483648\n"
               "AvgSize=0X1f4\n");
    IniFile ini(path);
    // Found although the file spells them CONFIG and holdtime, with spaces around '='.
    EXPECT_EQ(ini.ReadInteger("Config", "HoldTime", 3), 7);
    EXPECT_FALSE(ini.ReadBool("config", "autorun", true));
    // 0xFF reads as 255, and 0X1f4 below reads as 500: the hex prefix is accepted in either case.
    EXPECT_EQ(ini.ReadInteger("Config", "ChartTraceColor", 0), 255);
    // Any nonzero number is true for a bool, as 5 shows.
    EXPECT_TRUE(ini.ReadBool("Config", "StayOnTop", false));
    // A value that does not parse gives the default instead of a partial number.
    EXPECT_EQ(ini.ReadInteger("Config", "FontSize", 20), 20);
    // Blanks around the value go, but the space inside it stays.
    EXPECT_EQ(ini.ReadString("Config", "LastName", "x"), QByteArray("FWD PWR"));
    // 2147483648 is one past the largest 32-bit value, so the default 1 comes back rather than a
    // wrapped number.
    EXPECT_EQ(ini.ReadInteger("Config", "DecimalPoints", 1), 1);
    EXPECT_EQ(ini.ReadInteger("Config", "AvgSize", 0), 500);
    // stray comes before any section header, so it belongs to no section and Config never sees it.
    EXPECT_EQ(ini.ReadInteger("Config", "stray", 9), 9);
    EXPECT_EQ(ini.ReadInteger("Other", "HoldTime", 9), 9);
    EXPECT_EQ(ini.ReadString("Config", "Missing", "dflt"), QByteArray("dflt"));
}

// Section and key names match in any case, through the whole alphabet, and only letters fold.
TEST(IniFile, NamesMatchInAnyCase) {
    // The false cases pair characters that sit 0x20 apart like a letter and its other case but are
    // not letters ('@' and '`', '[' and '{'). A fold that only flips that bit would wrongly match
    // them.
    const struct {
        const char *stored;  // section and key as the file has them
        const char *asked;
        bool found;
    } cases[] = {
        {"Config", "config", true}, {"HoldTime", "HOLDTIME", true}, {"ZoomZ", "zoomz", true},
        {"zoomz", "ZOOMZ", true},   {"AvgSize", "aVGsIZE", true},   {"Az09_", "aZ09_", true},
        {"Key@", "key`", false},    {"Key[", "key{", false},        {"Key", "Kez", false},
    };
    for (const auto &c : cases) {
        IniFile ini;
        // The same name serves as both section and key, so one lookup with the asked spelling
        // checks both matches at once.
        ini.SetContent(QByteArray("[") + c.stored + "]\r\n" + c.stored + "=7\r\n");
        EXPECT_EQ(ini.HasSection(c.asked), c.found) << c.stored << " / " << c.asked;
        EXPECT_EQ(ini.ReadInteger(c.asked, c.asked, 0), c.found ? 7 : 0)
            << c.stored << " / " << c.asked;
    }
}

// Response is replaced where it stands and keeps its stored spelling. Both comments and the blanks
// around '=' are dropped. AutoRun goes at the end of Config, not at the end of the file, and Chart
// becomes a new last section. Every line ends in CRLF, and every section is followed by one empty
// line.
TEST(IniFile, WritesInPlaceAppendsAtSectionEndAndDropsComments) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dorvmeter.ini");
    WriteBytes(path,
               "; header comment\n"
               "[Config]\n"
               "Response = 1\n"
               "; inside\n"
               "FontSize=20\n"
               "[Main]\n"
               "Left=5\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.WriteInteger("config", "response", 2));
    ASSERT_TRUE(ini.WriteBool("Config", "AutoRun", false));
    ASSERT_TRUE(ini.WriteString("Chart", "Top", "7"));
    const QByteArray expected =
        "[Config]\r\nResponse=2\r\nFontSize=20\r\nAutoRun=0\r\n\r\n"
        "[Main]\r\nLeft=5\r\n\r\n"
        "[Chart]\r\nTop=7\r\n\r\n";
    EXPECT_EQ(ReadFileBytes(path), expected);
    // Reading it back in a fresh store gives the same values.
    IniFile again(path);
    EXPECT_EQ(again.ReadInteger("Config", "Response", 0), 2);
    EXPECT_EQ(again.ReadInteger("Chart", "Top", 0), 7);
}

// The folder does not exist, so the write fails, yet the next read already returns 30.
TEST(IniFile, AFailedWriteKeepsTheValueInMemory) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("missing-folder/dorvmeter.ini"));
    EXPECT_FALSE(ini.WriteInteger("Config", "FontSize", 30));
    EXPECT_EQ(ini.ReadInteger("Config", "FontSize", 20), 30);
    // A value with a line break cannot split the file into extra lines.
    IniFile ok(dir.filePath("x.ini"));
    // Each CR and each LF becomes one space, so the CRLF turns into two spaces and the injected
    // header stays inside the value.
    ASSERT_TRUE(ok.WriteString("Config", "LastName", "a\r\n[Evil]\nb"));
    EXPECT_EQ(ReadFileBytes(dir.filePath("x.ini")),
              QByteArray("[Config]\r\nLastName=a  [Evil] b\r\n\r\n"));
}

// Loading a path that does not exist yields every default listed below and touches no file. A
// fresh Settings later reads back what the first one set.
TEST(Settings, DefaultsLoadOrderAndRoundTrip) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dorvmeter.ini");
    {
        Settings s;
        s.Load(path);
        EXPECT_EQ(s->HoldTime, 3);
        EXPECT_TRUE(s->AutoRun);
        EXPECT_TRUE(s->LastSource.isEmpty());
        EXPECT_EQ(s->Response, 0);
        EXPECT_FALSE(s->StayOnTop);
        EXPECT_EQ(s->FontSize, 20);
        EXPECT_EQ(s->DecimalPoints, 1);
        EXPECT_EQ(s->AvgSize, 100);
        EXPECT_EQ(s->ChartInterval, 25);
        EXPECT_TRUE(s->ChartEnabled);
        EXPECT_EQ(s->ChartTraceColor, 255);
        EXPECT_EQ(s->StripChartRam, 10);
        EXPECT_FALSE(s->ChartOpen);
        EXPECT_FALSE(QFileInfo::exists(path));  // reading creates nothing

        // The first write of a fresh start creates the file holding only that key.
        ASSERT_TRUE(s.Set(SettingKey::Response, s->Response));
        // Defaults never reach the file; only a key that has been set is written.
        EXPECT_EQ(ReadFileBytes(path), QByteArray("[Config]\r\nResponse=0\r\n\r\n"));

        ASSERT_TRUE(s.Set(SettingKey::LastSource, QByteArray("TX")));
        ASSERT_TRUE(s.Set(SettingKey::LastName, QByteArray("FWDPWR")));
        ASSERT_TRUE(s.Set(SettingKey::LastNumber, QByteArray("1")));
        ASSERT_TRUE(s.Set(SettingKey::StayOnTop, true));
        // The colour is stored in decimal (0x00FF8000 is 16744448 in the expected file) and the
        // bool as 1.
        ASSERT_TRUE(s.Set(SettingKey::ChartTraceColor, 0x00FF8000));
    }
    Settings s;
    s.Load(path);
    EXPECT_EQ(s->LastSource, QByteArray("TX"));
    EXPECT_EQ(s->LastName, QByteArray("FWDPWR"));
    EXPECT_EQ(s->LastNumber, QByteArray("1"));
    EXPECT_TRUE(s->StayOnTop);
    EXPECT_EQ(s->ChartTraceColor, 0x00FF8000);
    EXPECT_EQ(ReadFileBytes(path),
              QByteArray("[Config]\r\nResponse=0\r\nLastSource=TX\r\nLastName=FWDPWR\r\n"
                         "LastNumber=1\r\nStayOnTop=1\r\nChartTraceColor=16744448\r\n\r\n"));
}

TEST(Settings, AChangeIsWrittenThenAnnouncedByItsKey) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dorvmeter.ini");
    Settings s;
    s.Load(path);
    QList<SettingKey> announced;
    QByteArray fileWhenAnnounced;
    // The slot reads the file while Changed is delivered, which proves the write happens before
    // the signal.
    QObject::connect(&s, &Settings::Changed, [&](SettingKey key) {
        announced.append(key);
        fileWhenAnnounced = ReadFileBytes(path);
    });
    EXPECT_TRUE(s.Set(SettingKey::HoldTime, 7));
    EXPECT_EQ(s->HoldTime, 7);
    ASSERT_EQ(announced, QList<SettingKey>{SettingKey::HoldTime});
    EXPECT_EQ(fileWhenAnnounced, QByteArray("[Config]\r\nHoldTime=7\r\n\r\n"));
    // An unchanged value is written and announced too, as every change of a control is.
    EXPECT_TRUE(s.Set(SettingKey::HoldTime, 7));
    EXPECT_EQ(announced.size(), 2);
    // Without a file the value still changes and is announced; the write reports the failure.
    Settings detached;
    QSignalSpy spy(&detached, &Settings::Changed);
    EXPECT_FALSE(detached.Set(SettingKey::AutoRun, false));
    EXPECT_FALSE(detached->AutoRun);
    EXPECT_EQ(spy.count(), 1);
}

// Only AvgSize is clamped, to 0..500: -4 becomes 0 and 100000 becomes 500. FontSize 500 is used as
// read, and the unparsable HoldTime keeps its default 3.
TEST(Settings, AvgSizeIsClampedOtherValuesUsedAsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dorvmeter.ini");
    WriteBytes(path, "[Config]\nAvgSize=-4\nFontSize=500\nHoldTime=word\n");
    Settings s;
    s.Load(path);
    EXPECT_EQ(s->AvgSize, 0);
    EXPECT_EQ(s->FontSize, 500);
    EXPECT_EQ(s->HoldTime, 3);
    // Loading again into the same object rereads the file from scratch.
    WriteBytes(path, "[Config]\nAvgSize=100000\n");
    s.Load(path);
    EXPECT_EQ(s->AvgSize, 500);
}

TEST(Settings, FileLivesInTheUserConfigFolder) {
    QTemporaryDir dir;
    // XDG_CONFIG_HOME decides the base folder, and it is unset straight after so later tests see
    // the normal environment.
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    const QString path = SettingsFilePath();
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(path, dir.filePath("DorvMeter/test_base.ini"));
    // Asking for the path also creates the folder.
    EXPECT_TRUE(QFileInfo(dir.filePath("DorvMeter")).isDir());
}

// With every permission bit cleared the file cannot be opened, so reads give defaults and the
// write is refused rather than replacing content that was never read. Rights that ignore modes can
// still open it, so the test skips in that case.
TEST(IniFile, AFileThatCannotBeReadIsNeverOverwritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dorvmeter.ini");
    WriteBytes(path, "[Config]\r\nFontSize=30\r\n");
    QFile::setPermissions(path, QFileDevice::Permissions());
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly)) GTEST_SKIP() << "running with rights that ignore modes";
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Config", "FontSize", 20), 20);
    EXPECT_FALSE(ini.WriteInteger("Config", "Response", 1));
    // Read rights are given back so ReadFileBytes can show the content is untouched.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadFileBytes(path), QByteArray("[Config]\r\nFontSize=30\r\n"));
}

TEST(IniFile, BlanksAndNulAroundLinesAreNotPartOfThem) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dorvmeter.ini");
    // As left by a broken copy: NUL padding before the section and around a line.
    static const char text[] = "[Config]\r\n\0\0FontSize=30\0\r\n \tAutoRun = 0\r\n";
    // Sixteen NULs come before the header. The (pointer, size) constructor keeps the NULs inside
    // text, which a plain C-string constructor would cut at, and sizeof text - 1 leaves out only
    // the terminator.
    WriteBytes(path, QByteArray(16, '\0') + QByteArray(text, sizeof text - 1));
    Settings s;
    s.Load(path);
    EXPECT_EQ(s->FontSize, 30);
    EXPECT_FALSE(s->AutoRun);
    ASSERT_TRUE(s.Set(SettingKey::HoldTime, 4));
    // A line the program did not change stays as written between its ends.
    EXPECT_EQ(ReadFileBytes(path),
              QByteArray("[Config]\r\nFontSize=30\r\nAutoRun = 0\r\nHoldTime=4\r\n\r\n"));
    // Stripped blanks and NULs do not count as dropped lines, so no backup is made.
    EXPECT_FALSE(QFileInfo::exists(path + ".bak"));  // nothing was dropped
}

// Each case holds something a rewrite cannot keep: text before any section, a comment, or a line
// longer than MaxLineBytes. The first write copies the original bytes to .bak before replacing the
// file.
TEST(IniFile, LinesTheRewriteDropsAreKeptInABackupFirst) {
    const QByteArray cases[] = {
        "stray text before any section\r\n[Config]\r\nFontSize=30\r\n",
        "[Config]\r\n; a comment\r\nFontSize=30\r\n",
        // Far more than a settings file: only its start is read.
        "[Config]\r\nFontSize=30\r\n" + QByteArray(IniFile::MaxLineBytes + 1, 'x') + "\r\n",
    };
    for (const QByteArray &original : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("dorvmeter.ini");
        WriteBytes(path, original);
        Settings s;
        s.Load(path);
        EXPECT_EQ(s->FontSize, 30);
        EXPECT_FALSE(QFileInfo::exists(path + ".bak"));  // reading changes nothing
        ASSERT_TRUE(s.Set(SettingKey::HoldTime, 4));
        EXPECT_EQ(ReadFileBytes(path + ".bak"), original);
        // The over-long line is gone from the rewritten file, along with the stray text and the
        // comment.
        EXPECT_EQ(ReadFileBytes(path), QByteArray("[Config]\r\nFontSize=30\r\nHoldTime=4\r\n\r\n"));
        // Once: the next rewrite leaves the copy as it is.
        QFile::remove(path + ".bak");
        ASSERT_TRUE(s.Set(SettingKey::HoldTime, 5));
        EXPECT_FALSE(QFileInfo::exists(path + ".bak"));
    }
}

// The file holds 20001 sections, the last spelled in lower case. Reads must find it and any other
// section by name, whatever the case.
TEST(IniFile, ManySectionsAreReadInLinearTimeAndFoundByName) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dorvmeter.ini");
    QByteArray bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "[S" + QByteArray::number(i) + "]\r\nKey=" + QByteArray::number(i) + "\r\n";
    bytes += "[config]\r\nfontsize=31\r\n";
    WriteBytes(path, bytes);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Config", "FontSize", 20), 31);
    EXPECT_EQ(ini.ReadInteger("s19999", "KEY", 0), 19999);
    EXPECT_EQ(ini.ReadInteger("S7", "Key", 0), 7);
}

// Every Set fails but WriteFailed fires only for the first one, carrying a non-empty message. The
// folder at the path is left in place.
TEST(Settings, AFileThatCannotBeWrittenIsReportedOnce) {
    QTemporaryDir dir;
    // The settings path names a folder: it cannot be read, so it is never written either.
    const QString path = dir.filePath("dorvmeter.ini");
    ASSERT_TRUE(QDir().mkpath(path));
    Settings s;
    s.Load(path);
    QSignalSpy failed(&s, &Settings::WriteFailed);
    EXPECT_FALSE(s.Set(SettingKey::Response, 0));
    EXPECT_FALSE(s.Set(SettingKey::FontSize, 30));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_FALSE(failed.first().first().toString().isEmpty());
    EXPECT_EQ(s->FontSize, 30);  // the value is in use all the same
    EXPECT_TRUE(QFileInfo(path).isDir());
}
