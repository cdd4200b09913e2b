// The words of a status bar line: what a window's status bar says for a StatusLine.
#pragma once

#include <QString>

#include "view/StatusLine.h"

// Empty for a line that says nothing beyond the meter's description (the description pane
// shows that).
QString StatusText(const StatusLine &line);
