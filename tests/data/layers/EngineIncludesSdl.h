#pragma once

// An engine header that reaches past the platform: the layer check refuses it.
#include <SDL.h>
