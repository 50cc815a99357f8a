#pragma once

#include "engine/display/Sprite.h"
#include "engine/events/EventListener.h"
#include "platform/geom/Point.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {
class TouchEvent;
}  // namespace engine

namespace game {

class AbstractOpt;
class UIButton;

// The handles of one element: round buttons around it that the player drags
// or taps. The level's lock flags decide which handles exist and its limits
// bound what they do (by HandleRules, which the level tools share):
//   dragger  moves the element (positionLocked) inside the allowed circle and
//            at least textButtonHeight (whole pixels) from the screen edges;
//   rotator  turns a straight element (rotationLocked) up to
//            lockedMaxDeltaRotation * pi either way from originalAngle;
//   scaler   sets the radius (diameterLocked) between the limits;
//   changer  steps the locked parameter by one value per tap (parameterLocked).
// A circular element gets no rotate handle.
//
// The controller sits at the element's centre and is never rotated or
// scaled, so its local coordinates are offsets from that centre. Handles
// change the element only through its fields and properties; the world
// derives the rest in its next step.
//
// Every handle reads the first touch of the stage in the event (as the
// touch processor lists them), which in a two-finger gesture can be the
// other finger's.
class OpticController : public engine::Sprite {
public:
    explicit OpticController(std::shared_ptr<AbstractOpt> element);
    ~OpticController() override;

    // Places the handles around the element; every frame.
    virtual void update();
    // Handles and controller out of the display list and disposed.
    virtual void destroy();

    // Advances the element's parameter by one step (one tap).
    virtual void applyNextValue();
    // The parameter handle's icon from the element's current state.
    virtual void updateChangerIcon();

    [[nodiscard]] const std::shared_ptr<AbstractOpt>& element() const { return part; }
    [[nodiscard]] const std::shared_ptr<UIButton>& moveHandle() const { return dragger; }
    [[nodiscard]] const std::shared_ptr<UIButton>& rotateHandle() const { return rotator; }
    [[nodiscard]] const std::shared_ptr<UIButton>& scaleHandle() const { return scaler; }
    [[nodiscard]] const std::shared_ptr<UIButton>& parameterHandle() const { return changer; }
    [[nodiscard]] platform::Point roundBodyScaleDirection() const { return lastRoundBodyScaleTouch; }

    // Handle geometry, shared with the tools that plan touches and check the
    // screen: where each handle sits relative to the element's centre, for an
    // element in its current state (margin h = textButtonHeight, screen
    // centre from Space).
    [[nodiscard]] static platform::Point rotateHandleOffset(const AbstractOpt& element, double h);
    [[nodiscard]] static platform::Point straightParameterOffset(double angle, double h);

    // Every handle the element's locks give it, as update() places them: an
    // offset from the element's centre, or nothing where it has no such
    // handle. `scaleDirection` is where a round element's scale handle
    // points (its last touch; at first the direction of the screen centre).
    struct HandlePlaces {
        std::optional<platform::Point> move;
        std::optional<platform::Point> rotate;
        std::optional<platform::Point> scale;
        std::optional<platform::Point> parameter;
    };
    [[nodiscard]] static HandlePlaces handlePlaces(const AbstractOpt& element, double h,
                                                   platform::Point scaleDirection);
    // The direction a new round element's scale handle points: to the screen centre.
    [[nodiscard]] static platform::Point screenCentreDirection(const AbstractOpt& element);

protected:
    virtual void onTouchDragger(engine::TouchEvent& event);
    virtual void onTouchRotator(engine::TouchEvent& event);
    virtual void onTouchScaler(engine::TouchEvent& event);
    virtual void onTouchChanger(engine::TouchEvent& event);

private:
    std::shared_ptr<UIButton> addHandle(std::string_view icon, void (OpticController::*handler)(engine::TouchEvent&),
                                        engine::EventListenerPtr& listener);
    [[nodiscard]] bool straight() const;

    std::shared_ptr<AbstractOpt> part;
    std::shared_ptr<UIButton> dragger;
    std::shared_ptr<UIButton> rotator;
    std::shared_ptr<UIButton> scaler;
    std::shared_ptr<UIButton> changer;
    platform::Point lastRoundBodyScaleTouch;
    engine::EventListenerPtr mDraggerListener;
    engine::EventListenerPtr mRotatorListener;
    engine::EventListenerPtr mScalerListener;
    engine::EventListenerPtr mChangerListener;
};

}  // namespace game
