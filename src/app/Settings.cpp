/*
 * Maps every SettingKey to its ini name and to the Settings member that holds it, stored as a
 * pointer-to-member variant. Load and Write therefore handle all keys of the three types through
 * one table. Load reads each key from section Config, falling back to the member's default, and
 * Write stores one key at a time. SettingsFolder and SettingsFilePath build the per-user location
 * of the file.
 */
#include "app/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <iterator>
#include <variant>

#include "app/IniFile.h"

Q_DECLARE_LOGGING_CATEGORY(lcIni)

namespace {
using Field = std::variant<qint32 Settings::*, bool Settings::*, QByteArray Settings::*>;

// Each row points at a member of one of three types, and std::visit picks the matching read or
// write call of the store for it.
struct KeyDef {
    SettingKey key;
    const char *name;
    Field field;
};

// The one table of keys; defaults are the member initialisers of Settings.
constexpr KeyDef Keys[] = {
    {SettingKey::HoldTime, "HoldTime", &Settings::HoldTime},
    {SettingKey::AutoRun, "AutoRun", &Settings::AutoRun},
    {SettingKey::LastSource, "LastSource", &Settings::LastSource},
    {SettingKey::LastName, "LastName", &Settings::LastName},
    {SettingKey::LastNumber, "LastNumber", &Settings::LastNumber},
    {SettingKey::Response, "Response", &Settings::Response},
    {SettingKey::StayOnTop, "StayOnTop", &Settings::StayOnTop},
    {SettingKey::FontSize, "FontSize", &Settings::FontSize},
    {SettingKey::DecimalPoints, "DecimalPoints", &Settings::DecimalPoints},
    {SettingKey::AvgSize, "AvgSize", &Settings::AvgSize},
    {SettingKey::ChartInterval, "ChartInterval", &Settings::ChartInterval},
    {SettingKey::ChartEnabled, "ChartEnabled", &Settings::ChartEnabled},
    {SettingKey::ChartTraceColor, "ChartTraceColor", &Settings::ChartTraceColor},
    {SettingKey::StripChartRam, "StripChartRam", &Settings::StripChartRam},
    {SettingKey::ChartOpen, "ChartOpen", &Settings::ChartOpen},
};

// Checked at compile time: row i must hold key i, which lets Def index the table directly instead
// of searching it. A row out of place, or one missing before the last row, fails the build.
constexpr bool InKeyOrder() {
    for (int i = 0; i < int(std::size(Keys)); ++i) {
        if (static_cast<int>(Keys[i].key) != i) return false;
    }
    return true;
}
static_assert(InKeyOrder(), "the table is indexed by SettingKey");

// There is no bounds check here, so key must have a row in the table.
const KeyDef &Def(SettingKey key) {
    return Keys[static_cast<int>(key)];
}

// Merges several lambdas into one overload set, so a single std::visit call can give each field
// type its own handler. The deduction guide lets Overload{...} be written without template
// arguments.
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

void Settings::Load(IniFile &ini) {
    // A default-constructed Settings supplies each key's fallback, so the defaults exist only in
    // the member initialisers.
    const Settings defaults;
    for (const KeyDef &d : Keys) {
        std::visit(Overload{
                       [&](qint32 Settings::*f) {
                           this->*f = ini.ReadInteger(ConfigSection, d.name, defaults.*f);
                       },
                       [&](bool Settings::*f) {
                           this->*f = ini.ReadBool(ConfigSection, d.name, defaults.*f);
                       },
                       [&](QByteArray Settings::*f) {
                           this->*f = ini.ReadString(ConfigSection, d.name, defaults.*f);
                       },
                   },
                   d.field);
    }
    // A hand-edited count outside the ring would index past it.
    AvgSize = qBound(0, AvgSize, MaxAvgSize);
}

// Returns what the store's write returned; that write also saves the whole file at once.
bool Settings::Write(IniFile &ini, SettingKey key) const {
    const KeyDef &d = Def(key);
    return std::visit(
        Overload{
            [&](qint32 Settings::*f) { return ini.WriteInteger(ConfigSection, d.name, this->*f); },
            [&](bool Settings::*f) { return ini.WriteBool(ConfigSection, d.name, this->*f); },
            [&](QByteArray Settings::*f) {
                return ini.WriteString(ConfigSection, d.name, this->*f);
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
    // With no location from the platform (an unset APPDATA, for example), the home folder is used
    // instead.
    if (base.isEmpty()) base = QDir::homePath();
    const QString folder = QDir(base).filePath(QStringLiteral("DorvMeter"));
    // A failed mkpath is only logged, and the path is returned anyway.
    if (!QDir().mkpath(folder)) qCWarning(lcIni) << "cannot create the settings folder" << folder;
    return folder;
}

QString SettingsFilePath() {
    // completeBaseName drops only the last suffix, so a program file dorvmeter.exe gives
    // dorvmeter.ini. An empty name falls back to dorvmeter.
    QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (base.isEmpty()) base = QStringLiteral("dorvmeter");
    return QDir(SettingsFolder()).filePath(base + QStringLiteral(".ini"));
}
