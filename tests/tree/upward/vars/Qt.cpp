// A store file that uses Qt and an include without its folder.
#include <QString>
#include <string>

#include "Dim.h"
#include "vars/Dim.h"
