#pragma once

#include "engine/animation/IPropertyTarget.h"
#include "engine/display/BlendMode.h"
#include "engine/events/EventDispatcher.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DisplayObjectContainer;
class FragmentFilter;
class RenderSupport;
class Stage;
class TouchEvent;

// Abstract node of the retained display tree: placement relative to the
// parent (position, pivot, scale, skew, rotation), appearance flags, the
// parent link and a lazily rebuilt transformation matrix.
//
// Units: positions and sizes in stage points, angles in radians (a positive
// rotation turns clockwise on screen, since y grows downwards).
//
// Ownership: display objects are made with std::make_shared; a container owns
// its children and `mParent` is a non-owning back link that only containers
// write (through setParent).
//
// Geometry results follow the engine's result-object rule: an operation that
// produces a Matrix, Point or Rectangle fills the given `result` when there is
// one and returns the value either way.
//
// Subclasses pass SubclassTag to the protected constructor. The public
// default constructor is the "direct construction" of this abstract class: in
// a debug build or with LUMIVA_DEBUGGER=1 (Capabilities::isDebugger) it throws
// AbstractClassError; elsewhere it makes a bare object whose getBounds and
// render throw AbstractMethodError.
class DisplayObject : public EventDispatcher, public IPropertyTarget {
public:
    DisplayObject();
    ~DisplayObject() override;

    // Disposes the filter, then removes every listener (which also takes the
    // object out of the stage's enter-frame list). Does not detach it.
    virtual void dispose();
    // With a parent: parent->removeChild(this, dispose); without: dispose if asked.
    virtual void removeFromParent(bool dispose = false);

    // Maps this object's coordinates into `targetSpace`'s; a null target space
    // is the space above the topmost ancestor. Throws ArgumentError "Object not
    // connected to target" for an object of another tree.
    [[nodiscard]] virtual platform::Matrix getTransformationMatrix(const DisplayObject* targetSpace,
                                                                   platform::Matrix* result = nullptr) const;
    // Axis-aligned bounds in `targetSpace`. Abstract: throws AbstractMethodError.
    [[nodiscard]] virtual platform::Rectangle getBounds(const DisplayObject* targetSpace,
                                                        platform::Rectangle* result = nullptr) const;
    // This object when its own bounds contain the point (half-open), else null.
    // With `forTouch`, invisible or untouchable objects are never hit.
    [[nodiscard]] virtual DisplayObject* hitTest(const platform::Point& localPoint, bool forTouch = false);
    // "Global" is the space of the topmost ancestor (the stage when on it).
    [[nodiscard]] virtual platform::Point localToGlobal(const platform::Point& localPoint,
                                                        platform::Point* result = nullptr) const;
    [[nodiscard]] virtual platform::Point globalToLocal(const platform::Point& globalPoint,
                                                        platform::Point* result = nullptr) const;
    // Draws the object; the support's model-view already holds its
    // transformation. Abstract: throws AbstractMethodError.
    virtual void render(RenderSupport& support, double parentAlpha);
    // Appends, as raw bits (engine/utils/appendStateBits.h), everything
    // render() draws from apart from the placement its parent appends: its
    // own alpha, blend mode and content, so that a drawing kept from an
    // earlier frame can be shown to be still right. False when the object
    // cannot tell: the default, and every class whose render() draws more
    // than its quads and children (text built at render time, render
    // textures, cached batches). Textures count by identity.
    [[nodiscard]] virtual bool appendRenderState(std::vector<std::uint64_t>& state) const;
    // alpha ≠ 0, visible and neither scale 0.
    [[nodiscard]] virtual bool hasVisibleArea() const;
    // Moves the pivot to a side or the centre of the own bounds. Throws
    // ArgumentError "Invalid horizontal alignment: <value>" or "Invalid vertical
    // alignment: <value>" (the horizontal pivot stays set then).
    virtual void alignPivot(std::string_view hAlign = "center", std::string_view vAlign = "center");

    // engine-internal: called only by containers. Refuses this object itself
    // and its descendants (ArgumentError); null is always accepted.
    virtual void setParent(DisplayObjectContainer* parent);

    // The cached matrix from this object's space into its parent's (the
    // object's own instance, rebuilt when a placement property changed).
    [[nodiscard]] virtual const platform::Matrix& transformationMatrix() const;
    // Decomposes the matrix into position, scale, skew and rotation (pivot 0);
    // the cached matrix stays exactly the given one until a property changes.
    virtual void setTransformationMatrix(const platform::Matrix& matrix);

    // While true, the object's own "touch" listener shows the platform's
    // button cursor when a touch event involves the object and the system's
    // cursor otherwise.
    [[nodiscard]] virtual bool useHandCursor() const { return mUseHandCursor; }
    virtual void setUseHandCursor(bool value);

    // getBounds(parent), a new rectangle.
    [[nodiscard]] virtual platform::Rectangle bounds() const;
    // Size of the bounds in the parent's space; writing sets it through the scale.
    [[nodiscard]] virtual double width() const;
    virtual void setWidth(double value);
    [[nodiscard]] virtual double height() const;
    virtual void setHeight(double value);

