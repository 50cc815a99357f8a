/*
 * Records the touch and mouse events a native stage dispatches, then derives readable views of
 * them. One listener per event type turns the event into an entry, so the list keeps the order of
 * arrival across types. summary() and count() describe the raw entries, while engineReports()
 * replays them to work out which touch phases an engine should report for given input settings.
 */
#include "support/InputRecorder.h"

#include "platform/NativeEvent.h"
#include "platform/NativeMouseEvent.h"
#include "platform/NativeStage.h"
#include "platform/NativeTouchEvent.h"

#include <algorithm>
#include <cmath>

namespace test_support {

namespace {

using platform::NativeEvent;
using platform::NativeMouseEvent;
using platform::NativeTouchEvent;

constexpr const char* kTypes[] = {
    NativeTouchEvent::TOUCH_BEGIN, NativeTouchEvent::TOUCH_MOVE, NativeTouchEvent::TOUCH_END,
    NativeMouseEvent::MOUSE_DOWN,  NativeMouseEvent::MOUSE_MOVE, NativeMouseEvent::MOUSE_UP,
    NativeEvent::MOUSE_LEAVE,
};

std::string point(double x, double y) {
    // Rounds to whole pixels, halves away from zero: (10.5, 3.2) becomes "@(11,3)".
    return "@(" + std::to_string(std::lround(x)) + "," + std::to_string(std::lround(y)) + ")";
}

}  // namespace

InputRecorder::InputRecorder(platform::NativeStage& stage) : mStage(stage) {
    for (const char* type : kTypes) {
        auto listener = stage.addEventListener(type, [this](NativeEvent& event) {
            Entry entry;
            entry.type = event.type();
            entry.frame = mStage.frameCount();
            // An event that is neither touch nor mouse keeps the entry's defaults apart from type
            // and frame.
            if (const auto* touch = dynamic_cast<const NativeTouchEvent*>(&event)) {
                entry.id = touch->touchPointID();
                entry.x = touch->stageX();
                entry.y = touch->stageY();
                entry.primary = touch->isPrimaryTouchPoint();
                entry.pressure = touch->pressure();
                entry.sizeX = touch->sizeX();
                entry.sizeY = touch->sizeY();
                entry.ctrl = touch->ctrlKey();
                entry.shift = touch->shiftKey();
                entry.alt = touch->altKey();
            } else if (const auto* mouse = dynamic_cast<const NativeMouseEvent*>(&event)) {
                entry.x = mouse->stageX();
                entry.y = mouse->stageY();
                entry.buttonDown = mouse->buttonDown();
                entry.ctrl = mouse->ctrlKey();
                entry.shift = mouse->shiftKey();
                entry.alt = mouse->altKey();
            }
            mEntries.push_back(entry);
        });
        // The type is stored beside its listener because removal needs both.
        mListeners.emplace_back(type, std::move(listener));
    }
}

InputRecorder::~InputRecorder() {
    // The listeners capture this recorder, so they must be gone before it is. The stage therefore
    // has to outlive the recorder.
    for (const auto& [type, listener] : mListeners) mStage.removeEventListener(type, listener);
}

std::vector<std::string> InputRecorder::summary() const {
    std::vector<std::string> lines;
    lines.reserve(mEntries.size());
    for (const Entry& e : mEntries) {
        std::string line = e.type;
        if (e.id >= 0) line += "#" + std::to_string(e.id);
        // Leaving has no position to show, so its line is the bare type.
        if (e.type != NativeEvent::MOUSE_LEAVE) line += point(e.x, e.y);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::size_t InputRecorder::count(const std::string& type) const {
    return static_cast<std::size_t>(
        std::count_if(mEntries.begin(), mEntries.end(), [&](const Entry& e) { return e.type == type; }));
}

std::vector<std::string> InputRecorder::engineReports(bool touchPointMode, bool supportsCursor) const {
    // Mouse entries are ignored in just one case: touch-point mode on a device without a cursor.
    const bool takesMouse = !touchPointMode || supportsCursor;
    std::vector<std::string> reports;
    bool buttonDown = false;
    for (const Entry& e : mEntries) {
        if (e.id >= 0) {
            // Outside touch-point mode touches give no reports. With a cursor the primary touch is
            // skipped too, and the mouse entries speak for that pointer as id 0; without one, the
            // primary touch is reported under its own id.
            if (!touchPointMode || (supportsCursor && e.primary)) continue;
            const char* phase = e.type == NativeTouchEvent::TOUCH_BEGIN ? "began"
                                : e.type == NativeTouchEvent::TOUCH_END ? "ended"
                                                                        : "moved";
            reports.push_back(std::string(phase) + "#" + std::to_string(e.id));
        } else if (takesMouse && e.type != NativeEvent::MOUSE_LEAVE) {
            // The button state is rebuilt from the downs and ups seen so far. Down, move, up, move
            // gives began#0, moved#0, ended#0, hover#0, hover#0: a release adds a hover at once,
            // because the mouse is still over the stage.
            if (e.type == NativeMouseEvent::MOUSE_DOWN) {
                buttonDown = true;
                reports.emplace_back("began#0");
            } else if (e.type == NativeMouseEvent::MOUSE_UP) {
                buttonDown = false;
                reports.emplace_back("ended#0");
                reports.emplace_back("hover#0");
            } else {
                reports.emplace_back(buttonDown ? "moved#0" : "hover#0");
            }
        }
    }
    return reports;
}

}  // namespace test_support
