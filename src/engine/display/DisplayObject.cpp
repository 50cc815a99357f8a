/*
 * Gives each object in the display tree its place, transformation, hit testing and event wiring.
 * The setters for position, pivot, scale, skew and rotation only store a value and raise
 * mOrientationChanged; transformationMatrix() rebuilds the matrix when it is next read.
 * Conversions between coordinate spaces combine those matrices along the parent links, which
 * setParent keeps free of cycles. Listening for enter-frame events also registers the object with
 * the current stage, through hooks that follow it on and off the stage. Bounds and rendering are
 * left to subclasses, so here they throw.
 */
#include "engine/display/DisplayObject.h"

#include "engine/animation/PropertyTable.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Stage.h"
#include "engine/core/Engine.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/errors/AbstractMethodError.h"
#include "engine/errors/ArgumentError.h"
#include "engine/events/Event.h"
#include "engine/events/TouchEvent.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/VAlign.h"
#include "platform/Capabilities.h"
#include "platform/Mouse.h"
#include "platform/MouseCursor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace engine {

namespace {

// The stage of the current engine object, with which display objects keep
// their enter-frame registration; null while there is no engine.
Stage* currentStage() {
    Engine* engine = Engine::current();
    return engine ? engine->stage().get() : nullptr;
}

}  // namespace

namespace {

constexpr double PI = std::numbers::pi;
constexpr double TWO_PI = PI * 2.0;
// Past this size an angle is reduced with fmod first, so that the
// add-or-subtract-2π loops below stay a few steps long.
constexpr double LARGE_ANGLE = 1.0e6;

// Lets a method both return its value and fill the caller's object, which may be null.
template <typename T>
T deliver(const T& value, T* result) {
    if (result) *result = value;
    return value;
}

const PropertyTable<DisplayObject>& propertyTable() {
    using D = DisplayObject;
    // Goes through the public setters, so values set by name get the same clamping, angle
    // reduction and change flag as direct calls.
    static const PropertyTable<DisplayObject> table = {
        {"x", [](const D& o) { return o.x(); }, [](D& o, double v) { o.setX(v); }},
        {"y", [](const D& o) { return o.y(); }, [](D& o, double v) { o.setY(v); }},
        {"pivotX", [](const D& o) { return o.pivotX(); }, [](D& o, double v) { o.setPivotX(v); }},
        {"pivotY", [](const D& o) { return o.pivotY(); }, [](D& o, double v) { o.setPivotY(v); }},
        {"scaleX", [](const D& o) { return o.scaleX(); }, [](D& o, double v) { o.setScaleX(v); }},
        {"scaleY", [](const D& o) { return o.scaleY(); }, [](D& o, double v) { o.setScaleY(v); }},
        {"skewX", [](const D& o) { return o.skewX(); }, [](D& o, double v) { o.setSkewX(v); }},
        {"skewY", [](const D& o) { return o.skewY(); }, [](D& o, double v) { o.setSkewY(v); }},
        {"rotation", [](const D& o) { return o.rotation(); }, [](D& o, double v) { o.setRotation(v); }},
        {"alpha", [](const D& o) { return o.alpha(); }, [](D& o, double v) { o.setAlpha(v); }},
        {"width", [](const D& o) { return o.width(); }, [](D& o, double v) { o.setWidth(v); }},
        {"height", [](const D& o) { return o.height(); }, [](D& o, double v) { o.setHeight(v); }},
    };
    return table;
}

}  // namespace

// Scratch list of getTransformationMatrix, shared by all objects and empty between calls. The
// pointers do not own anything.
std::vector<const DisplayObject*> DisplayObject::sAncestors;

DisplayObject::DisplayObject() {
    if (refusesAbstractConstruction()) throw AbstractClassError();
}

DisplayObject::~DisplayObject() = default;

bool DisplayObject::refusesAbstractConstruction() {
    // The constructor refuses a plain DisplayObject only under a debugger. Elsewhere it can be
    // built, and getBounds and render throw once they are called.
    return platform::Capabilities::isDebugger();
}

void DisplayObject::dispose() {
    if (mFilter) mFilter->dispose();
    // Dropping all listeners also takes the object off the stage's enter-frame list. The object
    // stays attached to its parent.
    removeEventListeners();
}

void DisplayObject::setUseHandCursor(bool value) {
    // Without this return, setting true twice would add the touch listener a second time.
    if (value == mUseHandCursor) return;
    mUseHandCursor = value;
    if (!mTouchHandler) mTouchHandler = makeListener([this](TouchEvent& event) { onTouch(event); });
    if (value)
        addEventListener(TouchEvent::TOUCH, mTouchHandler);
    else
        removeEventListener(TouchEvent::TOUCH, mTouchHandler);
}