    [[nodiscard]] double x() const { return mX; }
    virtual void setX(double value);
    [[nodiscard]] double y() const { return mY; }
    virtual void setY(double value);
    [[nodiscard]] virtual double pivotX() const { return mPivotX; }
    virtual void setPivotX(double value);
    [[nodiscard]] virtual double pivotY() const { return mPivotY; }
    virtual void setPivotY(double value);
    [[nodiscard]] virtual double scaleX() const { return mScaleX; }
    virtual void setScaleX(double value);
    [[nodiscard]] virtual double scaleY() const { return mScaleY; }
    virtual void setScaleY(double value);
    // Angles are normalised into [-π, π] when written.
    [[nodiscard]] virtual double skewX() const { return mSkewX; }
    virtual void setSkewX(double value);
    [[nodiscard]] virtual double skewY() const { return mSkewY; }
    virtual void setSkewY(double value);
    [[nodiscard]] virtual double rotation() const { return mRotation; }
    virtual void setRotation(double value);
    // Clamped into [0, 1] when written.
    [[nodiscard]] double alpha() const { return mAlpha; }
    virtual void setAlpha(double value);
    [[nodiscard]] bool visible() const { return mVisible; }
    virtual void setVisible(bool value) { mVisible = value; }
    [[nodiscard]] virtual bool touchable() const { return mTouchable; }
    virtual void setTouchable(bool value) { mTouchable = value; }
    [[nodiscard]] const std::string& blendMode() const { return mBlendMode; }
    virtual void setBlendMode(std::string_view value) { mBlendMode.assign(value); }
    // No name is distinct from an empty name.
    [[nodiscard]] virtual const std::optional<std::string>& name() const { return mName; }
    virtual void setName(std::optional<std::string> value) { mName = std::move(value); }
    // Replacing a filter does not dispose the old one.
    [[nodiscard]] virtual const std::shared_ptr<FragmentFilter>& filter() const { return mFilter; }
    virtual void setFilter(std::shared_ptr<FragmentFilter> value) { mFilter = std::move(value); }

    [[nodiscard]] DisplayObjectContainer* parent() const { return mParent; }
    // The topmost ancestor (this object when it has no parent).
    [[nodiscard]] DisplayObject* base() const;
    // The ancestor (or this object) whose parent is a Stage; null off the stage.
    [[nodiscard]] DisplayObject* root() const;
    // base() when that is a Stage, else null.
    [[nodiscard]] Stage* stage() const;

    // Display objects keep their "enterFrame" registration with the current
    // stage in step with their listeners: registered exactly while they have
    // an "enterFrame" listener and are on the stage.
    void addEventListener(std::string_view type, const EventListenerPtr& listener) override;
    void removeEventListener(std::string_view type, const EventListenerPtr& listener) override;
    void removeEventListeners(std::string_view type = {}) override;

    // Tweens animate "x", "y", "pivotX", "pivotY", "scaleX", "scaleY",
    // "skewX", "skewY", "rotation", "alpha", "width" and "height"; writes go
    // through the setters above.
    [[nodiscard]] std::optional<double> getProperty(std::string_view name) const override;
    bool setProperty(std::string_view name, double value) override;

    // An owning pointer to this object. An object that no shared_ptr owns
    // (one on the stack) has none to give: std::bad_weak_ptr is thrown
    // rather than a pointer that would not keep it alive.
    [[nodiscard]] std::shared_ptr<DisplayObject> sharedFromThis();
    // Same as sharedFromThis for a possibly null object.
    [[nodiscard]] static std::shared_ptr<DisplayObject> shared(DisplayObject* object);

protected:
    struct SubclassTag {};
    explicit DisplayObject(SubclassTag) {}

    // Whether direct construction of an abstract display class is refused:
    // Capabilities::isDebugger (a debug build, or LUMIVA_DEBUGGER=1).
    [[nodiscard]] static bool refusesAbstractConstruction();

    [[nodiscard]] bool isDisplayObject() const override { return true; }
    [[nodiscard]] EventDispatcher* bubbleParent() const override;
    // Stage answers itself; saves a dynamic_cast per lookup.
    [[nodiscard]] virtual Stage* asStage() { return nullptr; }
    [[nodiscard]] virtual const Stage* asStage() const { return nullptr; }

private:
    [[nodiscard]] static bool isEquivalent(double a, double b, double epsilon = 0.0001);
    [[nodiscard]] static double normalizeAngle(double angle);
    void addEnterFrameListenerToStage();
    void removeEnterFrameListenerFromStage();
    void unsubscribeEnterFrameHooks();
    void rebuildTransformationMatrix() const;
    void onTouch(TouchEvent& event);

    double mX = 0.0;
    double mY = 0.0;
    double mPivotX = 0.0;
    double mPivotY = 0.0;
    double mScaleX = 1.0;
    double mScaleY = 1.0;
    double mSkewX = 0.0;
    double mSkewY = 0.0;
    double mRotation = 0.0;
    double mAlpha = 1.0;
    bool mVisible = true;
    bool mTouchable = true;
    std::string mBlendMode = BlendMode::AUTO;
    std::optional<std::string> mName;
    bool mUseHandCursor = false;
    DisplayObjectContainer* mParent = nullptr;  // not owned; written only by containers
    // Cache of the placement properties; rebuilt on read when dirty.
    mutable platform::Matrix mTransformationMatrix;
    mutable bool mOrientationChanged = false;
    std::shared_ptr<FragmentFilter> mFilter;  // disposed with the object

    // The object's own "addedToStage" / "removedFromStage" hooks that keep its
    // enter-frame registration; made on first use.
    EventListenerPtr mAddEnterFrameHook;
    EventListenerPtr mRemoveEnterFrameHook;
    // The hand cursor's "touch" listener; made on first use.
    EventListenerPtr mTouchHandler;

    // Scratch of the common-ancestor search; emptied after each use. Main thread only.
    static std::vector<const DisplayObject*> sAncestors;
};

}  // namespace engine
