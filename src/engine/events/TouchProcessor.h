#pragma once

#include "engine/events/EventListener.h"
#include "engine/events/TapMemory.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "platform/NativeListener.h"
#include "platform/geom/Point.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class DisplayObject;
class KeyboardEvent;
class Stage;
class TouchMarker;

// Turns the native touch and mouse reports that arrive between frames into
// Touch objects and "touch" events on the touched display objects.
//
// The engine enqueues every report (mouse = touch id 0) in stage points and
// calls advanceTime once per frame, before the stage's enter-frame broadcast.
// advanceTime runs the queue in passes: a pass takes reports oldest first
// until the next report's id is already in the pass, so each pass holds at
// most one report per touch and delivers its own single TouchEvent. Touches
// not reported in a pass turn from "began"/"moved" to "stationary"; "began"
// and "hover" reports hit-test the root to find their target, other phases
// keep the target they had. A hovering mouse that moves to another object
// gives the object it left the pass's event too, along its old chain, so it
// learns that the mouse has gone.
//
// A burst of touches in one frame (a script may put 60000 fingers down)
// costs about the same per touch as a single one: touches are found by id in
// an index kept beside the list, a pass knows its ids by the pass number
// stored there, ended touches leave in one compacting sweep, and the
// presses for tap counting sit in a grid (TapMemory).
//
// Also: tap counting (presses close in time and place), the mouse leaving
// the stage, the ctrl and shift keys (from the stage's key events), ending
// all touches when the application is deactivated, and the simulated second
// finger (touch id 1, mirrored through a centre while ctrl is held; see
// TouchMarker).
class TouchProcessor {
public:
    // A queued report: the values of one native touch or mouse event.
    struct Report {
        std::int32_t touchID = 0;
        std::string phase;
        double globalX = 0.0;  // stage points
        double globalY = 0.0;
        double pressure = 1.0;
        double width = 1.0;  // contact size
        double height = 1.0;
        TouchPhase::Kind kind = TouchPhase::Kind::Other;  // of `phase`, matched once when queued
    };

    // Registers for the stage's "keyDown" and "keyUp" and for the
    // application's "deactivate". The stage must outlive the processor's
    // dispose (the processor keeps it alive when it is shared-owned).
    explicit TouchProcessor(Stage& stage);
    virtual ~TouchProcessor();
    TouchProcessor(const TouchProcessor&) = delete;
    TouchProcessor& operator=(const TouchProcessor&) = delete;

    // Stops listening to the application and the stage's keys, and removes the
    // marker from the stage with its disposal. Safe to call twice.
    virtual void dispose();
    // Seconds since the last call; processes everything queued.
    virtual void advanceTime(double passedTime);
    // Delivers one pass's event to the touched objects and their ancestors.
    virtual void processTouches(const TouchList& touches, bool shiftDown, bool ctrlDown);
    // Queues one report, processed at the next advanceTime. Position in stage
    // points. While ctrl is held and multitouch is simulated, a mouse report
    // (id 0) also queues the simulated touch's mirrored report.
    virtual void enqueue(std::int32_t touchID, std::string_view phase, double globalX, double globalY,
                         double pressure = 1.0, double width = 1.0, double height = 1.0);
    // The same for a phase the caller knows by kind (the engine's native input).
    void enqueue(std::int32_t touchID, TouchPhase::Kind phase, double globalX, double globalY, double pressure = 1.0,
                 double width = 1.0, double height = 1.0);
    // The native mouse left the stage: a hovering mouse gets a hover report
    // just outside the nearest stage edge, so the object under it hears it go.
    void enqueueMouseLeftStage();

    // Two-finger gestures with the mouse: while on, a marker lies on the stage
    // and ctrl mirrors the mouse as touch id 1.
    [[nodiscard]] bool simulateMultitouch() const { return mTouchMarker != nullptr; }
    void setSimulateMultitouch(bool value);
    // Seconds between the beginnings of presses that count as repeated taps.
    [[nodiscard]] double multitapTime() const { return mMultitapTime; }
    void setMultitapTime(double value) { mMultitapTime = value; }
    // Stage points between the beginnings of presses that count as repeated taps.
    [[nodiscard]] double multitapDistance() const { return mMultitapDistance; }
    void setMultitapDistance(double value) { mMultitapDistance = value; }
    // Where hit tests start; the stage by default. Without a root nothing is hit.
    [[nodiscard]] DisplayObject* root() const { return mRoot.get(); }
    void setRoot(std::shared_ptr<DisplayObject> value) { mRoot = std::move(value); }
    [[nodiscard]] Stage& stage() const { return *mStage; }

    // Reports waiting for the next advanceTime.
    [[nodiscard]] int numQueued() const { return static_cast<int>(mQueue.size()); }
    // Seconds of advanceTime since construction; every touch timestamp is a value of it.
    [[nodiscard]] double elapsedTime() const { return mElapsedTime; }

protected:
    // engine-internal
    std::shared_ptr<Touch> createOrUpdateTouch(const Report& report);
    // Queues a report whose name and kind are already matched.
    void pushReport(std::int32_t touchID, TouchPhase::Kind kind, std::string_view phase, double globalX, double globalY,
               double pressure, double width, double height);
    void updateTapCount(Touch& touch);
    void addCurrentTouch(const std::shared_ptr<Touch>& touch);
    [[nodiscard]] std::shared_ptr<Touch> getCurrentTouch(std::int32_t touchID) const;

    // Reports, newest at the front; processing takes from the back.
    std::deque<Report> mQueue;
    // The touches known now, in order of creation. Shared with the pass's
    // TouchEvent, which sees it as it changes.
    std::shared_ptr<TouchList> mCurrentTouches;

private:
    // A current touch, by id: the touch and the last pass that updated it.
    struct Known {
        std::shared_ptr<Touch> touch;
        std::uint64_t pass = 0;
    };
    // A hovering touch's target and chain from before this pass's hit test.
    struct HoverRecord {
        std::shared_ptr<Touch> touch;
        std::shared_ptr<DisplayObject> target;
        Touch::BubbleChain bubbleChain;
    };

    void onKey(KeyboardEvent& event);
    void monitorInterruptions(bool enable);
    void onInterruption();
    void release();
    void removeEndedTouches();

    std::shared_ptr<Stage> mStage;  // owning unless the stage is not shared-owned
    std::shared_ptr<DisplayObject> mRoot;
    double mElapsedTime = 0.0;  // seconds
    std::shared_ptr<TouchMarker> mTouchMarker;
    // The current touches by id, always what mCurrentTouches holds.
    std::unordered_map<std::int32_t, Known> mKnown;
    std::uint64_t mPass = 0;  // passes run so far
    TapMemory mLastTaps;      // copies of recent began touches, oldest first
    bool mShiftDown = false;
    bool mCtrlDown = false;
    double mMultitapTime = 0.3;       // seconds
    double mMultitapDistance = 25.0;  // stage points
    EventListenerPtr mKeyListener;    // on the stage, "keyDown" and "keyUp"
    platform::NativeListenerPtr mInterruptionListener;  // on the application, "deactivate"

    // Scratch shared by all processors, main thread only. The updated list is
    // empty between passes; the hover records are taken out for a pass and put
    // back afterwards, so a pass started from inside a listener keeps its own.
    static TouchList sUpdatedTouches;
    static std::vector<HoverRecord> sHoveringTouchData;
    static platform::Point sHelperPoint;
};

}  // namespace engine