void DisplayObject::onTouch(TouchEvent& event) {
    platform::Mouse::setCursor(event.interactsWith(this) ? platform::MouseCursor::BUTTON
                                                         : platform::MouseCursor::AUTO);
}

void DisplayObject::removeFromParent(bool dispose) {
    // Nothing here touches the object after removeChild, which matters because the container may
    // have held the last reference to it.
    if (mParent)
        mParent->removeChild(this, dispose);
    else if (dispose)
        this->dispose();
}

// Tries the cheap relations first: the object itself, its parent, the top of the tree and a direct
// child. Only then does it search for a common ancestor.
platform::Matrix DisplayObject::getTransformationMatrix(const DisplayObject* targetSpace,
                                                        platform::Matrix* result) const {
    // Reset up front, so a caller's matrix holds the identity if the call throws. The work is done
    // in a local matrix.
    if (result) result->identity();
    platform::Matrix matrix;

    if (targetSpace == this) return deliver(matrix, result);

    const DisplayObject* parent = mParent;
    if (targetSpace == parent || (!targetSpace && !parent)) {
        matrix = transformationMatrix();
        return deliver(matrix, result);
    }

    if (!targetSpace || targetSpace == base()) {
        // A null target includes the topmost ancestor's own matrix; the base excludes it.
        for (const DisplayObject* current = this; current != targetSpace; current = current->mParent)
            matrix.concat(current->transformationMatrix());
        return deliver(matrix, result);
    }

    if (targetSpace->mParent == this) {
        // The child's call ends in the parent case above, so the recursion is one level deep.
        // Inverting turns child-to-this into this-to-child.
        matrix = targetSpace->getTransformationMatrix(this);
        matrix.invert();
        return deliver(matrix, result);
    }

    for (const DisplayObject* current = this; current; current = current->mParent) sAncestors.push_back(current);
    // The search begins with the target itself, so a target further up the object's own chain is
    // found at once as the common ancestor.
    const DisplayObject* commonParent = targetSpace;
    while (commonParent && std::find(sAncestors.begin(), sAncestors.end(), commonParent) == sAncestors.end())
        commonParent = commonParent->mParent;
    // Cleared before the throw as well, since leftovers would be taken for ancestors by the next
    // call.
    sAncestors.clear();
    if (!commonParent) throw ArgumentError("Object not connected to target");

    // First half of the path, from this object up to the common ancestor. An object at x 10 in a
    // parent at x 100 gets an offset of 110.
    for (const DisplayObject* current = this; current != commonParent; current = current->mParent)
        matrix.concat(current->transformationMatrix());
    if (commonParent == targetSpace) return deliver(matrix, result);

    platform::Matrix targetToCommon;
    for (const DisplayObject* current = targetSpace; current != commonParent; current = current->mParent)
        targetToCommon.concat(current->transformationMatrix());
    // Second half: climb from the target and invert, to come down to it. If the target sits at x
    // 30, its inverse shifts by -30, and the object above ends at 80 in the target's space.
    targetToCommon.invert();
    matrix.concat(targetToCommon);
    return deliver(matrix, result);
}

platform::Rectangle DisplayObject::getBounds(const DisplayObject*, platform::Rectangle*) const {
    throw AbstractMethodError();
}

DisplayObject* DisplayObject::hitTest(const platform::Point& localPoint, bool forTouch) {
    // Visibility and touchability count only for touches; other callers get a purely geometric
    // answer.
    if (forTouch && (!mVisible || !mTouchable)) return nullptr;
    const platform::Rectangle ownBounds = getBounds(this);
    return ownBounds.containsPoint(localPoint) ? this : nullptr;
}

platform::Point DisplayObject::localToGlobal(const platform::Point& localPoint, platform::Point* result) const {
    // The base's own matrix is left out, so global coordinates are those inside the topmost
    // object. globalToLocal inverts the same matrix.
    const platform::Matrix matrix = getTransformationMatrix(base());
    return MatrixUtil::transformCoords(matrix, localPoint.x, localPoint.y, result);
}

platform::Point DisplayObject::globalToLocal(const platform::Point& globalPoint, platform::Point* result) const {
    platform::Matrix matrix = getTransformationMatrix(base());
    matrix.invert();
    return MatrixUtil::transformCoords(matrix, globalPoint.x, globalPoint.y, result);
}

bool DisplayObject::appendRenderState(std::vector<std::uint64_t>&) const {
    return false;
}

void DisplayObject::render(RenderSupport&, double) {
    throw AbstractMethodError();
}

