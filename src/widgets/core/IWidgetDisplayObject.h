#pragma once

#include "widgets/core/IWidgetEventDispatcher.h"

namespace widgets {

// What every engine display object offers (placement, appearance, bounds,
// hit tests, render, dispose). A marker only, as IWidgetEventDispatcher:
// implementers are engine display objects.
class IWidgetDisplayObject : public IWidgetEventDispatcher {};

}  // namespace widgets
