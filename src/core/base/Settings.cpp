/*
 * Keeps the settings in one table that maps each SettingKey to its name in section Config and to a
 * member pointer of SettingValues. Load and Write run std::visit on that member pointer, so the
 * member's type alone picks the integer, yes/no or text call of IniFile. Set goes through Store,
 * which checks the value's type against the key, stores it, writes that one key, reports the first
 * failed write and then emits Changed. SettingsFolder and SettingsFilePath build where the file
 * lives.
 */
#include "base/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <iterator>
#include <variant>

Q_DECLARE_LOGGING_CATEGORY(lcIni)

namespace {
using Field =
    std::variant<qint32 SettingValues::*, bool SettingValues::*, QByteArray SettingValues::*>;

// The field says which member a key fills, and its alternative (qint32, bool or QByteArray)
// decides how the key is read and written.
struct KeyDef {
    SettingKey key;
    const char *name;
    Field field;
};

// The one table of keys; defaults are the member initialisers of SettingValues.
constexpr KeyDef Keys[] = {
    {SettingKey::HoldTime, "HoldTime", &SettingValues::HoldTime},
    {SettingKey::AutoRun, "AutoRun", &SettingValues::AutoRun},
    {SettingKey::LastSource, "LastSource", &SettingValues::LastSource},
    {SettingKey::LastName, "LastName", &SettingValues::LastName},
    {SettingKey::LastNumber, "LastNumber", &SettingValues::LastNumber},
    {SettingKey::Response, "Response", &SettingValues::Response},
    {SettingKey::StayOnTop, "StayOnTop", &SettingValues::StayOnTop},
    {SettingKey::FontSize, "FontSize", &SettingValues::FontSize},
    {SettingKey::DecimalPoints, "DecimalPoints", &SettingValues::DecimalPoints},
    {SettingKey::AvgSize, "AvgSize", &SettingValues::AvgSize},
    {SettingKey::ChartInterval, "ChartInterval", &SettingValues::ChartInterval},
    {SettingKey::ChartEnabled, "ChartEnabled", &SettingValues::ChartEnabled},
    {SettingKey::ChartTraceColor, "ChartTraceColor", &SettingValues::ChartTraceColor},
    {SettingKey::StripChartRam, "StripChartRam", &SettingValues::StripChartRam},
    {SettingKey::ChartOpen, "ChartOpen", &SettingValues::ChartOpen},
    {SettingKey::Colours, "Colours", &SettingValues::Colours},
};

// The check fails at compile time if a SettingKey is added without a row at its own position, or
// if the rows are reordered.
constexpr bool InKeyOrder() {
    for (int i = 0; i < int(std::size(Keys)); ++i) {
        if (static_cast<int>(Keys[i].key) != i) return false;
    }
    return true;
}
static_assert(InKeyOrder(), "the table is indexed by SettingKey");

// Returns the row for the key by using the key's value as the index, which the static_assert above
// makes correct.
const KeyDef &Def(SettingKey key) {
    return Keys[static_cast<int>(key)];
}

// Joins several lambdas into one callable so that std::visit picks the lambda whose parameter
// matches the member pointer's type.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

}  // namespace

const char *Settings::KeyName(SettingKey key) {
    return Def(key).name;
}

void Settings::Load(const QString &path) {
    ini_.SetPath(path);
    // A fresh SettingValues supplies each key's default from its member initialiser, not from the
    // value loaded before.
    const SettingValues defaults;
    for (const KeyDef &d : Keys) {
        std::visit(Overload{
                       [&](qint32 SettingValues::*f) {
                           values_.*f = ini_.ReadInteger(ConfigSection, d.name, defaults.*f);
                       },
                       [&](bool SettingValues::*f) {
                           // Reading goes through ReadInteger, so any nonzero number is true. A
                           // word such as "yes" does not parse, and the default applies.
                           values_.*f = ini_.ReadBool(ConfigSection, d.name, defaults.*f);
                       },
                       [&](QByteArray SettingValues::*f) {
                           values_.*f = ini_.ReadString(ConfigSection, d.name, defaults.*f);
                       },
                   },
                   d.field);
    }
    // A hand-edited count outside the ring would index past it.
    values_.AvgSize = qBound(0, values_.AvgSize, MaxAvgSize);
}

template <class T>
bool Settings::Store(SettingKey key, const T &value) {
    // get_if gives null when T is not the key's type. For example, Set(SettingKey::HoldTime, true)
    // finds a qint32 field, so it asserts in debug builds and otherwise returns false with nothing
    // stored.
    T SettingValues::*const *f = std::get_if<T SettingValues::*>(&Def(key).field);
    Q_ASSERT_X(f, "Settings::Set", "the value's type is not the key's");
    if (!f) return false;
    values_.**f = value;
    const bool written = Write(key);
    // The failure is announced once per store. A store without a path cannot save at all, so its
    // failed writes are never announced.
    if (!written && !writeFailureReported_ && !ini_.Path().isEmpty()) {
        writeFailureReported_ = true;
        emit WriteFailed(ini_.ErrorString());
    }
    // Changed is emitted even when the write failed, because the new value is already in memory.
    emit Changed(key);
    return written;
}

bool Settings::Set(SettingKey key, qint32 value) {
    return Store(key, value);
}
bool Settings::Set(SettingKey key, bool value) {
    return Store(key, value);
}
bool Settings::Set(SettingKey key, const QByteArray &value) {
    return Store(key, value);
}

bool Settings::Write(SettingKey key) {
    const KeyDef &d = Def(key);
    return std::visit(Overload{
                          [&](qint32 SettingValues::*f) {
                              return ini_.WriteInteger(ConfigSection, d.name, values_.*f);
                          },
                          [&](bool SettingValues::*f) {
                              return ini_.WriteBool(ConfigSection, d.name, values_.*f);
                          },
                          [&](QByteArray SettingValues::*f) {
                              return ini_.WriteString(ConfigSection, d.name, values_.*f);
                          },
                      },
                      d.field);
}

QString SettingsFolder() {
#if defined(Q_OS_WIN)
    QString base = qEnvironmentVariable("APPDATA");  // the roaming profile
#elif defined(Q_OS_MACOS)
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
    // If no location is known, the home folder is used.
    if (base.isEmpty()) base = QDir::homePath();
    const QString folder = QDir(base).filePath(QStringLiteral("DorvMeter"));
    // A folder that cannot be made is only logged. The path is still returned, and the later
    // writes fail and report it.
    if (!QDir().mkpath(folder)) qCWarning(lcIni) << "cannot create the settings folder" << folder;
    return folder;
}

QString SettingsFilePath() {
    // completeBaseName drops only the last suffix. For example, "meter.tool.exe" gives
    // "meter.tool.ini".
    QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (base.isEmpty()) base = QStringLiteral("dorvmeter");
    return QDir(SettingsFolder()).filePath(base + QStringLiteral(".ini"));
}
