#pragma once

#include "widgets/core/IWidgetDisplayObject.h"

#include <cstdint>

namespace widgets {

// An object that rebuilds its appearance lazily through the validation
// queue: it marks itself invalid, queues itself, and is validated once per
// frame, parents before children.
class IValidating : public IWidgetDisplayObject {
public:
    // Steps from the object up to the stage (a child of the stage has depth
    // 1); -1 when not on the stage.
    [[nodiscard]] virtual std::int32_t depth() const = 0;
    // Rebuilds now if invalid.
    virtual void validate() = 0;
};

}  // namespace widgets
