#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine {

// The phases a touch goes through: Kind is what the code keeps and compares;
// the names below are their text form, used where touches meet the outside
// (reports queued by name, events, toString). Static members only.
class TouchPhase {
public:
    // Always throws AbstractClassError: there are no instances.
    TouchPhase();

    // The mouse is over the stage without a pressed button.
    static constexpr std::string_view HOVER = "hover";
    // The finger touched down or the button was pressed.
    static constexpr std::string_view BEGAN = "began";
    // It moved while down.
    static constexpr std::string_view MOVED = "moved";
    // It is down and did not report in this processing pass.
    static constexpr std::string_view STATIONARY = "stationary";
    // It was lifted or released.
    static constexpr std::string_view ENDED = "ended";

    // Other: a reported name outside the set, which a touch keeps as given.
    enum class Kind : std::uint8_t { Hover, Began, Moved, Stationary, Ended, Other };
    static constexpr std::size_t NAMED_KINDS = static_cast<std::size_t>(Kind::Other);

    // The kind of a name (Other for one outside the set).
    [[nodiscard]] static Kind kindOf(std::string_view name);
    // The name of a kind ("" for Other).
    [[nodiscard]] static std::string_view nameOf(Kind kind);
};

}  // namespace engine
