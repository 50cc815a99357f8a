/*
 * Turns touches on an element's handles into changes of the element. The constructor adds a handle
 * for each lock flag that applies and gives it a listener. The touch handlers convert the finger's
 * place, bound it through HandleRules and write the result into the element. update() then reads
 * the element back and places the handles by handlePlaces(), so a handle follows the bounded value
 * and not the finger. Two values link the steps: lastRoundBodyScaleTouch, the side of a round
 * element's scale handle, and the element's currentValueID, which applyNextValue() advances and
 * updateChangerIcon() shows.
 */
#include "game/graphics/controllers/OpticController.h"

#include "engine/display/Stage.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "game/HandleRules.h"
#include "game/Space.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/controllers/UIButton.h"
#include "game/optics/AbstractOpt.h"
#include "game/optics/AbstractSegmOpt.h"
#include "game/toInt32.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace game {

namespace {

constexpr double PI = std::numbers::pi;
constexpr std::string_view BACKGROUND = "buttonBG0000";
constexpr double HANDLE_DISTANCE = 1.5;  // of textButtonHeight: emitter rotate and straight parameter handles

double textButtonHeight() { return ReferenceSizes::current().textButtonHeight; }

// Offset of the magnet icons: the icon of the first positive step is magnet4.
int magnetIconOffset(const std::array<double, 4>& v) {
    // Expects the four steps in ascending order. With {-2, -1, 1, 2} the third step is the first
    // positive one, so the offset is 2 and step 2 shows magnet4. Four positive steps give 4 and
    // the icons magnet4 to magnet7; four negative ones give 0 and magnet0 to magnet3.
    if (0 < v[0]) return 4;
    if (v[0] < 0 && 0 < v[1]) return 3;
    if (v[1] < 0 && 0 < v[2]) return 2;
    if (v[2] < 0 && 0 < v[3]) return 1;
    return 0;
}

}  // namespace

// A set lock flag grants its handle, and a clear one leaves the pointer null, which the other
// methods test for. The direction of a round element's scale handle has to be known before that
// handle is made, because its first rotation is read from it.
OpticController::OpticController(std::shared_ptr<AbstractOpt> element) : part(std::move(element)) {
    // Null for a round element; the tests of this pointer below choose between the two shapes.
    auto* segment = dynamic_cast<AbstractSegmOpt*>(part.get());
    if (part->positionLocked) dragger = addHandle("moveButton0000", &OpticController::onTouchDragger, mDraggerListener);
    // A circular element has no direction to turn: no rotate handle.
    if (part->rotationLocked && segment) {
        rotator = addHandle("rotationButton0000", &OpticController::onTouchRotator, mRotatorListener);
    }
    if (!segment && (part->diameterLocked || part->parameterLocked)) {
        // The scale handle starts on the side facing the screen centre; without
        // one, the parameter handle takes that side.
        lastRoundBodyScaleTouch = screenCentreDirection(*part);
    }
    if (part->diameterLocked) {
        scaler = addHandle("scaleButton0000", &OpticController::onTouchScaler, mScalerListener);
        scaler->setRotation(segment ? segment->angle()
                                    : std::atan2(lastRoundBodyScaleTouch.y, lastRoundBodyScaleTouch.x));
    }
    if (part->parameterLocked) {
        // Starts without an icon, since the picture depends on the element's present state;
        // updateChangerIcon() picks it once the handle exists.
        changer = addHandle("", &OpticController::onTouchChanger, mChangerListener);
        if (segment) changer->setRotation(segment->angle());
        updateChangerIcon();
    }
    // The handles are children placed by their offset from the centre, so the controller itself
    // has to stand on the element.
    setX(part->x());
    setY(part->y());
    update();
}

OpticController::~OpticController() = default;

std::shared_ptr<UIButton> OpticController::addHandle(std::string_view icon,
                                                     void (OpticController::*handler)(engine::TouchEvent&),
                                                     engine::EventListenerPtr& listener) {
    auto button = std::make_shared<UIButton>(icon, BACKGROUND);
    // The call goes through a member pointer to a virtual method, so a subclass's override is the
    // one that runs. The listener captures a bare this and is handed back through the reference,
    // to be kept in the member that belongs to the handle.
    listener = engine::makeListener([this, handler](engine::TouchEvent& event) { (this->*handler)(event); });
    button->addEventListener(engine::TouchEvent::TOUCH, listener);
    addChild(button);
    return button;
}

