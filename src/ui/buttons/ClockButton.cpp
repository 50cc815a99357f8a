/*
 * Draws a button whose hourglass keeps running: one sand image shrinks while the other grows, then
 * the icon and the sand container turn together by half a circle. Four endless tweens on the
 * current juggler do this, and each finished turn calls moveSand() to change the ends the sand
 * scales from. The turn's callback uses this object, so the tweens must be off the juggler before
 * the button goes; dispose() and the destructor both see to that through stopSand().
 */
#include "ui/buttons/ClockButton.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "game/graphics/AtlasTextures.h"

#include <numbers>

namespace ui {

namespace {

// The two cycles must stay equal in length: sand 1.0 + 0.5 and turn 0.5 + 1.0 both take 1.5 s. The
// turn runs from 0 to 0.5 s, the sand from 0.5 to 1.5 s, then the next turn starts.
constexpr double SAND_SECONDS = 1.0;
constexpr double SAND_DELAY = 0.5;
constexpr double SAND_REPEAT_DELAY = 0.5;
constexpr double TURN_SECONDS = 0.5;
constexpr double TURN_REPEAT_DELAY = 1.0;
constexpr double SAND2_START_HEIGHT = 0.1;  // points
constexpr double SAND2_START_SCALE_X = 0.5;

std::shared_ptr<engine::Image> sandImage() {
    auto image = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("clockSand0000"));
    // With the pivot at the middle of the bottom edge, the image shrinks towards its base instead
    // of its top left corner.
    image->setPivotX(image->width() / 2);
    image->setPivotY(image->height());
    return image;
}

// Back and forth for ever on the default juggler.
std::shared_ptr<engine::Tween> forever(std::shared_ptr<engine::IPropertyTarget> target, double seconds,
                                       double delay, double repeatDelay) {
    auto tween = std::make_shared<engine::Tween>(std::move(target), seconds, "linear");
    tween->setReverse(true);
    tween->setRepeatCount(0);
    tween->setDelay(delay);
    tween->setRepeatDelay(repeatDelay);
    return tween;
}

}  // namespace

ClockButton::ClockButton() : game::UIButton("clock0000", "buttonBG0000") {
    mSandContainer = std::make_shared<engine::Sprite>();
    addChild(mSandContainer);

    mSand1 = sandImage();
    mSand1->setY(SAND_START_Y);
    mSandContainer->addChild(mSand1);

    mSand2 = sandImage();
    mSand2->setHeight(SAND2_START_HEIGHT);
    // This is the width at which the other sand's drain ends, so the two images mirror each other
    // as they swap.
    mSand2->setScaleX(SAND2_START_SCALE_X);
    mSand2->setRotation(std::numbers::pi);
    mSandContainer->addChild(mSand2);

    auto drain = forever(mSand1, SAND_SECONDS, SAND_DELAY, SAND_REPEAT_DELAY);
    drain->animate("scaleY", 0);
    drain->animate("scaleX", 0.5);
    auto fill = forever(mSand2, SAND_SECONDS, SAND_DELAY, SAND_REPEAT_DELAY);
    fill->animate("scaleY", 1);
    fill->animate("scaleX", 1);
    auto turn = forever(icon(), TURN_SECONDS, 0, TURN_REPEAT_DELAY);
    turn->animate("rotation", std::numbers::pi);
    // The tween holds the frame, not the clock: stopSand() takes it off the
    // juggler before the clock goes.
    turn->setOnRepeat([this] { moveSand(); });
    // Uses the same timing as the icon's turn so the sand stays inside the glass. Only the icon's
    // tween has the repeat callback, which gives one moveSand() per turn.
    auto turnSand = forever(mSandContainer, TURN_SECONDS, 0, TURN_REPEAT_DELAY);
    turnSand->animate("rotation", std::numbers::pi);
    // Without a juggler the tweens are released when the constructor ends, and the clock is simply
    // drawn still.
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) {
        juggler->add(drain);
        juggler->add(fill);
        juggler->add(turn);
        juggler->add(turnSand);
    }
}

ClockButton::~ClockButton() { stopSand(); }

void ClockButton::dispose() {
    stopSand();
    game::UIButton::dispose();
}

void ClockButton::stopSand() {
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    if (juggler == nullptr) return;
    if (mSand1) juggler->removeTweens(mSand1.get());
    if (mSand2) juggler->removeTweens(mSand2.get());
    if (mSandContainer) juggler->removeTweens(mSandContainer.get());
    if (icon()) juggler->removeTweens(icon().get());
}

// The two layouts alternate from call to call. At full scale neither moves the sand: the first
// image has y equal to its pivot, and the second, rotated by half a circle, has y equal to minus
// its pivot. Only the end that stays fixed while scaling changes, so a pivot and its y must be
// changed together.
void ClockButton::moveSand() {
    const bool was = mD;
    mD = !mD;
    if (was) {
        mSand1->setPivotY(SAND_ANCHOR);
        mSand1->setY(SAND_ANCHOR);
        mSand2->setPivotY(0);
        mSand2->setY(0);
    } else {
        mSand1->setPivotY(0);
        mSand1->setY(0);
        mSand2->setPivotY(SAND_ANCHOR);
        mSand2->setY(-SAND_ANCHOR);
    }
}

}  // namespace ui
