// The program's icon and the application id that names it in the desktop's icon theme.
#pragma once

#include <QIcon>

// The reverse-DNS id of the application: the name of its desktop entry, metainfo and icon.
inline constexpr char AppId[] = DORV_APP_ID;

// The icon installed in the desktop's icon theme, so that the windows show what the menu shows;
// the same picture built in when the theme has none (a program run from its build folder).
QIcon AppIcon();
