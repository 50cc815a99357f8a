#pragma once

#include "platform/NativeEvent.h"

#include <string>
#include <utility>

namespace platform {

// "mouseDown" / "mouseMove" / "mouseUp" from the native stage: the left mouse
// button and the pointer, or the primary finger acting as the mouse (see
// Input). stageX, stageY: native stage pixels from the window's top-left
// corner. buttonDown: whether the button (or the primary finger) is down
// after this event.
class NativeMouseEvent : public NativeEvent {
public:
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_UP = "mouseUp";

    NativeMouseEvent(std::string type, double stageX, double stageY, bool ctrlKey, bool altKey, bool shiftKey,
                     bool buttonDown)
        : NativeEvent(std::move(type)),
          mStageX(stageX),
          mStageY(stageY),
          mCtrlKey(ctrlKey),
          mAltKey(altKey),
          mShiftKey(shiftKey),
          mButtonDown(buttonDown) {}

    [[nodiscard]] double stageX() const { return mStageX; }
    [[nodiscard]] double stageY() const { return mStageY; }
    [[nodiscard]] bool ctrlKey() const { return mCtrlKey; }
    [[nodiscard]] bool altKey() const { return mAltKey; }
    [[nodiscard]] bool shiftKey() const { return mShiftKey; }
    [[nodiscard]] bool buttonDown() const { return mButtonDown; }

private:
    double mStageX;  // native stage pixels
    double mStageY;
    bool mCtrlKey;
    bool mAltKey;
    bool mShiftKey;
    bool mButtonDown;
};

}  // namespace platform
