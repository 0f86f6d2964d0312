// A base file that reaches up into the engine.
#pragma once

#include "base/Key.h"
#include "engine/Dispatch.h"
