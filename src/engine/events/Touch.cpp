/*
 * Keeps a touch's position with one step of history, converts it into an object's coordinates and
 * sends events along a stored chain of dispatchers. The location queries share one static matrix,
 * which each fills and uses up before the next. setTarget() is what rebuilds the chain, and every
 * rebuild moves the shared version count; dispatchEvent() uses the chain as stored, whatever the
 * tree looks like by then.
 */
#include "engine/events/Touch.h"

#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/formatString.h"

#include <cmath>
#include <limits>

namespace engine {

namespace {

// Has to be tested with std::isnan, since NaN is not equal even to itself.
constexpr double UNSET = std::numeric_limits<double>::quiet_NaN();

}  // namespace

platform::Matrix Touch::sHelperMatrix;
std::uint64_t Touch::sChainsVersion = 0;

Touch::Touch(std::int32_t id)
    : mID(id),
      mGlobalX(UNSET),
      mGlobalY(UNSET),
      mPreviousGlobalX(UNSET),
      mPreviousGlobalY(UNSET),
      mPhase(TouchPhase::HOVER),
      mTimestamp(UNSET) {}

platform::Point Touch::getLocation(const DisplayObject& space, platform::Point* result) const {
    (void)space.base()->getTransformationMatrix(&space, &sHelperMatrix);
    return MatrixUtil::transformCoords(sHelperMatrix, mGlobalX, mGlobalY, result);
}

platform::Point Touch::getPreviousLocation(const DisplayObject& space, platform::Point* result) const {
    (void)space.base()->getTransformationMatrix(&space, &sHelperMatrix);
    return MatrixUtil::transformCoords(sHelperMatrix, mPreviousGlobalX, mPreviousGlobalY, result);
}

platform::Point Touch::getMovement(const DisplayObject& space, platform::Point* result) const {
    platform::Point local;
    platform::Point& point = result ? *result : local;
    (void)getLocation(space, &point);
    // Saved before the second query overwrites the same point.
    const double x = point.x;
    const double y = point.y;
    (void)getPreviousLocation(space, &point);
    point.setTo(x - point.x, y - point.y);
    return point;
}

bool Touch::isTouching(const DisplayObject* target) const {
    if (!target) return false;
    const EventDispatcher* wanted = target;
    for (const auto& member : mBubbleChain)
        if (member.get() == wanted) return true;
    return false;
}

std::string Touch::toString() const {
    return formatString("Touch {0}: globalX={1}, globalY={2}, phase={3}", mID, mGlobalX, mGlobalY, mPhase);
}

std::shared_ptr<Touch> Touch::clone() const {
    auto copy = std::make_shared<Touch>(mID);
    // Positions are written to the fields directly, because the setters would replace the previous
    // position with the current one.
    copy->mGlobalX = mGlobalX;
    copy->mGlobalY = mGlobalY;
    copy->mPreviousGlobalX = mPreviousGlobalX;
    copy->mPreviousGlobalY = mPreviousGlobalY;
    copy->mPhase = mPhase;
    copy->mTapCount = mTapCount;
    copy->mTimestamp = mTimestamp;
    copy->mPressure = mPressure;
    copy->mWidth = mWidth;
    copy->mHeight = mHeight;
    // Going through the setter builds the copy's own chain; with no target it returns early and
    // the chain stays empty.
    copy->setTarget(mTarget);
    return copy;
}

void Touch::setGlobalX(double value) {
    // A first write of 100 makes both values 100, so no movement shows; writing 120 next leaves
    // 100 as the previous one. Repeating a value makes both equal again.
    mPreviousGlobalX = std::isnan(mGlobalX) ? value : mGlobalX;
    mGlobalX = value;
}

void Touch::setGlobalY(double value) {
    mPreviousGlobalY = std::isnan(mGlobalY) ? value : mGlobalY;
    mGlobalY = value;
}

void Touch::setTarget(const std::shared_ptr<DisplayObject>& value) {
    if (value == mTarget) return;
    mTarget = value;
    updateBubbleChain();
}

void Touch::dispatchEvent(TouchEvent& event) const {
    if (mTarget) event.dispatch(mBubbleChain);
}

// A null target leaves the chain empty but still counts as a change.
void Touch::updateBubbleChain() {
    chainsChanged();
    mBubbleChain.clear();
    for (DisplayObject* element = mTarget.get(); element; element = element->parent())
        mBubbleChain.push_back(DisplayObject::shared(element));
}

}  // namespace engine
