#include "base/IniFile.h"

#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>

#include "base/AtomicFile.h"
#include "base/TextUtil.h"

Q_LOGGING_CATEGORY(lcIni, "dorv.settings")

namespace {
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Section and key names match without regard to letter case.
bool SameName(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

QByteArray NameKey(QByteArrayView name) {
    QByteArray key(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        key[i] = AsciiLower(name[i]);
    return key;
}

// Blanks around a line are not part of it; NUL counts as one (editors and broken copies pad
// with them).
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\0';
}

QByteArrayView TrimBlanksAndNul(QByteArrayView v) {
    while (!v.isEmpty() && IsBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && IsBlank(v.back()))
        v.chop(1);
    return v;
}
}  // namespace

void IniFile::SetPath(const QString &path) {
    path_ = path;
    loaded_ = false;
    unreadable_ = false;
    dropsLines_ = false;
    backedUp_ = false;
    wrote_ = false;
    changes_.clear();
    sections_.clear();
    sectionIndex_.clear();
}

void IniFile::SetContent(const QByteArray &bytes) {
    SetPath(QString());
    loaded_ = true;
    const qsizetype readable = MaxReadBytes;
    take(bytes.left(readable), bytes.size() > readable);
}

void IniFile::take(QByteArray bytes, bool more) {
    if (more) {
        dropsLines_ = true;
        bytes.truncate(bytes.lastIndexOf('\n') + 1);  // no line cut in half
    }
    parse(bytes);
}

void IniFile::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    sections_.clear();
    sectionIndex_.clear();
    QFile f(path_);
    if (path_.isEmpty() || !f.exists()) return;
    if (!f.open(QIODevice::ReadOnly)) {
        // Writing now would replace the file with the few keys written this run.
        qCWarning(lcIni) << "cannot read" << path_ << f.errorString() << "- it is left as it is";
        unreadable_ = true;
        return;
    }
    // Never more than a settings file can hold: a huge or corrupt file costs neither memory nor
    // start-up time, and its whole content survives in the backup copy.
    const QByteArray bytes = f.read(MaxReadBytes);
    take(bytes, !f.atEnd());
}

void IniFile::parse(const QByteArray &bytes) {
    // Room for as many sections as there are lines that could open one: no rehashing.
    sectionIndex_.reserve(bytes.count('['));
    Section *current = nullptr;
    qsizetype kept = 0;
    for (qsizetype pos = 0; pos < bytes.size();) {
        qsizetype lf = bytes.indexOf('\n', pos);
        if (lf < 0) lf = bytes.size();
        const QByteArrayView line =
            TrimBlanksAndNul(QByteArrayView(bytes.constData() + pos, lf - pos));
        pos = lf + 1;
        if (line.isEmpty()) continue;
        kept += line.size();
        if (line.size() > MaxLineBytes || kept > MaxKeptBytes) {
            // No settings file of ours holds such lines: whatever else is in it stays in the
            // backup copy, the rest is not kept in memory.
            qCWarning(lcIni) << path_ << "is larger than a settings file; only its start is read";
            dropsLines_ = true;
            return;
        }
        if (line.startsWith(';')) {  // a comment: dropped at the next write
            dropsLines_ = true;
            continue;
        }
        if (line.startsWith('[') && line.endsWith(']')) {
            const QByteArrayView name = TrimBlanksAndNul(line.sliced(1, line.size() - 2));
            if (findSection(name)) {
                // A second section of a name stays a section of its own, as it stood: merging
                // it into the first would change what both say.
                sections_.append({name.toByteArray(), {}, {}});
                current = &sections_.last();
            } else {
                current = addSection(name);
            }
            current->header = line.toByteArray();
            continue;
        }
        if (!current) {  // lines before the first section are dropped
            dropsLines_ = true;
            continue;
        }
        Entry e;
        e.line = line.toByteArray();
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) {
            e.key = line.toByteArray();
            e.hasValue = false;
        } else {
            e.key = TrimBlanksAndNul(line.first(eq)).toByteArray();
            e.value = TrimBlanksAndNul(line.sliced(eq + 1)).toByteArray();
        }
        current->entries.append(e);
    }
}

