/*
 * Sends the per-frame event to a flat list of registered objects, draws the tree into a bitmap on
 * request, and refuses to be moved, scaled, rotated, skewed or filtered. advanceTime() refills one
 * stored event and broadcasts it; getChildEventListeners() supplies the receivers by turning list
 * entries into shared pointers. Each entry pairs a raw address with a weak owner, and both removal
 * and lookup depend on that pair.
 */
#include "engine/display/Stage.h"

#include "engine/core/Engine.h"
#include "engine/core/RenderSupport.h"
#include "engine/errors/IllegalOperationError.h"
#include "engine/errors/MissingContextError.h"
#include "platform/BitmapData.h"
#include "platform/gpu/Context3D.h"
#include "engine/events/Event.h"

namespace engine {

Stage::Stage(int width, int height, std::uint32_t color)
    : DisplayObjectContainer(SubclassTag{}),
      mWidth(width),
      mHeight(height),
      mColor(color),
      mEnterFrameEvent(Event::ENTER_FRAME, 0.0) {}

Stage::~Stage() = default;

std::shared_ptr<platform::BitmapData> Stage::drawToBitmapData(std::shared_ptr<platform::BitmapData> destination) {
    Engine* engine = Engine::current();
    platform::Context3D* context = Engine::currentContext();
    // Checked before the render support exists, so this throw leaves nothing to release.
    if (!engine || !context || !engine->contextValid()) throw MissingContextError("Engine context is missing");
    RenderSupport support;
    try {
        if (!destination)
            destination = std::make_shared<platform::BitmapData>(engine->backBufferWidth(), engine->backBufferHeight());
        support.setRenderTarget(nullptr);
        support.setOrthographicProjection(0.0, 0.0, mWidth, mHeight);
        RenderSupport::clear(mColor, 1.0);
        render(support, 1.0);
        // Quads are collected in batches; without this the last batch would be absent from the
        // bitmap.
        support.finishQuadBatch();
        // Copied before present(), after which the back buffer's contents can no longer be relied
        // on.
        context->drawToBitmapData(*destination);
        context->present();
    } catch (...) {
        support.dispose();
        throw;
    }
    support.dispose();
    return destination;
}

void Stage::advanceTime(double passedTime) {
    // The same object goes out each frame, so reset() also clears the target and stop flags left
    // by the previous broadcast.
    mEnterFrameEvent.reset(Event::ENTER_FRAME, false, passedTime);
    broadcastEvent(mEnterFrameEvent);
}

DisplayObject* Stage::hitTest(const platform::Point& localPoint, bool forTouch) {
    // Visibility and touchability matter only for touches; other hit tests go on to the bounds
    // check.
    if (forTouch && (!visible() || !touchable())) return nullptr;
    if (localPoint.x < 0.0 || localPoint.x > mWidth || localPoint.y < 0.0 || localPoint.y > mHeight)
        return nullptr;
    DisplayObject* target = DisplayObjectContainer::hitTest(localPoint, forTouch);
    return target ? target : this;
}

bool Stage::isSameObject(const EnterFrameEntry& entry, const DisplayObject& object) {
    if (entry.object != &object) return false;
    const std::weak_ptr<EventDispatcher> owner = const_cast<DisplayObject&>(object).weak_from_this();
    // Neither owner ordering before the other means both share one control block. This works for
    // expired owners too, where lock() would give only null. Two empty owners also count as equal,
    // so objects without a shared owner are matched by address alone.
    return !entry.owner.owner_before(owner) && !owner.owner_before(entry.owner);
}

void Stage::addEnterFrameListener(DisplayObject& listener) {
    // weak_from_this() is empty for an object that no shared_ptr owns, which
    // getChildEventListeners() later relies on.
    mEnterFrameListeners.push_back({&listener, listener.weak_from_this()});
}

void Stage::removeEnterFrameListener(const DisplayObject& listener) {
    for (auto it = mEnterFrameListeners.begin(); it != mEnterFrameListeners.end(); ++it) {
        if (isSameObject(*it, listener)) {
            mEnterFrameListeners.erase(it);
            // Erasing invalidates the iterator, so the loop has to end here.
            return;
        }
    }
}

void Stage::getChildEventListeners(DisplayObject* object, std::string_view type,
                                   std::vector<std::shared_ptr<DisplayObject>>& listeners) {
    if (type != Event::ENTER_FRAME || object != this) {
        DisplayObjectContainer::getChildEventListeners(object, type, listeners);
        return;
    }
    const std::weak_ptr<EventDispatcher> noOwner;
    for (const EnterFrameEntry& entry : mEnterFrameListeners) {
        // expired() is true both for an owner that never existed and for one that has gone.
        // Comparing with an empty weak_ptr separates them: only the never-owned entry is
        // equivalent to it.
        const bool hasOwner = entry.owner.owner_before(noOwner) || noOwner.owner_before(entry.owner);
        if (!hasOwner) {
            listeners.push_back(DisplayObject::shared(entry.object));  // not shared-owned: the caller's to keep alive
        } else if (std::shared_ptr<EventDispatcher> owner = entry.owner.lock()) {
            // The downcast holds because entries are made only from a DisplayObject. The shared
            // pointer keeps the object alive while it is in `listeners`.
            listeners.push_back(std::static_pointer_cast<DisplayObject>(owner));
        }
        // else: the object is gone; its registration is skipped.
    }
}

// The size in points is a separate value, written by setStageWidth(). Being overrides, these
// setters also refuse calls made through a DisplayObject reference.
void Stage::setWidth(double) {
    throw IllegalOperationError("Cannot set width of stage");
}

void Stage::setHeight(double) {
    throw IllegalOperationError("Cannot set height of stage");
}

void Stage::setX(double) {
    throw IllegalOperationError("Cannot set x-coordinate of stage");
}

void Stage::setY(double) {
    throw IllegalOperationError("Cannot set y-coordinate of stage");
}

void Stage::setScaleX(double) {
    throw IllegalOperationError("Cannot scale stage");
}

void Stage::setScaleY(double) {
    throw IllegalOperationError("Cannot scale stage");
}

void Stage::setRotation(double) {
    throw IllegalOperationError("Cannot rotate stage");
}

void Stage::setSkewX(double) {
    throw IllegalOperationError("Cannot skew stage");
}

void Stage::setSkewY(double) {
    throw IllegalOperationError("Cannot skew stage");
}

void Stage::setFilter(std::shared_ptr<FragmentFilter>) {
    throw IllegalOperationError("Cannot add filter to stage. Add it to 'root' instead!");
}

}  // namespace engine
