#pragma once

#include "engine/events/Event.h"

#include <string>
#include <string_view>

namespace ui {

// A level button asks for its level: raised on the button itself, not
// bubbling, without data (the listener reads the button's levelID).
class LevelButtonEvent : public engine::Event {
public:
    static constexpr const char* LAUNCH_LEVEL = "launchlevel";

    // id: the number shown on the raising button (toString reports it).
    explicit LevelButtonEvent(std::string_view type, int id = 0);

    // "LevelSelectButtonEvent" followed by the button's id.
    [[nodiscard]] std::string toString() const override;

private:
    int mId;
};

}  // namespace ui
