// The main window includes the program window and the common part: kept.
#include "ui/common/WindowHooks.h"
#include "ui/programwindow/ProgramWindow.h"