bool DisplayObject::hasVisibleArea() const {
    // A single zero factor is enough to make the object invisible, so any one of these rules it
    // out.
    return mAlpha != 0.0 && mVisible && mScaleX != 0.0 && mScaleY != 0.0;
}

void DisplayObject::alignPivot(std::string_view hAlign, std::string_view vAlign) {
    // Measured in the object's own space, where the present pivot plays no part, so repeating the
    // call gives the same pivot. Bounds from -10 with width 40 centre at 10.
    const platform::Rectangle ownBounds = getBounds(this);
    // Raised before the arguments are checked: a bad vAlign throws after mPivotX has already
    // changed, and the matrix must still be rebuilt for it.
    mOrientationChanged = true;

    if (hAlign == HAlign::LEFT)
        mPivotX = ownBounds.x;
    else if (hAlign == HAlign::CENTER)
        mPivotX = ownBounds.x + ownBounds.width / 2.0;
    else if (hAlign == HAlign::RIGHT)
        mPivotX = ownBounds.x + ownBounds.width;
    else
        throw ArgumentError("Invalid horizontal alignment: " + std::string(hAlign));

    if (vAlign == VAlign::TOP)
        mPivotY = ownBounds.y;
    else if (vAlign == VAlign::CENTER)
        mPivotY = ownBounds.y + ownBounds.height / 2.0;
    else if (vAlign == VAlign::BOTTOM)
        mPivotY = ownBounds.y + ownBounds.height;
    else
        throw ArgumentError("Invalid vertical alignment: " + std::string(vAlign));
}

void DisplayObject::setParent(DisplayObjectContainer* parent) {
    // Walks up from the new parent and refuses if it meets this object, since a cycle would keep
    // loops such as the one in base() from ending. A null parent skips the walk and detaches. Only
    // the link is set here, not the parent's list of children.
    for (const DisplayObject* ancestor = parent; ancestor; ancestor = ancestor->mParent) {
        if (ancestor == this)
            throw ArgumentError(std::string("An object cannot be added as a child to itself or one ") +
                                "of its children (or children's children, etc.)");
    }
    mParent = parent;
}

const platform::Matrix& DisplayObject::transformationMatrix() const {
    // Several setter calls in a row cost one rebuild, at the next read. The method is const
    // although it updates the cached matrix.
    if (mOrientationChanged) {
        mOrientationChanged = false;
        rebuildTransformationMatrix();
    }
    return mTransformationMatrix;
}

void DisplayObject::rebuildTransformationMatrix() const {
    platform::Matrix& m = mTransformationMatrix;
    // Without skew the matrix can be written down directly, which saves the chain of operations
    // below.
    if (mSkewX == 0.0 && mSkewY == 0.0) {
        if (mRotation == 0.0) {
            // The scaled pivot is subtracted so that the pivot lands on (x, y): scale 2, pivot
            // (10, 5) and position (100, 50) give offsets 80 and 40.
            m.setTo(mScaleX, 0.0, 0.0, mScaleY, mX - mPivotX * mScaleX, mY - mPivotY * mScaleY);
        } else {
            const double cos = std::cos(mRotation);
            const double sin = std::sin(mRotation);
            const double a = mScaleX * cos;
            const double b = mScaleX * sin;
            const double c = mScaleY * -sin;
            const double d = mScaleY * cos;
            // The pivot is turned along with the axes. For a quarter turn at scale 1, pivot (10,
            // 0) and position (100, 50) give offsets of about 100 and 40, and the pivot maps back
            // to (100, 50).
            m.setTo(a, b, c, d, mX - mPivotX * a - mPivotY * c, mY - mPivotX * b - mPivotY * d);
        }
        return;
    }

    m.identity();
    // The order matters: scale and skew act in the object's own axes, rotation turns the result,
    // and the move comes last so that nothing scales or turns it.
    m.scale(mScaleX, mScaleY);
    MatrixUtil::skew(m, mSkewX, mSkewY);
    m.rotate(mRotation);
    m.translate(mX, mY);
    if (mPivotX != 0.0 || mPivotY != 0.0) {
        // Moves the pivot point, not the origin, onto (x, y).
        m.tx = mX - m.a * mPivotX - m.c * mPivotY;
        m.ty = mY - m.b * mPivotX - m.d * mPivotY;
    }
}

