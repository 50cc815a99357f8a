#pragma once

// A simulation header that reaches the screens from its own folder upward: refused.
#include "../ui/UI.h"
