#pragma once

// A simulation header that reaches the screens through the include path: refused.
#include <ui/UI.h>
