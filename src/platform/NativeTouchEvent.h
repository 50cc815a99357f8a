#pragma once

#include "platform/NativeEvent.h"

#include <cstdint>
#include <string>
#include <utility>

namespace platform {

// "touchBegin" / "touchMove" / "touchEnd" from the native stage: one finger on
// the touch screen (see Input). Dispatched only while Multitouch's input mode
// is "touchPoint".
//
// touchPointID: a small id, stable from a finger's touchBegin to its
// touchEnd, never 0 (the mouse) nor 1 (the engine's simulated second finger).
// stageX, stageY: native stage pixels from the window's top-left corner; a
// finger dragged past the edge may report values outside the stage.
// pressure: 0..1. sizeX, sizeY: contact size in pixels, 1 when the device
// does not say. isPrimaryTouchPoint: the finger that also drives the mouse
// (NativeMouseEvent), see Input.
class NativeTouchEvent : public NativeEvent {
public:
    static constexpr const char* TOUCH_BEGIN = "touchBegin";
    static constexpr const char* TOUCH_MOVE = "touchMove";
    static constexpr const char* TOUCH_END = "touchEnd";

    NativeTouchEvent(std::string type, std::int32_t touchPointID, bool isPrimaryTouchPoint, double stageX,
                     double stageY, double sizeX, double sizeY, double pressure, bool ctrlKey, bool altKey,
                     bool shiftKey)
        : NativeEvent(std::move(type)),
          mTouchPointID(touchPointID),
          mIsPrimaryTouchPoint(isPrimaryTouchPoint),
          mStageX(stageX),
          mStageY(stageY),
          mSizeX(sizeX),
          mSizeY(sizeY),
          mPressure(pressure),
          mCtrlKey(ctrlKey),
          mAltKey(altKey),
          mShiftKey(shiftKey) {}

    [[nodiscard]] std::int32_t touchPointID() const { return mTouchPointID; }
    [[nodiscard]] bool isPrimaryTouchPoint() const { return mIsPrimaryTouchPoint; }
    [[nodiscard]] double stageX() const { return mStageX; }
    [[nodiscard]] double stageY() const { return mStageY; }
    [[nodiscard]] double sizeX() const { return mSizeX; }
    [[nodiscard]] double sizeY() const { return mSizeY; }
    [[nodiscard]] double pressure() const { return mPressure; }
    [[nodiscard]] bool ctrlKey() const { return mCtrlKey; }
    [[nodiscard]] bool altKey() const { return mAltKey; }
    [[nodiscard]] bool shiftKey() const { return mShiftKey; }

private:
    std::int32_t mTouchPointID;
    bool mIsPrimaryTouchPoint;
    double mStageX;  // native stage pixels
    double mStageY;
    double mSizeX;  // pixels
    double mSizeY;
    double mPressure;  // 0..1
    bool mCtrlKey;
    bool mAltKey;
    bool mShiftKey;
};

}  // namespace platform
