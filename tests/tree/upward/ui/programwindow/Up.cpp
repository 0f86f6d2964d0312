// The program window reaches into the main window: named.
#include "ui/common/WindowHooks.h"
#include "ui/mainwindow/Form1.h"
