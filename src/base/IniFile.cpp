/*
 * Holds an in-memory copy of a simple ini file made of sections of key=value lines. The file is
 * read lazily on the first lookup and written back whole after every change. Section and key
 * lookups ignore case and take the first match. Writes update that entry or append a new one, then
 * save through a temporary file that is renamed over the old one. SetPath forgets everything, so
 * the next access reads from the new path.
 */
#include "base/IniFile.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include "base/TextUtil.h"

Q_LOGGING_CATEGORY(lcIni, "dorv.settings")

namespace {
bool SameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
}  // namespace

void IniFile::SetPath(const QString &path) {
    path_ = path;
    loaded_ = false;
    unreadable_ = false;
    sections_.clear();
}

// Runs once per path: loaded_ is set before reading, so a missing or unreadable file is not
// retried. An absent file simply starts out empty.
void IniFile::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    sections_.clear();
    QFile f(path_);
    if (path_.isEmpty() || !f.exists()) return;
    if (!f.open(QIODevice::ReadOnly)) {
        // Writing now would replace the file with the few keys written this run.
        qCWarning(lcIni) << "cannot read" << path_ << f.errorString() << "- it is left as it is";
        unreadable_ = true;
        return;
    }
    parse(f.readAll());
}

// Lines are split on LF and trimmed, so CRLF files read the same. A repeated header reopens the
// earlier section and merges into it. For example, [A] x=1, then [B], then [a] y=2 leaves section
// A holding both x and y.
void IniFile::parse(const QByteArray &bytes) {
    Section *current = nullptr;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';')) continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            const QByteArray name = line.mid(1, line.size() - 2).trimmed();
            current = findSection(name);
            if (!current) {
                sections_.append({name, {}});
                current = &sections_.last();
            }
            continue;
        }
        if (!current) continue;  // lines before the first section are dropped
        Entry e;
        const qsizetype eq = line.indexOf('=');
        // A line without '=' is kept as a key with no value, so it is written back unchanged, but
        // findEntry never matches it.
        if (eq < 0) {
            e.key = line;
            e.hasValue = false;
        } else {
            // Only the first '=' splits the line, so a value may itself contain '='. For example,
            // Name=a=b gives the key Name and the value a=b.
            e.key = line.left(eq).trimmed();
            e.value = line.mid(eq + 1).trimmed();
        }
        current->entries.append(e);
    }
}

// The pointer refers into sections_ and is good only until the list is next appended to.
IniFile::Section *IniFile::findSection(QByteArrayView name) {
    for (Section &s : sections_) {
        if (SameName(s.name, name)) return &s;
    }
    return nullptr;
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

// Hex is accepted only as 0x followed by at most 8 digits, and it is read as unsigned. So
// 0xFFFFFFFF becomes -1 rather than failing, and a bare "0x" goes to ParseInt32.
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

// A value that is present but cannot be parsed yields def, the same as a missing key.
qint32 IniFile::ReadInteger(QByteArrayView section, QByteArrayView key, qint32 def) {
    const Entry *e = findEntry(section, key);
    qint32 v = def;
    if (e && ParseStoredInteger(e->value, v)) return v;
    return def;
}

bool IniFile::ReadBool(QByteArrayView section, QByteArrayView key, bool def) {
    // Any non-zero integer reads as true, while a non-numeric value such as "yes" falls back to
    // def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QByteArray IniFile::ReadString(QByteArrayView section, QByteArrayView key, const QByteArray &def) {
    const Entry *e = findEntry(section, key);
    // An entry written as "key=" returns an empty value, not def.
    return e ? e->value : def;
}

bool IniFile::HasKey(QByteArrayView section, QByteArrayView key) {
    return findEntry(section, key) != nullptr;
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
    // An existing entry is updated in place, keeping its position and the file's spelling of the
    // key. A new key goes at the end of its section, and a new section goes at the end of the
    // file.
    if (Entry *e = findEntry(section, key)) {
        e->value = value.toByteArray();
    } else {
        Section *s = findSection(section);
        if (!s) {
            sections_.append({section.toByteArray(), {}});
            s = &sections_.last();
        }
        s->entries.append({key.toByteArray(), value.toByteArray(), true});
    }
    // Every single change rewrites the whole file.
    return save();
}

// Writes CRLF line ends and a blank line after each section. Comment lines, and lines before the
// first section, were dropped by parse and are not written back.
QByteArray IniFile::Serialize() {
    ensureLoaded();
    QByteArray out;
    for (const Section &s : std::as_const(sections_)) {
        out += '[' + s.name + "]\r\n";
        for (const Entry &e : s.entries) {
            out += e.key;
            if (e.hasValue) out += '=' + e.value;
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

bool IniFile::save() {
    // With no path set, nothing is stored, and the change made in memory stays there.
    if (path_.isEmpty()) return false;
    // Written to a temporary file and renamed over the old one: never left half-written.
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly) || f.write(Serialize()) < 0 || !f.commit()) {
        qCWarning(lcIni) << "cannot write" << path_ << f.errorString();
        return false;
    }
    return true;
}
