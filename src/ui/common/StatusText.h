// The words of a status bar line: what a window's status bar says for a StatusLine.
#pragma once

#include <QString>

#include "view/StatusLine.h"

class AlarmBanner;
class MeterView;
class QLabel;
class QStatusBar;

// Empty for a line that says nothing beyond the meter's description (the description pane
// shows that).
QString StatusText(const StatusLine &line);

// Shows what the view's status bar says: its status line as a message, or else the meter's
// description in the pane below it; an alarm in the banner, when there is one, in their place.
void ShowViewStatus(const MeterView &view, QStatusBar *bar, QLabel *descriptionPane,
                    AlarmBanner *banner = nullptr);
