#pragma once

#include <cstdint>

namespace engine {
class DisplayObject;
}

namespace widgets {

// -1 for an object that is not on the stage; otherwise the number of steps
// from the object up through its parents to the stage (the stage itself 0,
// a child of the stage 1).
[[nodiscard]] std::int32_t getDisplayObjectDepthFromStage(const engine::DisplayObject& target);

}  // namespace widgets
