// The program's two faces, with the fallbacks used where the Windows fonts are not installed.
#pragma once

#include <QFont>

// Tahoma where installed; otherwise a face of similar width, so captions fit their controls and
// hand-broken text fits its box.
QFont TahomaFont(int points = 8);

// Courier New where installed; otherwise a metric-compatible or any fixed-pitch face. The
// readout's left padding and the report's columns need a fixed pitch.
QFont CourierFont(int points = 10);

// The desktop's font size against the usual default (9 points, Qt's own and most desktops'):
// the faces with sizes of their own (the readout, the gauge, the notes) are drawn larger or
// smaller by it, as the windows' words are.
double DesktopFontScale();
