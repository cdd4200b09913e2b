// Saving the settings file: a save that fails at any step leaves the file as it was, and a save
// merges this store's changes onto the file as it is now, so another writer's changes survive.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "base/AtomicFile.h"
#include "base/IniFile.h"
#include "base/Settings.h"
#include "support/TestSupport.h"

namespace {
void WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList FilesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

const QByteArray Original = "[Config]\r\nFontSize=20\r\nAutoRun=1\r\n\r\n";
}  // namespace

TEST(IniFileSave, AFailureAtAnyStepLeavesTheFileAsItWasAndKeepsTheChange) {
    using AtomicFile::Step;
    for (Step step : {Step::Open, Step::Write, Step::Flush, Step::Sync, Step::Rename}) {
        SCOPED_TRACE(int(step));
        QTemporaryDir dir;
        const QString path = dir.filePath("dorvmeter.ini");
        WriteBytes(path, Original);
        Settings s;
        s.Load(path);
        QSignalSpy failed(&s, &Settings::WriteFailed);
        AtomicFile::FailNextAt(step);
        EXPECT_FALSE(s.Set(SettingKey::FontSize, 30));
        EXPECT_EQ(ReadFileBytes(path), Original);
        EXPECT_EQ(FilesIn(dir.path()), QStringList{"dorvmeter.ini"});  // nothing left behind
        ASSERT_EQ(failed.count(), 1);
        EXPECT_FALSE(failed.first().first().toString().isEmpty());
        EXPECT_EQ(s->FontSize, 30);  // in use all the same
        // The next save carries the change that could not be saved.
        ASSERT_TRUE(s.Set(SettingKey::HoldTime, 4));
        EXPECT_EQ(ReadFileBytes(path),
                  QByteArray("[Config]\r\nFontSize=30\r\nAutoRun=1\r\nHoldTime=4\r\n\r\n"));
        EXPECT_EQ(failed.count(), 1);  // told once
    }
}

// A real full file system: a small tmpfs filled to the last byte (needs the right to mount).
TEST(IniFileSave, AFullDiskLeavesTheSettingsFileWhole) {
    QTemporaryDir dir;
    const QString mount = dir.filePath("small");
    ASSERT_TRUE(QDir().mkpath(mount));
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mount}) != 0)
        GTEST_SKIP() << "no right to mount a small file system here";
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute("umount", {at}); }
    } unmount{mount};
    const QString path = mount + "/dorvmeter.ini";
    WriteBytes(path, Original);
    Settings s;
    s.Load(path);
    {
        QFile filler(mount + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    QSignalSpy failed(&s, &Settings::WriteFailed);
    EXPECT_FALSE(s.Set(SettingKey::FontSize, 30));
    EXPECT_EQ(ReadFileBytes(path), Original);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.first().first().toString().contains("space"))
        << failed.first().first().toString().toStdString();
    // Room again: the change is saved with the next one.
    ASSERT_TRUE(QFile::remove(mount + "/filler"));
    ASSERT_TRUE(s.Set(SettingKey::HoldTime, 4));
    EXPECT_EQ(ReadFileBytes(path),
              QByteArray("[Config]\r\nFontSize=30\r\nAutoRun=1\r\nHoldTime=4\r\n\r\n"));
}

TEST(IniFileSave, AnotherWritersChangesSurviveAndOnOneKeyTheLastWriterWins) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dorvmeter.ini");
    WriteBytes(path, "[Config]\r\nFontSize=20\r\nColours=0\r\n\r\n[Old]\r\nA=1\r\n\r\n");
    // Two copies of the program on one file, both having read it.
    IniFile first(path), second(path);
    ASSERT_EQ(first.ReadInteger("Config", "FontSize", 0), 20);
    ASSERT_EQ(second.ReadInteger("Config", "FontSize", 0), 20);
    // An editor changes it meanwhile.
    WriteBytes(path,
               "[Config]\r\nFontSize=20\r\nColours=0\r\nDecimalPoints=3\r\n\r\n[Old]\r\nA=1\r\n\r\n"
               "[Other]\r\nKey=kept\r\n\r\n");
    ASSERT_TRUE(first.WriteInteger("Config", "FontSize", 24));
    ASSERT_TRUE(first.RemoveSection("Old"));
    ASSERT_TRUE(second.WriteInteger("Config", "Colours", 2));
    ASSERT_TRUE(second.WriteInteger("Config", "FontSize", 18));  // the same key: last one wins
    // Writing back a value as it was read is no change: the newer value on disk stays.
    ASSERT_TRUE(first.WriteInteger("Config", "Colours", 0));
    ASSERT_TRUE(first.WriteInteger("Config", "HoldTime", 4));
    EXPECT_EQ(ReadFileBytes(path),
              QByteArray("[Config]\r\nFontSize=18\r\nColours=2\r\nDecimalPoints=3\r\n"
                         "HoldTime=4\r\n\r\n[Other]\r\nKey=kept\r\n\r\n"));
    // What a store reads after its save is the file's, others' keys included.
    EXPECT_EQ(first.ReadInteger("Config", "Colours", 0), 2);
    EXPECT_FALSE(first.HasSection("Old"));
}

TEST(IniFileSave, ASaveWaitsForAnotherWritersLockAndSaysSoWhenItIsNotLetGo) {
    QTemporaryDir dir;
    const QString path = dir.filePath("dorvmeter.ini");
    WriteBytes(path, Original);
    QLockFile other(path + ".lock");
    ASSERT_TRUE(other.tryLock(0));
    IniFile ini(path);
    ini.SetLockWaitMs(20);
    EXPECT_FALSE(ini.WriteInteger("Config", "FontSize", 30));
    EXPECT_TRUE(ini.ErrorString().contains("lock"));
    EXPECT_EQ(ReadFileBytes(path), Original);
    other.unlock();
    ASSERT_TRUE(ini.WriteInteger("Config", "HoldTime", 4));
    EXPECT_EQ(ReadFileBytes(path),
              QByteArray("[Config]\r\nFontSize=30\r\nAutoRun=1\r\nHoldTime=4\r\n\r\n"));
}

// A settings path that is a link (a dotfiles folder elsewhere): the file it names is replaced,
// and the link stays a link.
TEST(IniFileSave, ALinkIsFollowedAndKept) {
    QTemporaryDir dir;
    const QString target = dir.filePath("elsewhere.ini");
    const QString link = dir.filePath("dorvmeter.ini");
    WriteBytes(target, Original);
    ASSERT_TRUE(QFile::link(target, link));
    IniFile ini(link);
    ASSERT_TRUE(ini.WriteInteger("Config", "HoldTime", 4));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadFileBytes(target),
              QByteArray("[Config]\r\nFontSize=20\r\nAutoRun=1\r\nHoldTime=4\r\n\r\n"));
}
