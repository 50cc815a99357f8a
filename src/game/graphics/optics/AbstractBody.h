#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"

#include <limits>
#include <memory>
#include <string>

namespace game {

class AbstractOpt;

// Base of every element view: a sprite kept at its element's centre.
//
// A view reads its element and nothing else: its constructor builds its
// images from the element's current values, and redraw() (called once per
// frame through update()) compares the element's values with cached copies
// (not-a-number until the first redraw) and touches the display objects only
// when one changed, so a still level costs nothing per frame. Every view
// overrides redraw() and calls the base redraw() from it; a view holding more
// than its children overrides destroy() and calls the base destroy().
//
// The view of an element is found by name: GET_BODY builds the view
// registered (BodyRegistry) as "game.graphics.optics::" + the element's
// toString() + "Body".
//
// Make views with std::make_shared (through GET_BODY); the element is shared
// with the world, so a view of an element the world has already dropped stays
// safe until the view layer's next reset.
class AbstractBody : public engine::Sprite {
public:
    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // What the view names are made of.
    static constexpr const char* PACKAGE = "game.graphics.optics::";
    static constexpr const char* SUFFIX = "Body";

    explicit AbstractBody(std::shared_ptr<AbstractOpt> part);
    ~AbstractBody() override;
    void dispose() override;

    // Handler of the first "addedToStage": stops listening; nothing else.
    virtual void init();
    // Brings the view up to date with its element: redraw().
    virtual void update();
    // The drawing step; the base copies the element's centre when it moved.
    virtual void redraw();
    // Takes the view off its parent and disposes it (nothing without a parent).
    virtual void destroy();

    // A new view for the element (see BodyRegistry::create): Error naming the
    // view when none is registered under the element's view name.
    [[nodiscard]] static std::shared_ptr<AbstractBody> GET_BODY(const std::shared_ptr<AbstractOpt>& element);
    // "game.graphics.optics::" + className + "Body".
    [[nodiscard]] static std::string viewName(std::string_view className);

    [[nodiscard]] const std::shared_ptr<AbstractOpt>& element() const { return part; }

protected:
    std::shared_ptr<AbstractOpt> part;  // the element shown; shared with the world
    double cachedX = NaN;               // element centre last copied into the view, pixels
    double cachedY = NaN;

private:
    engine::EventListenerPtr mAddedListener;
};

}  // namespace game
