#pragma once

#include "platform/NativeEvent.h"

#include <cstdint>
#include <string>

namespace platform {

// "keyDown" / "keyUp" from the native stage. Key codes follow one fixed
// keyboard table, the same on every system (letters 65-90 as upper case,
// digits 48-57, shift 16, control 17, command 15, alt 18, enter 13, escape
// 27, arrows 37-40, F1 112, keypad digits 96-105); char codes are the
// character typed (0 for none).
class NativeKeyboardEvent : public NativeEvent {
public:
    static constexpr std::uint32_t LOCATION_STANDARD = 0;
    static constexpr std::uint32_t LOCATION_LEFT = 1;
    static constexpr std::uint32_t LOCATION_RIGHT = 2;
    static constexpr std::uint32_t LOCATION_NUM_PAD = 3;

    NativeKeyboardEvent(std::string type, std::uint32_t charCode, std::uint32_t keyCode, std::uint32_t keyLocation,
                        bool ctrlKey, bool altKey, bool shiftKey)
        : NativeEvent(std::move(type), true),
          mCharCode(charCode),
          mKeyCode(keyCode),
          mKeyLocation(keyLocation),
          mCtrlKey(ctrlKey),
          mAltKey(altKey),
          mShiftKey(shiftKey) {}

    [[nodiscard]] std::uint32_t charCode() const { return mCharCode; }
    [[nodiscard]] std::uint32_t keyCode() const { return mKeyCode; }
    [[nodiscard]] std::uint32_t keyLocation() const { return mKeyLocation; }
    [[nodiscard]] bool ctrlKey() const { return mCtrlKey; }
    [[nodiscard]] bool altKey() const { return mAltKey; }
    [[nodiscard]] bool shiftKey() const { return mShiftKey; }

private:
    std::uint32_t mCharCode;
    std::uint32_t mKeyCode;
    std::uint32_t mKeyLocation;
    bool mCtrlKey;
    bool mAltKey;
    bool mShiftKey;
};

}  // namespace platform
