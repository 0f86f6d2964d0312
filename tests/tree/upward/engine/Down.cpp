// An engine file that includes only what lies below it.
#include "base/Key.h"
#include "turtle/Turtle.h"
