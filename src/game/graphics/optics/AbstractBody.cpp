/*
 * Keeps a sprite at its element's centre and picks an element's view by name. GET_BODY turns the
 * element's toString() into a view name and lets BodyRegistry build it. After that, update() goes
 * through the virtual redraw(), so a derived view's drawing step runs.
 */
#include "game/graphics/optics/AbstractBody.h"

#include "engine/errors/ArgumentError.h"
#include "engine/events/Event.h"
#include "game/graphics/optics/BodyRegistry.h"
#include "game/optics/AbstractOpt.h"

#include <utility>

namespace game {

AbstractBody::AbstractBody(std::shared_ptr<AbstractOpt> part) : part(std::move(part)) {
    mAddedListener = engine::makeListener([this] { init(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

AbstractBody::~AbstractBody() = default;

void AbstractBody::dispose() {
    if (mAddedListener) {
        removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
        mAddedListener.reset();
    }
    engine::Sprite::dispose();
}

void AbstractBody::init() {
    // A null pointer marks the listener as already removed, so init() and dispose() may run in
    // either order.
    if (mAddedListener) {
        removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
        mAddedListener.reset();
    }
}

void AbstractBody::update() { redraw(); }

void AbstractBody::redraw() {
    // A not-a-number cache never compares equal, so the first redraw copies.
    if (part->x() != cachedX || part->y() != cachedY) {
        // Both coordinates are copied when either one differs, which keeps the cached pair and the
        // sprite in step.
        cachedX = part->x();
        setX(cachedX);
        cachedY = part->y();
        setY(cachedY);
    }
}

void AbstractBody::destroy() {
    if (parent() != nullptr) removeFromParent(true);
}

std::shared_ptr<AbstractBody> AbstractBody::GET_BODY(const std::shared_ptr<AbstractOpt>& element) {
    if (!element) throw engine::ArgumentError("An element view needs an element");
    return BodyRegistry::create(viewName(element->toString()), element);
}

std::string AbstractBody::viewName(std::string_view className) {
    // An element whose toString() gives "Lens" becomes "game.graphics.optics::LensBody".
    std::string name = PACKAGE;
    name += className;
    name += SUFFIX;
    return name;
}

}  // namespace game
