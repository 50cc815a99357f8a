/*
 * Queues touch and mouse reports and, in advanceTime, turns them into updated Touch objects and
 * delivered events. Reports enter at the front of mQueue through pushReport or onKey; advanceTime
 * takes them from the back, createOrUpdateTouch applies each to its touch, and processTouches
 * finds targets and delivers. mCurrentTouches and mKnown describe the same touches and must change
 * together, along with a call of Touch::chainsChanged so that a TouchEvent refiles its index. A
 * deactivation bypasses the queue: onInterruption delivers at once, possibly from inside a
 * listener, so processTouches copies its pointers and rereads the list size.
 */
#include "engine/events/TouchProcessor.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/Stage.h"
#include "engine/display/TouchMarker.h"
#include "engine/events/KeyboardEvent.h"
#include "engine/events/TouchPhase.h"
#include "platform/NativeApplication.h"
#include "platform/NativeEvent.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {

using Kind = TouchPhase::Kind;

namespace {

// Key codes of the keyboard events: both 17 and 15 count as ctrl.
constexpr std::uint32_t KEY_CTRL = 17;
constexpr std::uint32_t KEY_COMMAND = 15;
constexpr std::uint32_t KEY_SHIFT = 16;

// The simulated second finger's id; fingers of the platform start above it.
constexpr std::int32_t MOCK_TOUCH_ID = 1;
constexpr std::int32_t MOUSE_TOUCH_ID = 0;

}  // namespace

TouchList TouchProcessor::sUpdatedTouches;
std::vector<TouchProcessor::HoverRecord> TouchProcessor::sHoveringTouchData;
platform::Point TouchProcessor::sHelperPoint;

// mRoot is initialised from mStage, which relies on mStage being declared first in the class.
TouchProcessor::TouchProcessor(Stage& stage)
    : mCurrentTouches(std::make_shared<TouchList>()),
      mStage(std::static_pointer_cast<Stage>(stage.sharedFromThis())),
      mRoot(mStage) {
    // The listener holds a plain `this`, so release must take it off the stage before the
    // processor is gone.
    mKeyListener = makeListener([this](KeyboardEvent& event) { onKey(event); });
    mStage->addEventListener(KeyboardEvent::KEY_DOWN, mKeyListener);
    mStage->addEventListener(KeyboardEvent::KEY_UP, mKeyListener);
    monitorInterruptions(true);
}

TouchProcessor::~TouchProcessor() { release(); }

void TouchProcessor::dispose() { release(); }

// Shared by dispose and the destructor. Each step is guarded by a pointer that it empties, so a
// second run finds nothing to do.
void TouchProcessor::release() {
    monitorInterruptions(false);
    if (mKeyListener) {
        mStage->removeEventListener(KeyboardEvent::KEY_DOWN, mKeyListener);
        mStage->removeEventListener(KeyboardEvent::KEY_UP, mKeyListener);
        mKeyListener.reset();
    }
    if (mTouchMarker) {
        // Taken off the stage too: a marker left there would draw a disposed texture.
        std::shared_ptr<TouchMarker> marker = std::move(mTouchMarker);
        // The member is already null here, so simulateMultitouch() answers false to anything that
        // runs during the removal.
        marker->removeFromParent(true);
    }
}

void TouchProcessor::advanceTime(double passedTime) {
    // Advanced before the queue is read: every touch updated in this call gets the new time,
    // whichever pass it falls in.
    mElapsedTime += passedTime;

    // Tap memory: keep what began no longer than the multitap time ago.
    mLastTaps.forget(mElapsedTime, mMultitapTime);

    // Left empty even when a listener throws out of a pass.
    struct ClearUpdated {
        ~ClearUpdated() { sUpdatedTouches.clear(); }
    } clearUpdated;

    // One turn is one pass. With "began" for ids 2 and 3 and then "moved" for id 2 queued, the
    // first pass takes both begins and stops at the third report. The second pass turns both
    // touches stationary, then sets id 2 to moved, so listeners see id 3 as stationary.
    while (!mQueue.empty()) {
        sUpdatedTouches.clear();
        for (const auto& touch : *mCurrentTouches)
            if (touch->phaseKind() == Kind::Began || touch->phaseKind() == Kind::Moved)
                touch->setPhase(Kind::Stationary);

        // A pass ends at the first report of a touch it already holds.
        const std::uint64_t pass = ++mPass;
        while (!mQueue.empty()) {
            // Pass numbers start at 1 and a new entry holds 0, so a touch that has not been in a
            // pass never looks as if it were in this one.
            const auto known = mKnown.find(mQueue.back().touchID);
            if (known != mKnown.end() && known->second.pass == pass) break;
            const Report report = std::move(mQueue.back());
            mQueue.pop_back();
            sUpdatedTouches.push_back(createOrUpdateTouch(report));
            // Stamped after createOrUpdateTouch, which has made the entry for a new id by then.
            mKnown[report.touchID].pass = pass;
        }

        processTouches(sUpdatedTouches, mShiftDown, mCtrlDown);

        // Ended touches go only now: this pass's listeners still saw them.
        removeEndedTouches();
        sUpdatedTouches.clear();
    }
}

