// The user settings: one table of keys, types and defaults, and the store that owns the settings
// file. Every key is loaded once at start; a change is one call that stores the value, writes
// that key back to section "Config" at once and announces which key changed.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "base/IniFile.h"

inline constexpr char ConfigSection[] = "Config";

// In load order.
enum class SettingKey {
    HoldTime,
    AutoRun,
    LastSource,
    LastName,
    LastNumber,
    Response,
    StayOnTop,
    FontSize,
    DecimalPoints,
    AvgSize,
    ChartInterval,
    ChartEnabled,
    ChartTraceColor,
    StripChartRam,
    ChartOpen,
    Colours,
};

// The values, named after their keys; the member initialisers are the defaults.
struct SettingValues {
    // The averaging ring holds AvgSize + 1 readings in 502 slots.
    static constexpr qint32 MaxAvgSize = 500;

    qint32 HoldTime = 3;  // seconds
    bool AutoRun = true;
    QByteArray LastSource;
    QByteArray LastName;
    QByteArray LastNumber;
    qint32 Response = 0;  // a ResponseMode: 0 Normal, 1 Averaged, 2 Peak Hold
    bool StayOnTop = false;
    qint32 FontSize = 20;  // points
    qint32 DecimalPoints = 1;
    qint32 AvgSize = 100;
    qint32 ChartInterval = 25;  // ms
    bool ChartEnabled = true;
    qint32 ChartTraceColor = 255;  // 0x00BBGGRR
    qint32 StripChartRam = 10;     // MB
    bool ChartOpen = false;
    qint32 Colours = 0;  // 0 as the desktop, 1 light, 2 dark
};

class Settings : public QObject {
    Q_OBJECT

public:
    static constexpr qint32 MaxAvgSize = SettingValues::MaxAvgSize;

    explicit Settings(QObject *parent = nullptr) : QObject(parent) {}

    // The settings file; the window-placement sections live in it too.
    IniFile &Ini() { return ini_; }
    const IniFile &Ini() const { return ini_; }

    // Takes path as the settings file and reads every key in load order, each with its default;
    // AvgSize is brought into 0..500. Nothing is written and nothing is announced.
    void Load(const QString &path);

    const SettingValues &Values() const { return values_; }
    const SettingValues *operator->() const { return &values_; }

    // The one way to change a setting: stores value, writes the key to the file (also when
    // the value is unchanged, as every change of a control writes) and emits Changed(key).
    // Returns whether the file was written.
    bool Set(SettingKey key, qint32 value);
    bool Set(SettingKey key, bool value);
    bool Set(SettingKey key, const QByteArray &value);
    // A text would otherwise turn into a yes/no value.
    bool Set(SettingKey key, const char *value) = delete;

    static const char *KeyName(SettingKey key);

Q_SIGNALS:
    void Changed(SettingKey key);
    // The first change that could not be written, with the reason; later failures are only
    // logged, since they fail the same way.
    void WriteFailed(const QString &reason);

private:
    template <class T>
    bool Store(SettingKey key, const T &value);
    bool Write(SettingKey key);

    IniFile ini_;
    SettingValues values_;
    bool writeFailureReported_ = false;
};

// The settings folder (created with its parents when missing): the user's roaming configuration
// folder plus "DorvMeter".
QString SettingsFolder();
// The folder plus the running program's base name and ".ini".
QString SettingsFilePath();
