#pragma once

// A program header that names every layer below it, and its own: the layer
// check lets each through.
#include "ProgramBeside.h"
#include "../Cookies.h"
#include "engine/Core.h"
#include "game/Beside.h"
#include "game/graphics/ElementView.h"
#include <ui/UI.h>
#include <vector>