// Removal shifts the positions of the touches behind, so the chains version must change even if a
// later touch brings the list back to its old size. The index entry goes only if it still holds
// this very touch, not another one under the same id.
void TouchProcessor::removeEndedTouches() {
    std::erase_if(*mCurrentTouches, [this](const std::shared_ptr<Touch>& touch) {
        if (touch->phaseKind() != Kind::Ended) return false;
        Touch::chainsChanged();
        if (const auto known = mKnown.find(touch->id()); known != mKnown.end() && known->second.touch == touch)
            mKnown.erase(known);
        return true;
    });
}

void TouchProcessor::processTouches(const TouchList& touches, bool shiftDown, bool ctrlDown) {
    // Taking the buffer out of the static leaves a pass started from inside a listener to work
    // with its own vector.
    std::vector<HoverRecord> hovers = std::move(sHoveringTouchData);
    hovers.clear();
    // Declared after hovers and so destroyed before it. Clearing drops the references to touches
    // and targets, and the larger buffer is kept for the next pass, since a nested pass may have
    // put back one of its own.
    struct PutBack {
        std::vector<HoverRecord>& hovers;
        ~PutBack() {
            hovers.clear();
            if (sHoveringTouchData.capacity() < hovers.capacity()) sHoveringTouchData = std::move(hovers);
        }
    } putBack{hovers};

    // The event carries all current touches, while `touches` only names those to hit-test and
    // deliver for. A listener can therefore also ask for touches that are stationary in this pass.
    TouchEvent event(TouchEvent::TOUCH, std::shared_ptr<const TouchList>(mCurrentTouches), shiftDown, ctrlDown);

    // By index, with a fresh size each time: a listener of an earlier pass
    // step cannot run here, but an interruption inside a listener below can
    // empty the list that `touches` may be.
    for (std::size_t i = 0; i < touches.size(); ++i) {
        // The copy keeps the touch alive should the list be emptied meanwhile.
        const std::shared_ptr<Touch> touch = touches[i];
        const bool hover = touch->phaseKind() == Kind::Hover;
        // Recorded before setTarget below, since the old target and chain are needed to tell the
        // object the mouse has left.
        if (hover && touch->target())
            hovers.push_back({touch, DisplayObject::shared(touch->target()), touch->bubbleChain()});
        if (hover || touch->phaseKind() == Kind::Began) {
            sHelperPoint.setTo(touch->globalX(), touch->globalY());
            DisplayObject* hit = mRoot ? mRoot->hitTest(sHelperPoint, true) : nullptr;
            touch->setTarget(DisplayObject::shared(hit));
        }
    }

    // Goes out before the touches' own chains, on the same event. If the mouse moves from A to B,
    // both directly on the stage, A and the stage hear it here; B follows below and the stage is
    // skipped as already reached.
    for (const HoverRecord& record : hovers)
        if (record.touch->target() != record.target.get()) event.dispatch(record.bubbleChain);

    for (std::size_t i = 0; i < touches.size(); ++i) {
        const std::shared_ptr<Touch> touch = touches[i];
        touch->dispatchEvent(event);
    }
}

// The name is matched to a kind once, here, and also kept as text, because a name outside the set
// has no other form.
void TouchProcessor::enqueue(std::int32_t touchID, std::string_view phase, double globalX, double globalY,
                             double pressure, double width, double height) {
    pushReport(touchID, TouchPhase::kindOf(phase), phase, globalX, globalY, pressure, width, height);
}

void TouchProcessor::enqueue(std::int32_t touchID, TouchPhase::Kind phase, double globalX, double globalY,
                             double pressure, double width, double height) {
    pushReport(touchID, phase, TouchPhase::nameOf(phase), globalX, globalY, pressure, width, height);
}

