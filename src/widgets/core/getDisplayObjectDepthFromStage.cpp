/*
 * Counts the parent links above a display object that has a stage.
 */
#include "widgets/core/getDisplayObjectDepthFromStage.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"

namespace widgets {

std::int32_t getDisplayObjectDepthFromStage(const engine::DisplayObject& target) {
    // Without this, a detached tree's depth would look valid.
    if (!target.stage()) return -1;
    std::int32_t count = 0;
    for (const engine::DisplayObject* object = &target; object->parent(); object = object->parent()) ++count;
    return count;
}

}  // namespace widgets