bool OpticController::straight() const { return dynamic_cast<const AbstractSegmOpt*>(part.get()) != nullptr; }

platform::Point OpticController::screenCentreDirection(const AbstractOpt& e) {
    // On a 1000 x 600 stage an element at (200, 100) gets (300, 200). An element exactly in the
    // centre gets (0, 0), which atan2 turns into angle 0, the right-hand side. Without a Space the
    // direction points to the stage's origin.
    const double w = Space::INSTANCE ? Space::INSTANCE->w : 0;
    const double h = Space::INSTANCE ? Space::INSTANCE->h : 0;
    return {w / 2 - e.x(), h / 2 - e.y()};
}

platform::Point OpticController::rotateHandleOffset(const AbstractOpt& element, double h) {
    const auto* segment = dynamic_cast<const AbstractSegmOpt*>(&element);
    if (!segment) return {0, 0};
    const double a = segment->angle();
    // An emitter's handle stands a quarter turn from its direction: at angle 0 and h = 40 it is at
    // (0, 60), below the centre. The other straight elements carry it on their end A.
    // onTouchRotator() subtracts HandleRules::turnHandleOffset() from the finger's angle, so a
    // change of side here needs the same change there.
    if (element.toString() == "Emitter") return {-HANDLE_DISTANCE * h * std::sin(a), HANDLE_DISTANCE * h * std::cos(a)};
    return {segment->A.x - element.x(), segment->A.y - element.y()};
}

platform::Point OpticController::straightParameterOffset(double angle, double h) {
    // The side opposite an emitter's rotate handle, so the two do not cover each other: at angle 0
    // and h = 40 this gives (0, -60), above the centre.
    return {HANDLE_DISTANCE * h * std::sin(PI - angle), HANDLE_DISTANCE * h * std::cos(PI - angle)};
}

OpticController::HandlePlaces OpticController::handlePlaces(const AbstractOpt& element, double h,
                                                           platform::Point scaleDirection) {
    const auto* segment = dynamic_cast<const AbstractSegmOpt*>(&element);
    const double r = element.radius();
    // Only the direction of scaleDirection counts; the distance of a round element's handles is
    // its radius. That keeps the scale handle on the rim when the finger has gone past the allowed
    // radius.
    const double phi = std::atan2(scaleDirection.y, scaleDirection.x);
    HandlePlaces places;
    // The move handle never leaves the controller's origin, the centre.
    if (element.positionLocked) places.move = platform::Point(0, 0);
    if (element.rotationLocked && segment) places.rotate = rotateHandleOffset(element, h);
    if (element.diameterLocked) {
        // A straight element is scaled by its end B, which leaves end A to the rotate handle.
        places.scale = segment ? platform::Point(segment->B.x - element.x(), segment->B.y - element.y())
                               : platform::Point(r * std::cos(phi), r * std::sin(phi));
    }
    if (element.parameterLocked) {
        if (segment) {
            // Beside the element when it can be moved; else on its centre,
            // where it was added.
            places.parameter = element.positionLocked ? straightParameterOffset(segment->angle(), h)
                                                      : platform::Point(0, 0);
        } else if (element.diameterLocked) {
            // Half a turn from the scale handle: with r = 50 and phi = 0 the scale handle is at
            // (50, 0) and this one at (-50, 0).
            places.parameter = platform::Point(r * std::cos(phi - PI), r * std::sin(phi - PI));
        } else if (element.positionLocked) {
            // No scale handle: the side the scale handle would take.
            places.parameter = platform::Point(r * std::cos(phi), r * std::sin(phi));
        } else {
            // With neither a scale nor a move handle the centre is free.
            places.parameter = platform::Point(0, 0);
        }
    }
    return places;
}

void OpticController::update() {
    // The places are worked out anew from the element at each call, so changes made by a touch or
    // by other code both show. The dragger is not placed because it stays at the origin.
    const HandlePlaces places = handlePlaces(*part, textButtonHeight(), lastRoundBodyScaleTouch);
    const auto place = [](const std::shared_ptr<UIButton>& handle, const std::optional<platform::Point>& at) {
        if (!handle || !at) return;
        handle->setX(at->x);
        handle->setY(at->y);
    };
    place(rotator, places.rotate);
    place(scaler, places.scale);
    place(changer, places.parameter);
}

