// The About box: the program's icon, name and version numbers.
#pragma once

class QWidget;

// Version numbers of the program file: the file version in full and the product version.
// Both come from the project version in the top-level CMakeLists.txt.
inline constexpr char FileVersionText[] = DORV_VERSION;
inline constexpr char ProductVersionText[] = DORV_PRODUCT_VERSION;

// Shows the box modally, placed over the main window.
void ShowAboutBox(QWidget *mainWindow);