void TouchProcessor::pushReport(std::int32_t touchID, TouchPhase::Kind kind, std::string_view phase, double globalX,
                                double globalY, double pressure, double width, double height) {
    // New reports go to the front and advanceTime takes from the back, so the oldest is processed
    // first.
    mQueue.push_front({touchID, std::string(phase), globalX, globalY, pressure, width, height, kind});

    // The marker is moved first because mockX and mockY are read from it afterwards. The simulated
    // report is queued right behind the mouse's, so one pass can take both and listeners see the
    // two fingers move together.
    if (mCtrlDown && mTouchMarker && touchID == MOUSE_TOUCH_ID) {
        mTouchMarker->moveMarker(globalX, globalY, mShiftDown);
        // The simulated finger reports no pressure or size of its own: it
        // gets the mouse's 1.0, so listeners never see not-a-number.
        mQueue.push_front(
            {MOCK_TOUCH_ID, std::string(phase), mTouchMarker->mockX(), mTouchMarker->mockY(), 1.0, 1.0, 1.0, kind});
    }
}

void TouchProcessor::enqueueMouseLeftStage() {
    const std::shared_ptr<Touch> mouse = getCurrentTouch(MOUSE_TOUCH_ID);
    // With a button held the mouse is in another phase and gets no report, so a drag across the
    // stage edge goes on.
    if (!mouse || mouse->phaseKind() != Kind::Hover) return;

    const double stageWidth = mStage->stageWidth();
    const double stageHeight = mStage->stageHeight();
    double x = mouse->globalX();
    double y = mouse->globalY();

    // Left, right, top, bottom: on equal distances the first one wins.
    const std::array<double, 4> distances = {x, stageWidth - x, y, stageHeight - y};
    // On a stage of 800 by 600 with the mouse at (790, 300) the distances are 790, 10, 300 and
    // 300. The second is smallest, so x becomes 801 and y stays 300.
    const auto nearest = std::min_element(distances.begin(), distances.end()) - distances.begin();
    switch (nearest) {
        case 0: x = -1.0; break;
        case 1: x = stageWidth + 1.0; break;
        case 2: y = -1.0; break;
        default: y = stageHeight + 1.0; break;
    }
    enqueue(MOUSE_TOUCH_ID, Kind::Hover, x, y);
}

void TouchProcessor::setSimulateMultitouch(bool value) {
    // Setting the same value again changes nothing, so there is at most one marker, and the
    // switch-off branch has one to remove.
    if (value == simulateMultitouch()) return;
    if (value) {
        auto marker = std::make_shared<TouchMarker>();
        marker->setVisible(false);
        mStage->addChild(marker);
        mTouchMarker = std::move(marker);
    } else {
        std::shared_ptr<TouchMarker> marker = std::move(mTouchMarker);
        marker->removeFromParent(true);
    }
}

std::shared_ptr<Touch> TouchProcessor::createOrUpdateTouch(const Report& report) {
    std::shared_ptr<Touch> touch = getCurrentTouch(report.touchID);
    if (!touch) {
        touch = std::make_shared<Touch>(report.touchID);
        addCurrentTouch(touch);
    }
    touch->setGlobalX(report.globalX);
    touch->setGlobalY(report.globalY);
    touch->setPhase(report.kind, report.phase);
    // The time of the advanceTime call, not of the report's arrival: reports handled in one call
    // share it.
    touch->setTimestamp(mElapsedTime);
    touch->setPressure(report.pressure);
    touch->setWidth(report.width);
    touch->setHeight(report.height);
    // Comes after the position and timestamp are set: the first is used for the search, and both
    // go into the remembered copy.
    if (report.kind == Kind::Began) updateTapCount(*touch);
    return touch;
}

void TouchProcessor::updateTapCount(Touch& touch) {
    const std::shared_ptr<Touch> nearby = mLastTaps.take(touch.globalX(), touch.globalY(), mMultitapDistance);
    touch.setTapCount(nearby ? nearby->tapCount() + 1 : 1);
    // A clone, made after the count is set, because the live touch goes on moving and changing its
    // timestamp.
    mLastTaps.add(touch.clone());
}

// Keeps one touch per id: one already known under this id leaves the list before the new one
// enters. Such a swap leaves the list's size equal, so only the chains version tells an event's
// index that it is out of date.
void TouchProcessor::addCurrentTouch(const std::shared_ptr<Touch>& touch) {
    TouchList& current = *mCurrentTouches;
    const auto known = mKnown.find(touch->id());
    if (known != mKnown.end()) {
        const std::shared_ptr<Touch> replaced = known->second.touch;
        std::erase_if(current, [&](const std::shared_ptr<Touch>& t) { return t == replaced; });
    }
    current.push_back(touch);
    mKnown[touch->id()].touch = touch;
    Touch::chainsChanged();
}