void OpticController::onTouchDragger(engine::TouchEvent& event) {
    engine::Stage* s = stage();
    if (!s) return;
    auto touch = event.getTouch(s);
    if (!touch || touch->phase() != engine::TouchPhase::MOVED) return;
    // Measured on the stage, not in this controller, because the controller moves along with the
    // drag and its local coordinates would shift under the finger.
    const platform::Point location = touch->getLocation(*s);
    const double diag = Space::INSTANCE ? Space::INSTANCE->diag : 0;
    const double width = Space::INSTANCE ? Space::INSTANCE->w : 0;
    const double height = Space::INSTANCE ? Space::INSTANCE->h : 0;
    const platform::Point to = HandleRules::clampMove(
        location, part->lockedPositionCenter, HandleRules::lockRadius(diag, part->lockedPositionRadius), width,
        height, HandleRules::margin(textButtonHeight()));
    // Element and controller are moved together: update() sets the handles' offsets but not the
    // controller's own position, so without this the handles would stay behind.
    part->setX(to.x);
    setX(to.x);
    part->setY(to.y);
    setY(to.y);
}

void OpticController::onTouchRotator(engine::TouchEvent& event) {
    engine::Stage* s = stage();
    if (!s) return;
    auto touch = event.getTouch(s, engine::TouchPhase::MOVED);
    if (!touch) return;
    auto* segment = dynamic_cast<AbstractSegmOpt*>(part.get());
    if (!segment) return;
    // Local coordinates start at the element's centre and do not turn with it, so atan2 gives the
    // finger's angle around the element directly.
    const platform::Point location = touch->getLocation(*this);
    const double tau = std::atan2(location.y, location.x);
    const double angle = HandleRules::clampTurn(tau - HandleRules::turnHandleOffset(part->toString()),
                                                part->originalAngle, part->lockedMaxDeltaRotation);
    segment->setAngle(angle);
    // These two icons follow the element's direction; update() changes their places but not their
    // rotation.
    if (scaler) scaler->setRotation(angle);
    if (changer) changer->setRotation(angle);
}

void OpticController::onTouchScaler(engine::TouchEvent& event) {
    engine::Stage* s = stage();
    if (!s) return;
    auto touch = event.getTouch(s, engine::TouchPhase::MOVED);
    if (!touch) return;
    const platform::Point location = touch->getLocation(*this);
    // Kept with its fractions and before any limit is applied, as handlePlaces() needs the
    // direction alone.
    lastRoundBodyScaleTouch = location;
    // The radius is taken from whole coordinates: a touch at (30, 40) asks for 50, which
    // clampRadius() then brings between the element's limits.
    const double x = toInt32(location.x);
    const double y = toInt32(location.y);
    const double diag = Space::INSTANCE ? Space::INSTANCE->diag : 0;
    part->setRadius(
        HandleRules::clampRadius(std::sqrt(x * x + y * y), diag, part->lockedMinDiameter, part->lockedMaxDiameter));
    // On a straight element this icon keeps the element's angle, which scaling does not change.
    if (!straight()) scaler->setRotation(std::atan2(location.y, location.x));
}

void OpticController::onTouchChanger(engine::TouchEvent& event) {
    engine::Stage* s = stage();
    if (!s) return;
    // Acts when the finger lifts, so a held or sliding finger does not run through the values. The
    // value is advanced before the icon is chosen, because the icon is read from the new state.
    if (!event.getTouch(s, engine::TouchPhase::ENDED)) return;
    applyNextValue();
    updateChangerIcon();
}

