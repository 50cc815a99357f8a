#pragma once

// A simulation header that reaches the game view through its own folder: refused.
#include "graphics/ElementView.h"
