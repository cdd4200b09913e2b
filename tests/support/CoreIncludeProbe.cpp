// Built only by the core_include_root test, with the core library's include root: a core file
// cannot reach a window's header, so this must fail to compile.
#include "ui/common/WinColor.h"