IniFile::Section *IniFile::findSection(QByteArrayView name) {
    const auto it = sectionIndex_.constFind(NameKey(name));
    return it == sectionIndex_.constEnd() ? nullptr : &sections_[*it];
}

IniFile::Section *IniFile::addSection(QByteArrayView name) {
    QByteArray key = NameKey(name);
    const auto it = sectionIndex_.constFind(key);
    if (it != sectionIndex_.constEnd()) return &sections_[*it];
    sectionIndex_.insert(std::move(key), int(sections_.size()));
    sections_.append({name.toByteArray(), {}, {}});
    return &sections_.last();
}

IniFile::Entry *IniFile::findEntry(QByteArrayView section, QByteArrayView key) {
    ensureLoaded();
    Section *s = findSection(section);
    if (!s) return nullptr;
    for (Entry &e : s->entries) {
        if (e.hasValue && SameName(e.key, key)) return &e;
    }
    return nullptr;
}

bool IniFile::ParseStoredInteger(QByteArrayView text, qint32 &out) {
    const QByteArray t = text.toByteArray().trimmed();
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        const QByteArray digits = t.mid(2);
        if (digits.size() > 8) return false;
        bool ok = false;
        const uint v = digits.toUInt(&ok, 16);
        if (!ok) return false;
        out = static_cast<qint32>(v);  // colours and flags may use all 32 bits
        return true;
    }
    return ParseInt32(t, out);
}

qint32 IniFile::ReadInteger(QByteArrayView section, QByteArrayView key, qint32 def) {
    const Entry *e = findEntry(section, key);
    qint32 v = def;
    if (e && ParseStoredInteger(e->value, v)) return v;
    return def;
}

bool IniFile::ReadBool(QByteArrayView section, QByteArrayView key, bool def) {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QByteArray IniFile::ReadString(QByteArrayView section, QByteArrayView key, const QByteArray &def) {
    const Entry *e = findEntry(section, key);
    return e ? e->value : def;
}

bool IniFile::HasKey(QByteArrayView section, QByteArrayView key) {
    return findEntry(section, key) != nullptr;
}

bool IniFile::HasSection(QByteArrayView section) {
    ensureLoaded();
    return findSection(section) != nullptr;
}

QList<QByteArray> IniFile::SectionNames() {
    ensureLoaded();
    QList<QByteArray> names;
    names.reserve(sections_.size());
    for (const Section &s : std::as_const(sections_))
        names.append(s.name);
    return names;
}

bool IniFile::RemoveSection(QByteArrayView section) {
    ensureLoaded();
    if (!removeInMemory(section)) return true;
    changes_.append({true, section.toByteArray(), {}, {}});
    return save();
}

bool IniFile::removeInMemory(QByteArrayView section) {
    const auto it = sectionIndex_.constFind(NameKey(section));
    if (it == sectionIndex_.constEnd()) return false;
    const int index = *it;
    sections_.removeAt(index);
    sectionIndex_.erase(it);
    for (auto &i : sectionIndex_)
        if (i > index) --i;
    // A later section of the same name (kept apart as it stood) now answers for the name.
    const QByteArray key = NameKey(section);
    for (int i = index; i < sections_.size(); ++i)
        if (NameKey(sections_[i].name) == key) {
            sectionIndex_.insert(key, i);
            break;
        }
    return true;
}

bool IniFile::WriteInteger(QByteArrayView section, QByteArrayView key, qint32 value) {
    return setValue(section, key, QByteArray::number(value));
}

bool IniFile::WriteBool(QByteArrayView section, QByteArrayView key, bool value) {
    return setValue(section, key, value ? "1" : "0");
}

bool IniFile::WriteString(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
    // A line break inside a value would split the line and corrupt the file.
    QByteArray v = value.toByteArray();
    v.replace('\r', ' ').replace('\n', ' ');
    return setValue(section, key, v);
}

bool IniFile::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
    if (Entry *e = findEntry(section, key)) {
        // Only what changed is a change: writing back a value as it was read leaves another
        // writer's newer value of the key on disk alone.
        if (e->value == value) return true;
        e->value = value.toByteArray();
        e->line.clear();
    } else {
        addSection(section)->entries.append({key.toByteArray(), value.toByteArray(), true, {}});
    }
    changes_.append({false, section.toByteArray(), key.toByteArray(), value.toByteArray()});
    return save();
}