std::shared_ptr<Touch> TouchProcessor::getCurrentTouch(std::int32_t touchID) const {
    const auto known = mKnown.find(touchID);
    return known != mKnown.end() ? known->second.touch : nullptr;
}

void TouchProcessor::onKey(KeyboardEvent& event) {
    const std::uint32_t keyCode = event.keyCode();
    const bool down = event.type() == KeyboardEvent::KEY_DOWN;

    if (keyCode == KEY_CTRL || keyCode == KEY_COMMAND) {
        const bool wasCtrlDown = mCtrlDown;
        mCtrlDown = down;
        // A repeated key-down while ctrl is held stops here, so it neither recentres the marker
        // nor queues another report. The key state is kept even without a marker.
        if (!mTouchMarker || wasCtrlDown == mCtrlDown) return;

        mTouchMarker->setVisible(mCtrlDown);
        // Every press and release of ctrl puts the centre back in the middle.
        mTouchMarker->moveCenter(mStage->stageWidth() / 2.0, mStage->stageHeight() / 2.0);

        const std::shared_ptr<Touch> mouse = getCurrentTouch(MOUSE_TOUCH_ID);
        const std::shared_ptr<Touch> mock = getCurrentTouch(MOCK_TOUCH_ID);
        // The centre and the marker are both placed before mockX and mockY are read below.
        if (mouse) mTouchMarker->moveMarker(mouse->globalX(), mouse->globalY());

        // Letting go of ctrl ends the simulated finger where it last was. This is only queued, so
        // listeners hear it in the next advanceTime.
        if (wasCtrlDown && mock && mock->phaseKind() != Kind::Ended) {
            mQueue.push_front({MOCK_TOUCH_ID, std::string(TouchPhase::ENDED), mock->globalX(), mock->globalY(), 1.0,
                               1.0, 1.0, Kind::Ended});
        } else if (mCtrlDown && mouse) {
            // With the button held, the simulated finger comes down at once.
            const bool up = mouse->phaseKind() == Kind::Hover || mouse->phaseKind() == Kind::Ended;
            // Began also when the mouse is already moved or stationary: only a began or hover
            // report is hit-tested, so the simulated finger could not find its target with those
            // phases.
            const Kind kind = up ? Kind::Hover : Kind::Began;
            mQueue.push_front({MOCK_TOUCH_ID, std::string(TouchPhase::nameOf(kind)), mTouchMarker->mockX(),
                               mTouchMarker->mockY(), 1.0, 1.0, 1.0, kind});
        }
    } else if (keyCode == KEY_SHIFT) {
        mShiftDown = down;
    }
}

// The same stored listener pointer serves adding and removing. Since release runs in the
// destructor, catching everything also keeps an exception from leaving it there.
void TouchProcessor::monitorInterruptions(bool enable) {
    // Without an application object the processor works without
    // interruption handling.
    try {
        platform::NativeApplication& application = platform::NativeApplication::nativeApplication();
        if (enable) {
            if (!mInterruptionListener)
                mInterruptionListener =
                    std::make_shared<platform::NativeListener>([this](platform::NativeEvent&) { onInterruption(); });
            application.addEventListener(platform::NativeEvent::DEACTIVATE, mInterruptionListener);
        } else if (mInterruptionListener) {
            application.removeEventListener(platform::NativeEvent::DEACTIVATE, mInterruptionListener);
            mInterruptionListener.reset();
        }
    } catch (...) {
        // Ignored: see above.
    }
}

// Ends the touches that are down and delivers at once, without waiting for advanceTime. Reports
// still queued stay there, and the next advanceTime makes new touches for them.
void TouchProcessor::onInterruption() {
    TouchList& current = *mCurrentTouches;
    if (!current.empty()) {
        for (const auto& touch : current) {
            const Kind phase = touch->phaseKind();
            if (phase == Kind::Began || phase == Kind::Moved || phase == Kind::Stationary) touch->setPhase(Kind::Ended);
        }
        // Passes the live list itself as the touches to deliver for, so hovering touches are
        // hit-tested and delivered too.
        processTouches(current, mShiftDown, mCtrlDown);
    }
    // Hovering touches go without an ended phase.
    mCurrentTouches->clear();
    // Emptied together with the list: an entry left here would let later reports update a touch
    // that events no longer carry.
    mKnown.clear();
    Touch::chainsChanged();
}

}  // namespace engine
