// Saves and restores one window's placement in its own section of the settings file.
#pragma once

#include <QByteArray>

class IniFile;
class QWidget;

class FormState {
public:
    // saveSize: false for fixed-size dialogs, whose size is never stored.
    FormState(IniFile &ini, QByteArray section, QWidget *window, bool saveSize);

    // Stores the normal (restored) position, the size when saveSize, and whether maximised.
    void Save();
    // Applies a saved placement; false when none was saved (the caller then places the window).
    // A saved corner that lies on no screen is moved to the primary screen's origin.
    bool Restore();
    bool Saved();

private:
    IniFile &ini_;
    QByteArray section_;
    QWidget *window_;
    bool saveSize_;
};