void IniFile::apply(const Change &c) {
    if (c.remove) {
        removeInMemory(c.section);
    } else if (Entry *e = findEntry(c.section, c.key)) {
        if (e->value != c.value) {
            e->value = c.value;
            e->line.clear();
        }
    } else {
        addSection(c.section)->entries.append({c.key, c.value, true, {}});
    }
}

QByteArray IniFile::Serialize() {
    ensureLoaded();
    QByteArray out;
    for (const Section &s : std::as_const(sections_)) {
        out += s.header.isEmpty() ? '[' + s.name + ']' : s.header;
        out += "\r\n";
        for (const Entry &e : s.entries) {
            if (!e.line.isEmpty()) {
                out += e.line;
            } else {
                out += e.key;
                if (e.hasValue) out += '=' + e.value;
            }
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

bool IniFile::Release() {
    if (held_ > 0) --held_;
    if (held_ > 0 || !pending_) return true;
    pending_ = false;
    return save();
}

bool IniFile::save() {
    if (path_.isEmpty()) return false;
    if (held_ > 0) {
        pending_ = true;
        return true;
    }
    if (changes_.isEmpty()) return true;
    return merge();
}

bool IniFile::merge() {
    // Another copy of the program saving at the same moment waits for this one, so that neither
    // reads the file before the other's rename and writes back what it read.
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(lockWaitMs_)) {
        if (lock.error() == QLockFile::LockFailedError) {
            error_ = QStringLiteral("another program holds the lock %1.lock").arg(path_);
            qCWarning(lcIni) << "cannot write" << path_ << error_;
            return false;
        }
        // No lock can be made there (a full disk, a folder we may not write in): nobody else
        // can hold one either. The save goes on and says what really stands in its way.
        qCDebug(lcIni) << "no lock beside" << path_;
    }
    // The file as it is now, with this store's changes on it.
    IniFile disk(path_);
    disk.ensureLoaded();
    if (disk.unreadable_) {
        // Its settings are unknown to us; writing would replace them with the few we changed.
        error_ = QStringLiteral("the settings file could not be read, so it is left as it is");
        qCWarning(lcIni) << "cannot write" << path_ << error_;
        return false;
    }
    for (const Change &c : std::as_const(changes_))
        disk.apply(c);
    // The rewrite keeps only what it understands; the file as it stood is kept beside it first:
    // once for the file we found, and again whenever someone else put such lines in it.
    if (disk.dropsLines_ && (!backedUp_ || wrote_)) {
        const QString backup = path_ + QStringLiteral(".bak");
        QFile::remove(backup);
        if (!QFile::copy(path_, backup)) {
            error_ = QStringLiteral("no backup copy could be made at ") + backup;
            qCWarning(lcIni) << "cannot write" << path_ << error_;
            return false;
        }
        qCInfo(lcIni) << "lines the rewrite drops are kept in" << backup;
        backedUp_ = true;
    }
    QString why;
    if (!AtomicFile::Replace(path_, disk.Serialize(), &why)) {
        error_ = why;
        qCWarning(lcIni) << "cannot write" << path_ << error_;
        return false;
    }
    wrote_ = true;
    changes_.clear();
    // What is on disk now, others' keys included.
    sections_ = std::move(disk.sections_);
    sectionIndex_ = std::move(disk.sectionIndex_);
    unreadable_ = false;
    dropsLines_ = false;
    return true;
}
