#pragma once

#include "engine/events/Event.h"

#include <cstdint>
#include <string_view>

namespace engine {

// A key press or release, broadcast into the stage. Never bubbles; its data
// is the key code. The engine prevents the native default action afterwards
// when a listener called preventDefault().
class KeyboardEvent : public Event {
public:
    static constexpr std::string_view KEY_UP = "keyUp";
    static constexpr std::string_view KEY_DOWN = "keyDown";

    // Note the order: ctrl before alt here, while the fields hold alt first.
    explicit KeyboardEvent(std::string_view type, std::uint32_t charCode = 0, std::uint32_t keyCode = 0,
                           std::uint32_t keyLocation = 0, bool ctrlKey = false, bool altKey = false,
                           bool shiftKey = false)
        : Event(type, false, keyCode),
          mCharCode(charCode),
          mKeyCode(keyCode),
          mKeyLocation(keyLocation),
          mAltKey(altKey),
          mCtrlKey(ctrlKey),
          mShiftKey(shiftKey) {}

    [[nodiscard]] std::uint32_t charCode() const { return mCharCode; }
    [[nodiscard]] std::uint32_t keyCode() const { return mKeyCode; }
    [[nodiscard]] std::uint32_t keyLocation() const { return mKeyLocation; }
    [[nodiscard]] bool altKey() const { return mAltKey; }
    [[nodiscard]] bool ctrlKey() const { return mCtrlKey; }
    [[nodiscard]] bool shiftKey() const { return mShiftKey; }
    void preventDefault() { mIsDefaultPrevented = true; }
    [[nodiscard]] bool isDefaultPrevented() const { return mIsDefaultPrevented; }

protected:
    [[nodiscard]] std::string_view className() const override { return "KeyboardEvent"; }

private:
    std::uint32_t mCharCode;
    std::uint32_t mKeyCode;
    std::uint32_t mKeyLocation;
    bool mAltKey;
    bool mCtrlKey;
    bool mShiftKey;
    bool mIsDefaultPrevented = false;
};

}  // namespace engine
