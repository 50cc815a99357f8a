/*
 * Stores the shown number beside the event type and appends it to toString()'s text.
 */
#include "ui/menus/levelselect/LevelButtonEvent.h"

namespace ui {

LevelButtonEvent::LevelButtonEvent(std::string_view type, int id) : engine::Event(type, false), mId(id) {}

std::string LevelButtonEvent::toString() const { return "LevelSelectButtonEvent" + std::to_string(mId); }

}  // namespace ui