void DisplayObject::setTransformationMatrix(const platform::Matrix& matrix) {
    // The given matrix is kept as it is instead of being rebuilt from the values derived below.
    // The next setter that changes one of them switches over to those values.
    mOrientationChanged = false;
    mTransformationMatrix = matrix;
    // With a zero pivot, x and y are simply the matrix offsets.
    mPivotX = 0.0;
    mPivotY = 0.0;
    mX = matrix.tx;
    mY = matrix.ty;

    // A collapsed axis (length 0) has no direction: its angle is taken as 0
    // instead of acos(0 / 0).
    mScaleX = std::sqrt(matrix.a * matrix.a + matrix.b * matrix.b);
    if (mScaleX == 0.0) {
        mSkewY = 0.0;
    } else {
        // acos yields only 0 to π, where the sine is not negative, so the sign of b is lost.
        mSkewY = std::acos(matrix.a / mScaleX);
        // If b disagrees, the scale takes the sign instead. For a = 0 and b = -1, the first try
        // gives scale 1 and π/2, whose b would be 1; flipping gives scale -1 and π/2, which
        // matches.
        if (!isEquivalent(matrix.b, mScaleX * std::sin(mSkewY))) {
            mScaleX = -mScaleX;
            mSkewY = std::acos(matrix.a / mScaleX);
        }
    }

    mScaleY = std::sqrt(matrix.c * matrix.c + matrix.d * matrix.d);
    if (mScaleY == 0.0) {
        mSkewX = 0.0;
    } else {
        mSkewX = std::acos(matrix.d / mScaleY);
        // Same test for the y axis, where c is minus the scale times the sine.
        if (!isEquivalent(matrix.c, -mScaleY * std::sin(mSkewX))) {
            mScaleY = -mScaleY;
            mSkewX = std::acos(matrix.d / mScaleY);
        }
    }

    // Equal skews amount to a plain rotation and are stored as one. A turn by -π/2 is read back as
    // rotation π/2 with both scales -1: the same matrix, though not the values it was built from.
    if (isEquivalent(mSkewX, mSkewY)) {
        mRotation = mSkewX;
        mSkewX = 0.0;
        mSkewY = 0.0;
    } else {
        mRotation = 0.0;
    }
}

platform::Rectangle DisplayObject::bounds() const {
    return getBounds(mParent);
}

double DisplayObject::width() const {
    return getBounds(mParent).width;
}

void DisplayObject::setWidth(double value) {
    // Through the overridable setters, so a subclass that reacts to (or
    // refuses) scale changes sees them.
    setScaleX(1.0);
    // Measured at scale 1, so the quotient is the scale needed: a natural width of 50 and a value
    // of 100 give 2. The measure is along the parent's axis, so on a rotated object the result
    // need not match the value exactly.
    const double actualWidth = width();
    // An object without width keeps the scale of 1 set above, which avoids dividing by zero.
    if (actualWidth != 0.0) setScaleX(value / actualWidth);
}

double DisplayObject::height() const {
    return getBounds(mParent).height;
}

void DisplayObject::setHeight(double value) {
    setScaleY(1.0);
    const double actualHeight = height();
    // As with the width, an object without height is left at scale 1.
    if (actualHeight != 0.0) setScaleY(value / actualHeight);
}