void OpticController::applyNextValue() {
    const std::string& type = part->lockedParameterType;
    const bool isStraight = straight();
    const std::string className = part->toString();
    const HandleRules::Tap tap = HandleRules::tapOf(type, className, isStraight);
    if (tap == HandleRules::Tap::Nothing) return;

    // The steps advance on every type with a range but the back sides and
    // the pickers, which count their own cycles: the flags' steps too,
    // although a flag reads none of them.
    double value = std::numeric_limits<double>::quiet_NaN();
    // Types with a cycle of their own are kept out of the step below; otherwise one tap would
    // advance currentValueID twice.
    const bool ownCycle = HandleRules::choosesBackSide(type) || tap == HandleRules::Tap::Colour;
    if (HandleRules::parameterCycles(part->lockedParameterMin, part->lockedParameterMax) && !ownCycle) {
        // Advanced before it is used as an index, so a tap applies the step after the current one.
        part->currentValueID = HandleRules::nextValueID(part->currentValueID, HandleRules::PARAMETER_STEPS);
        value = HandleRules::parameterSteps(part->lockedParameterMin,
                                            part->lockedParameterMax)[static_cast<std::size_t>(part->currentValueID)];
    }

    // Looked up after the step has advanced: a type that names no property here can still have
    // moved currentValueID on, and with it the icon.
    const std::optional<std::string> property = HandleRules::handleProperty(type, className, isStraight);
    if (!property || property->empty()) return;
    switch (tap) {
        case HandleRules::Tap::Toggle:
            // An element that does not report the property is left as it is.
            if (const auto current = part->getProperty(*property)) {
                part->setProperty(*property, HandleRules::toggled(*current));
            }
            break;
        case HandleRules::Tap::BackState:
            part->currentValueID = HandleRules::nextValueID(part->currentValueID, HandleRules::BACK_STATES);
            part->setProperty(*property, HandleRules::backState(part->currentValueID));
            break;
        case HandleRules::Tap::Colour:
            part->currentValueID = HandleRules::nextValueID(part->currentValueID, HandleRules::pickerColourCount(type));
            // The pickers share one colour list, and pickerColourCount() limits how far into it
            // this type's cycle reaches.
            part->setProperty(*property, HandleRules::pickerColours()[static_cast<std::size_t>(part->currentValueID)]);
            break;
        case HandleRules::Tap::Step:
            // A zero range computes no value: the element keeps the one it has
            // rather than receiving not-a-number.
            if (!std::isnan(value)) part->setProperty(*property, value);
            break;
        case HandleRules::Tap::Nothing:
            break;
    }
}

// The two back-side types show the property's actual value, the pickers a fixed picture, and the
// rest the step in currentValueID. A type without a branch returns early and keeps the icon it
// has.
void OpticController::updateChangerIcon() {
    if (!changer) return;
    const std::string& type = part->lockedParameterType;
    const std::string id = std::to_string(part->currentValueID);
    const std::string property = HandleRules::handleProperty(type, part->toString(), straight()).value_or("");
    std::string icon;
    if (type == "UI_BackBlack") {
        // A property the element does not report counts as 0 here and as 1 in the next branch, so
        // an icon is still chosen.
        icon = part->getProperty(property).value_or(0) != 0 ? "OnewayBlackBack3" : "OnewayBlackBack2";
    } else if (type == "UI_OnewayBlackBack") {
        icon = "OnewayBlackBack" + std::to_string(toInt32(part->getProperty(property).value_or(1)));
    } else if (type == "UI_ColorPicker3") {
        icon = "color3";
    } else if (type == "UI_ColorPicker4") {
        icon = "color4";
    } else if (type == "UI_Force") {
        if (straight()) {
            icon = "speed" + id;
        } else if (part->toString() == "Magnet") {
            // With steps {-2, -1, 1, 2} the offset is 2, so currentValueID 1 shows magnet3 and 3
            // shows magnet5.
            icon = "magnet" + std::to_string(magnetIconOffset(part->lockedParameterValues) + part->currentValueID);
        } else {
            return;
        }
    } else if (type == "UI_EmittingWidth") {
        icon = "concentrator" + id;
    } else if (type == "UI_IOR") {
        icon = (part->toString() == "Prism" ? "spread" : "ior") + id;
    } else if (type == "UI_Diffuser") {
        icon = "ior" + id;
    } else if (type == "UI_Flux") {
        icon = "flux" + id;
    } else if (type == "UI_Separator") {
        icon = "separation" + id;
    } else {
        return;
    }
    changer->changeIcon(icon);
}

void OpticController::destroy() {
    // Loops over the members' addresses, so reset() empties the members themselves and not copies.
    // A second call then finds no handles to remove.
    for (auto* handle : {&dragger, &rotator, &scaler, &changer}) {
        if (*handle) {
            (*handle)->removeFromParent(true);
            handle->reset();
        }
    }
    removeFromParent(true);
}

}  // namespace game
