// The user settings: one table of keys, types and defaults; loaded once at start, each key
// written back to section "Config" at the moment it changes.
#pragma once

#include <QByteArray>
#include <QString>

class IniFile;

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
};

struct Settings {
    // The averaging ring holds AvgSize + 1 readings in 502 slots.
    static constexpr qint32 MaxAvgSize = 500;

    qint32 HoldTime = 3;  // seconds
    bool AutoRun = true;
    QByteArray LastSource;
    QByteArray LastName;
    QByteArray LastNumber;
    qint32 Response = 0;  // 0 Normal, 1 Averaged, 2 Peak Hold
    bool StayOnTop = false;
    qint32 FontSize = 20;  // points
    qint32 DecimalPoints = 1;
    qint32 AvgSize = 100;
    qint32 ChartInterval = 25;  // ms
    bool ChartEnabled = true;
    qint32 ChartTraceColor = 255;  // 0x00BBGGRR
    qint32 StripChartRam = 10;     // MB
    bool ChartOpen = false;

    // Reads every key in load order, each with its default; AvgSize is brought into 0..500.
    void Load(IniFile &ini);
    // Writes the field's current value; false (logged by the store) when the file failed.
    bool Write(IniFile &ini, SettingKey key) const;

    static const char *KeyName(SettingKey key);
};

// The settings folder (created with its parents when missing): the user's roaming configuration
// folder plus "DorvMeter".
QString SettingsFolder();
// The folder plus the running program's base name and ".ini".
QString SettingsFilePath();
