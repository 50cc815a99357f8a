#pragma once

#include "platform/NativeListener.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {
class NativeStage;
}

namespace test_support {

// Records the native stage's touch and mouse events ("touchBegin",
// "touchMove", "touchEnd", "mouseDown", "mouseMove", "mouseUp",
// "mouseLeave") in the order they were dispatched, with the frame they came
// in (the stage's frame count when dispatched: events read at the start of
// step n carry n - 1). Stops recording when destroyed.
class InputRecorder {
public:
    struct Entry {
        std::string type;
        std::int32_t id = -1;  // touchPointID; -1 for mouse events and "mouseLeave"
        double x = 0.0;        // stageX, pixels
        double y = 0.0;        // stageY, pixels
        bool primary = false;  // isPrimaryTouchPoint
        bool buttonDown = false;
        double pressure = 0.0;
        double sizeX = 0.0;
        double sizeY = 0.0;
        bool ctrl = false;
        bool shift = false;
        bool alt = false;
        std::uint64_t frame = 0;
    };

    explicit InputRecorder(platform::NativeStage& stage);
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    [[nodiscard]] const std::vector<Entry>& entries() const { return mEntries; }
    // "touchBegin#2@(10,20)", "mouseUp@(10,20)", "mouseLeave": a compact
    // line per entry for whole-sequence comparisons (positions rounded).
    [[nodiscard]] std::vector<std::string> summary() const;
    [[nodiscard]] std::size_t count(const std::string& type) const;
    void clear() { mEntries.clear(); }

    // The touches an engine would queue from what was recorded, by its rule:
    // it takes touch events when the input mode is "touchPoint", mouse events
    // when that mode is off or the device has a cursor, and skips primary
    // touch events when it takes mouse events too. Mouse events become id 0.
    // "began#0", "moved#2", ... in order.
    [[nodiscard]] std::vector<std::string> engineReports(bool touchPointMode, bool supportsCursor) const;

private:
    platform::NativeStage& mStage;
    std::vector<std::pair<std::string, platform::NativeListenerPtr>> mListeners;
    std::vector<Entry> mEntries;
};

}  // namespace test_support
