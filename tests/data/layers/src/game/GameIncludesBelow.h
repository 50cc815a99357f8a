#pragma once

// A simulation header that names its own layer and those below it in every
// form the compiler finds: the layer check lets each through.
#include "Beside.h"
#include "../Cookies.h"
#include "../engine/Core.h"
#include "engine/Core.h"
#include <engine/Core.h>
#include <game/Beside.h>

// Found nowhere in the tree: a system or generated file, no layer's.
#include "Generated.inc"
#include <vector>
