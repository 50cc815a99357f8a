#pragma once

// A simulation header that reaches the engine's display tree: refused.
#include "engine/display/Sprite.h"