void DisplayObject::setX(double value) {
    // An unchanged value leaves the cached matrix valid, so repeated assignments cost no rebuild.
    // The other setters of the transformation follow the same pattern.
    if (mX != value) {
        mX = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setY(double value) {
    if (mY != value) {
        mY = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setPivotX(double value) {
    if (mPivotX != value) {
        mPivotX = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setPivotY(double value) {
    if (mPivotY != value) {
        mPivotY = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setScaleX(double value) {
    if (mScaleX != value) {
        mScaleX = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setScaleY(double value) {
    if (mScaleY != value) {
        mScaleY = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setSkewX(double value) {
    // Reduced before comparing, so an angle that comes out equal after full turns does not count
    // as a change.
    value = normalizeAngle(value);
    if (mSkewX != value) {
        mSkewX = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setSkewY(double value) {
    value = normalizeAngle(value);
    if (mSkewY != value) {
        mSkewY = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setRotation(double value) {
    // The stored angle can differ from the one passed: 3π/2 is kept, and read back, as -π/2.
    value = normalizeAngle(value);
    if (mRotation != value) {
        mRotation = value;
        mOrientationChanged = true;
    }
}

void DisplayObject::setAlpha(double value) {
    // Clamps to 0..1; NaN fails both comparisons and is stored as it is. The matrix does not
    // depend on alpha, so no flag is raised.
    mAlpha = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

DisplayObject* DisplayObject::base() const {
    // An object without a parent is its own base, so the result is not null.
    const DisplayObject* current = this;
    while (current->mParent) current = current->mParent;
    return const_cast<DisplayObject*>(current);
}

DisplayObject* DisplayObject::root() const {
    for (const DisplayObject* current = this; current; current = current->mParent) {
        const DisplayObject* parent = current->mParent;
        // The root is the ancestor directly below the stage, possibly the object itself. The stage
        // and objects in a tree without a stage get null.
        if (parent && parent->asStage()) return const_cast<DisplayObject*>(current);
    }
    return nullptr;
}

Stage* DisplayObject::stage() const {
    // Null as long as the topmost object is not a stage.
    return base()->asStage();
}

EventDispatcher* DisplayObject::bubbleParent() const {
    return mParent;
}

void DisplayObject::addEventListener(std::string_view type, const EventListenerPtr& listener) {
    if (!listener) return;
    // Tested before the listener is added, so the branch runs for the first enter-frame listener
    // only and the hooks are not doubled.
    if (type == Event::ENTER_FRAME && !hasEventListener(Event::ENTER_FRAME)) {
        if (!mAddEnterFrameHook) {
            mAddEnterFrameHook = makeListener([this] { addEnterFrameListenerToStage(); });
            mRemoveEnterFrameHook = makeListener([this] { removeEnterFrameListenerFromStage(); });
        }
        // These calls come back into this method with another type and so go straight on to
        // EventDispatcher.
        addEventListener(Event::ADDED_TO_STAGE, mAddEnterFrameHook);
        addEventListener(Event::REMOVED_FROM_STAGE, mRemoveEnterFrameHook);
        // For an object already on the stage the added event has passed, so the hook would not
        // fire and the registration is made directly.
        if (stage()) addEnterFrameListenerToStage();
    }
    EventDispatcher::addEventListener(type, listener);
}

void DisplayObject::removeEventListener(std::string_view type, const EventListenerPtr& listener) {
    EventDispatcher::removeEventListener(type, listener);
    // Tested after the removal: only when the last enter-frame listener is gone does the object
    // leave the stage's list.
    if (type == Event::ENTER_FRAME && !hasEventListener(Event::ENTER_FRAME)) {
        unsubscribeEnterFrameHooks();
        removeEnterFrameListenerFromStage();
    }
}

void DisplayObject::removeEventListeners(std::string_view type) {
    EventDispatcher::removeEventListeners(type);
    // An empty type stands for all types, enter-frame included.
    if (type.empty() || type == Event::ENTER_FRAME) {
        unsubscribeEnterFrameHooks();
        removeEnterFrameListenerFromStage();
    }
}

void DisplayObject::unsubscribeEnterFrameHooks() {
    // Both hooks are created together, so testing one is enough. They are kept after removal and
    // reused by the next enter-frame listener.
    if (!mAddEnterFrameHook) return;
    removeEventListener(Event::ADDED_TO_STAGE, mAddEnterFrameHook);
    removeEventListener(Event::REMOVED_FROM_STAGE, mRemoveEnterFrameHook);
}

void DisplayObject::addEnterFrameListenerToStage() {
    // No engine (and so no current stage) yet: nothing to register with.
    if (Stage* current = currentStage()) current->addEnterFrameListener(*this);
}

void DisplayObject::removeEnterFrameListenerFromStage() {
    if (Stage* current = currentStage()) current->removeEnterFrameListener(*this);
}

std::optional<double> DisplayObject::getProperty(std::string_view name) const {
    return propertyTable().get(*this, name);
}

bool DisplayObject::setProperty(std::string_view name, double value) {
    return propertyTable().set(*this, name, value);
}

std::shared_ptr<DisplayObject> DisplayObject::sharedFromThis() {
    // Works only for objects already owned by a shared_ptr, so not inside a constructor.
    return std::static_pointer_cast<DisplayObject>(shared_from_this());
}

std::shared_ptr<DisplayObject> DisplayObject::shared(DisplayObject* object) {
    return object ? object->sharedFromThis() : nullptr;
}

bool DisplayObject::isEquivalent(double a, double b, double epsilon) {
    // The tolerance is absolute and exclusive: values exactly epsilon apart count as different.
    return a - epsilon < b && a + epsilon > b;
}

double DisplayObject::normalizeAngle(double angle) {
    // An infinite angle has no direction; the loops below would never end.
    if (std::isinf(angle)) return std::numeric_limits<double>::quiet_NaN();
    // fmod leaves less than one full turn either way, so at most one step of the loops remains.
    // The result lies in -π to π with both ends allowed, and NaN passes through unchanged.
    if (std::fabs(angle) > LARGE_ANGLE) angle = std::fmod(angle, TWO_PI);
    while (angle < -PI) angle += TWO_PI;
    while (angle > PI) angle -= TWO_PI;
    return angle;
}

}  // namespace engine
