// Saves and restores one window's placement in its own section of the settings file.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>

class IniFile;
class QWidget;

// corner moved as little as needed to keep a window of the given frame size inside area (the
// screen's available space); an empty area leaves it as it is.
QPoint KeptWithin(QPoint corner, const QSize &size, const QRect &area);
// The top-left corner that centres a window of the given frame size over owner, moved as little
// as needed to keep it inside area (the screen's available space), so a dialog opened over a
// window near a screen edge is never partly off the screen. An empty area leaves it centred.
QPoint CentredWithin(const QRect &owner, const QSize &size, const QRect &area);
// Moves window to the centre of owner (its frame), within owner's screen.
void CentreOver(QWidget *window, const QWidget *owner);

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
