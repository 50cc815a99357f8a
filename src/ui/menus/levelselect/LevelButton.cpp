/*
 * Builds a level button from concentric layers and derives its look from two states. The
 * visibility of the lock image is itself the locked state, while having been passed is shown by
 * adding or removing the tick holder; setLocked() clears the second state, so setPassed() has to
 * follow it. Work that needs a stage (size, flight, touch listener) waits for the first
 * ADDED_TO_STAGE. A tap goes out as a LevelButtonEvent raised on the button, and destroy() or
 * dispose() unhooks tweens and listeners at the end.
 */
#include "ui/menus/levelselect/LevelButton.h"

#include "SoundMan.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/BlendMode.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "ui/menus/levelselect/LevelButtonEvent.h"

#include <cmath>
#include <string>
#include <vector>

namespace ui {

namespace {

constexpr double GLOW_ALPHA = 0.6;
constexpr double BODY_SCALE = 0.5;
constexpr double TICK_SCALE = 0.2;
constexpr double TICK_OFFSET = 0.45;  // of the disc's width, right and down
constexpr int TITLE_BOX = 100;        // points
constexpr double TITLE_Y = 5;
constexpr double TWO_DIGIT_SHIFT = -2;  // the bitmap font's "1" sits right of centre
constexpr double FLY_IN_PULL = 0.001;   // share of the way to the centre per point of distance

// Triples the green channel: an open level the player has not won yet.
const std::vector<double>& greenGlow() {
    // Four rows of five, one row per output channel: red, green, blue, alpha. The fifth column is
    // an offset, so the 3 scales green and leaves the other channels alone.
    static const std::vector<double> matrix = {1, 0, 0, 0, 0,  //
                                               0, 3, 0, 0, 0,  //
                                               0, 0, 1, 0, 0,  //
                                               0, 0, 0, 1, 0};
    return matrix;
}

// The pivot in the middle makes scaling and positioning work around the image's centre, so layers
// left at (0, 0) share one centre.
std::shared_ptr<engine::Image> centredImage(const char* region) {
    auto image = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture(region));
    image->setPivotX(image->width() / 2);
    image->setPivotY(image->height() / 2);
    return image;
}

}  // namespace

LevelButton::LevelButton(int id, int levelID, int x, int y)
    : levelID(levelID), id(id), mInitX(x), mInitY(y) {
    setX(x);
    setY(y);

    bg = centredImage("buttonGlow0000");
    bg->setAlpha(GLOW_ALPHA);
    bg->setTouchable(false);
    addChild(bg);

    body = centredImage("buttonBG0000");
    body->setScaleX(BODY_SCALE);
    body->setScaleY(BODY_SCALE);
    addChild(body);

    lock = centredImage("lock0000");
    lock->setTouchable(false);
    addChild(lock);

    passedSprite = std::make_shared<engine::Sprite>();
    passedTick = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("readyButton0000"));
    passedTick->setPivotX(passedTick->width() / 2);
    passedTick->setPivotY(passedTick->width() / 2);
    passedSprite->addChild(passedTick);
    passedSprite->setScaleX(TICK_SCALE);
    passedSprite->setScaleY(TICK_SCALE);
    passedSprite->setX(body->width() * TICK_OFFSET);
    passedSprite->setY(body->width() * TICK_OFFSET);
    passedSprite->setTouchable(false);
    addChild(passedSprite);

    title = std::make_shared<engine::TextField>(TITLE_BOX, TITLE_BOX, std::to_string(id), "gothic",
                                                engine::BitmapFont::NATIVE_SIZE, 0xFFFFFF, false);
    title->setAutoScale(true);
    title->setPivotX(title->width() / 2);
    title->setPivotY(title->height() / 2);
    title->setY(TITLE_Y);
    title->setTouchable(false);
    if (id >= 10 && id <= 19) title->setX(TWO_DIGIT_SHIFT);
    // The tick holder stays on top while it is a child.
    addChildAt(title, getChildIndex(passedSprite.get()));

    setBlendMode(engine::BlendMode::ADD);
    // Takes the tick holder off the display list again; the member keeps it alive for a later
    // setPassed(true).
    setPassed(false);

    // Sizing and flight need stage(), and sharedFromThis() needs an owning shared_ptr; neither is
    // available during construction.
    mAddedListener = engine::makeListener([this] { onAdded(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

LevelButton::~LevelButton() = default;

void LevelButton::dispose() {
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->removeTweens(this);
    if (mAddedListener) removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    if (mTouchListener) removeEventListener(engine::TouchEvent::TOUCH, mTouchListener);
    mAddedListener.reset();
    mTouchListener.reset();
    // Off the display list while not passed: not disposed with the children.
    if (passedSprite && !passedSprite->parent()) passedSprite->dispose();
    engine::Sprite::dispose();
}

void LevelButton::onAdded() {
    // Runs once: a later return to the stage must not add a second touch listener or replay the
    // flight.
    removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    mAddedListener.reset();
    mTouchListener = engine::makeListener([this](engine::TouchEvent& event) { onTouch(event); });
    addEventListener(engine::TouchEvent::TOUCH, mTouchListener);

    const double size = game::ReferenceSizes::current().roundButtonHeight * SIZE_IN_ROUND_BUTTONS;
    setWidth(size);
    setHeight(size);

    const engine::Stage* s = stage();
    // Treats x() and y() as stage coordinates, which holds while the parent lies unscaled at the
    // stage's origin. With dx 120 and dy 160 the distance is 200 and f is 0.2, so the button
    // starts 24 points right of and 32 below its resting place.
    const double dx = s->stageWidth() / 2.0 - x();
    const double dy = s->stageHeight() / 2.0 - y();
    const double f = std::sqrt(dx * dx + dy * dy) * FLY_IN_PULL;
    setX(x() + dx * f);
    setY(y() + dy * f);

    auto flight = std::make_shared<engine::Tween>(sharedFromThis(), FLY_IN_SECONDS, "easeOut");
    flight->moveTo(mInitX, mInitY);
    tween = flight;
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(flight);
}

void LevelButton::onTouch(engine::TouchEvent& event) {
    if (!event.getTouch(this, engine::TouchPhase::ENDED) || locked()) return;
    LevelButtonEvent launch(LevelButtonEvent::LAUNCH_LEVEL, id);
    // The menu's listener runs before this call returns. It hides the screen but puts off
    // destroy(), because the button is still handling its touch here.
    dispatchEvent(launch);
    SoundMan::playSound("click");
}

bool LevelButton::locked() const { return lock->visible(); }

// The lock has to change first, since setPassed(false) picks the glow filter by asking locked().
// That call also drops the tick, so a passed level must be marked again afterwards.
void LevelButton::setLocked(bool value) {
    lock->setVisible(value);
    title->setVisible(!value);
    setTouchable(!value);
    setPassed(false);
}

void LevelButton::setPassed(bool value) {
    if (value) {
        bg->setFilter(nullptr);
        addChild(passedSprite);
        return;
    }
    if (locked()) bg->setFilter(nullptr);
    else bg->setFilter(std::make_shared<engine::ColorMatrixFilter>(greenGlow()));
    removeChild(passedSprite.get());
}

// The caller needs its own shared_ptr, since leaving the parent can release the last other owner;
// the menu's timer holds one through weak.lock().
void LevelButton::destroy() {
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->removeTweens(this);
    if (mTouchListener) removeEventListener(engine::TouchEvent::TOUCH, mTouchListener);
    mTouchListener.reset();
    removeFromParent(true);
}

}  // namespace ui
