// The About box: the program's icon, name and version numbers.
#pragma once

#include "base/Version.h"

class QWidget;

// Shows the box modal to the main window and placed over it; returns at once.
void ShowAboutBox(QWidget *mainWindow);
