// The About box: the program's icon, name and version numbers.
#pragma once

#include "base/Version.h"

class QWidget;

// Shows the box modally, placed over the main window.
void ShowAboutBox(QWidget *mainWindow);
