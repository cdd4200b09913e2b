// A small INI store: ordered keys, case-insensitive section and key names, CR LF line ends.
// Texts are bytes, one per character. Every write is saved at once by merging: under an
// advisory lock the file is read as it is now on disk, the keys and sections this store changed
// are applied to it, and the result replaces the file in one step. Another program's (or
// another copy's) changes to other keys survive; on one key the last writer wins. A save that
// fails leaves the file as it was and keeps the changes for the next save.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

class IniFile {
public:
    // A line longer than this, or a file holding more than MaxKeptBytes of lines, is not a
    // settings file of ours: reading stops there, and the file is kept as a backup copy
    // ("<file>.bak") before the first rewrite, as for any file with lines a rewrite drops.
    static constexpr qsizetype MaxLineBytes = 4096;
    static constexpr qsizetype MaxKeptBytes = 1024 * 1024;
    // What is read of a file at most: enough for every line that can be kept.
    static constexpr qsizetype MaxReadBytes = MaxKeptBytes + MaxLineBytes + 2;

    IniFile() = default;
    explicit IniFile(const QString &path) : path_(path) {}

    // Setting a path discards the in-memory copy; the file is read at the next access.
    void SetPath(const QString &path);
    // Takes bytes as the file's content, without a file (nothing is ever written).
    void SetContent(const QByteArray &bytes);
    // Whether the content holds lines that a rewrite drops (they go to the backup copy first).
    bool DropsLines() {
        ensureLoaded();
        return dropsLines_;
    }
    QString Path() const { return path_; }

    // Reads return def when the key is missing or its value does not read as wanted.
    qint32 ReadInteger(QByteArrayView section, QByteArrayView key, qint32 def);
    bool ReadBool(QByteArrayView section, QByteArrayView key, bool def);
    QByteArray ReadString(QByteArrayView section, QByteArrayView key, const QByteArray &def);
    bool HasKey(QByteArrayView section, QByteArrayView key);
    bool HasSection(QByteArrayView section);
    // Every section's name in the file's order, a name that heads two sections twice. Reads and
    // writes go to the first section of a name; a later one of the same name is kept as it
    // stands, never merged into the first.
    QList<QByteArray> SectionNames();
    // Removes the section with all its keys and rewrites the file; false (logged) when the file
    // could not be written. A section that does not exist changes nothing.
    bool RemoveSection(QByteArrayView section);

    // Writes change the in-memory copy and then rewrite the whole file; false (logged) when the
    // file could not be written, in which case the in-memory value stays changed.
    bool WriteInteger(QByteArrayView section, QByteArrayView key, qint32 value);
    bool WriteBool(QByteArrayView section, QByteArrayView key, bool value);
    bool WriteString(QByteArrayView section, QByteArrayView key, QByteArrayView value);

    // Holds back the rewrites of the writes that follow until as many Release() calls: many keys
    // written together cost one rewrite. Release returns false (logged) when the one rewrite
    // could not be written; true when nothing was waiting.
    void Hold() { ++held_; }
    bool Release();

    // Why the last write failed.
    QString ErrorString() const { return error_; }

    // How long a save waits for another writer's lock before it fails (tests shorten it).
    void SetLockWaitMs(int ms) { lockWaitMs_ = ms; }

    // The file's bytes as the next write would produce them.
    QByteArray Serialize();

    // Parses an integer as stored: decimal, or hexadecimal after "0x"/"0X".
    static bool ParseStoredInteger(QByteArrayView text, qint32 &out);

private:
    struct Entry {
        QByteArray key;
        QByteArray value;
        bool hasValue = true;  // a line without '=' is kept as it stood
        QByteArray line;       // the line as read, written back while the value is unchanged
    };
    struct Section {
        QByteArray name;
        QVector<Entry> entries;
        QByteArray header;  // the header line as read
    };
    // A change made here and not yet saved: a key set, or a whole section removed.
    struct Change {
        bool remove = false;
        QByteArray section, key, value;
    };

    void ensureLoaded();
    // Parses bytes; more: the file went on beyond them.
    void take(QByteArray bytes, bool more);
    void parse(const QByteArray &bytes);
    Section *findSection(QByteArrayView name);
    Section *addSection(QByteArrayView name);
    Entry *findEntry(QByteArrayView section, QByteArrayView key);
    bool setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    void apply(const Change &c);
    bool removeInMemory(QByteArrayView section);
    bool save();
    bool merge();

    QString path_;
    QString error_;
    bool loaded_ = false;
    bool unreadable_ = false;  // the file exists but could not be read: never overwritten
    bool dropsLines_ = false;  // the file holds lines that the next rewrite drops
    bool backedUp_ = false;    // ... and they are kept in the backup copy
    bool wrote_ = false;       // this store has saved the file
    int held_ = 0;             // Hold() calls not yet released
    bool pending_ = false;     // a write was held back
    int lockWaitMs_ = 5000;
    QVector<Change> changes_;  // made here since the last save, in order
    QVector<Section> sections_;
    QHash<QByteArray, int> sectionIndex_;  // names folded to lower case -> index
};
