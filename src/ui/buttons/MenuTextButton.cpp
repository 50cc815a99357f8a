/*
 * Shows a text whose size is the product of a resting scale and three factors that tweens write by
 * name. A tween step goes through setProperty() into a factor, then its update callback calls
 * updateScale(), which writes the product to the sprite. The resting scale comes from the
 * constructor and from fitToStage(), which runs on arrival at the stage and after each text
 * change. Starting an animation first takes its predecessor of the same kind off the juggler, so a
 * factor has one writer at a time.
 */
#include "ui/buttons/MenuTextButton.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/PropertyTable.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextField.h"
#include "engine/text/TextFieldAutoSize.h"
#include "ui/Language.h"
#include "SoundMan.h"

namespace ui {

namespace {

constexpr double INTRO_START = 0.1;      // intro factor at the start
constexpr double INTRO_SECONDS = 0.5;    // plus 0.3 s per intro step
constexpr double INTRO_STEP_SECONDS = 0.3;
constexpr double SHOW_SECONDS = 0.5;
constexpr double BLINK_SECONDS = 0.2;    // each way
constexpr double BLINK_SCALE = 1.1;
constexpr double LOCKED_ALPHA = 0.5;

// Built once, on first use, and shared by the buttons. It is what lets a tween reach the factors
// by their names.
const engine::PropertyTable<MenuTextButton>& properties() {
    static const engine::PropertyTable<MenuTextButton> table = {
        {"scaleFactor0", [](const MenuTextButton& b) { return b.scaleFactor0; },
         [](MenuTextButton& b, double v) { b.scaleFactor0 = v; }},
        {"scaleFactor1", [](const MenuTextButton& b) { return b.scaleFactor1; },
         [](MenuTextButton& b, double v) { b.scaleFactor1 = v; }},
        {"scaleFactor2", [](const MenuTextButton& b) { return b.scaleFactor2; },
         [](MenuTextButton& b, double v) { b.scaleFactor2 = v; }},
    };
    return table;
}

// Does nothing when the tween has already gone or there is no juggler, so callers need not ask
// whether an animation is running.
void removeFromJuggler(const std::weak_ptr<engine::Tween>& tween) {
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    if (auto t = tween.lock(); t && juggler) juggler->remove(t.get());
}

}  // namespace

std::shared_ptr<MenuTextButton> MenuTextButton::create(std::string_view textID, double intro, double maxHeight) {
    auto button = std::make_shared<MenuTextButton>(textID, maxHeight);
    if (intro != 0) button->startIntro(intro);
    return button;
}

MenuTextButton::MenuTextButton(std::string_view textID, double maxHeight) {
    tf = std::make_shared<engine::TextField>(1, 1, Language::getStringByID(textID), "gothic",
                                             engine::BitmapFont::NATIVE_SIZE, 0xFFFFFF, false);
    tf->setAutoSize(engine::TextFieldAutoSize::BOTH_DIRECTIONS);
    addChild(tf);
    centreText();
    // A text 80 points high under a limit of 60 gets scaleY 0.75. setHeight() changes only the
    // vertical scale, so it is copied to scaleX to keep the letters' proportions.
    if (height() > maxHeight) {
        setHeight(maxHeight);
        setScaleX(scaleY());
        mTargetScale = scaleX();
    }
    // Kept apart from mTargetScale because fitToStage() may lower that one and needs this value to
    // return to.
    mHeightScale = mTargetScale;
    mAddedListener = engine::makeListener([this] { onAdded(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

MenuTextButton::~MenuTextButton() = default;

void MenuTextButton::dispose() {
    // The tweens' callbacks capture a plain this, so they have to go before the button is torn
    // down.
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->removeTweens(this);
    if (mTouchListener) removeEventListener(engine::TouchEvent::TOUCH, mTouchListener);
    if (mAddedListener) removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    mTouchListener.reset();
    mAddedListener.reset();
    engine::Sprite::dispose();
}

void MenuTextButton::startIntro(double intro) {
    setScaleX(mTargetScale * INTRO_START);
    setScaleY(mTargetScale * INTRO_START);
    scaleFactor0 = INTRO_START;
    removeFromJuggler(mIntroTween);
    auto tween = newFactorTween("scaleFactor0", 1, INTRO_SECONDS + INTRO_STEP_SECONDS * intro, "easeOutElastic");
    tween->setOnComplete([this] { enableTouch(); });
    mIntroTween = tween;
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(tween);
    setTouchable(false);
}

std::shared_ptr<engine::Tween> MenuTextButton::newFactorTween(std::string_view factor, double endValue,
                                                              double seconds, std::string_view transition) {
    // The tween holds the button while it runs; the juggler holds the tween.
    auto tween = std::make_shared<engine::Tween>(sharedFromThis(), seconds, transition);
    tween->animate(factor, endValue);
    tween->setOnUpdate([this] { updateScale(); });
    return tween;
}

// Runs for the first arrival only, since it removes its own listener; a later re-adding does not
// centre the button again.
void MenuTextButton::onAdded() {
    removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    mAddedListener.reset();
    if (engine::Stage* s = stage()) setX(s->stageWidth() * 0.5);
    fitToStage();
    if (!mTouchListener) {
        mTouchListener = engine::makeListener([this](engine::TouchEvent& event) { onTouch(event); });
        addEventListener(engine::TouchEvent::TOUCH, mTouchListener);
    }
}

void MenuTextButton::onTouch(engine::TouchEvent& event) {
    if (event.getTouch(this, engine::TouchPhase::ENDED) && !_locked) SoundMan::playSound("click");
}

void MenuTextButton::enableTouch() { setTouchable(true); }

// The text field sizes itself to its text, so the pivot must be worked out anew after each change,
// or the text would grow away from the button's origin.
void MenuTextButton::centreText() {
    tf->setPivotX(tf->width() / 2);
    tf->setPivotY(tf->height() / 2);
    tf->setX(0);
    tf->setY(0);
}

const std::string& MenuTextButton::text() const { return tf->text(); }

void MenuTextButton::setText(std::string_view value) {
    tf->setText(value);
    centreText();
    fitToStage();
}

// Starts from the height limit's scale, not the current one, so a shorter text can grow back. On a
// stage 1000 wide the limit is 900: a text 1200 wide at height scale 1 gets 0.75, and a later one
// 600 wide gets 1 again. Off the stage nothing happens; onAdded() catches up.
void MenuTextButton::fitToStage() {
    const engine::Stage* s = stage();
    if (s == nullptr) return;
    const double widest = s->stageWidth() * WIDTH_SHARE;
    // Measured on the text field, inside the button, so a running scale animation does not affect
    // the fit.
    const double textWidth = tf->width();
    double scale = mHeightScale;
    if (textWidth * scale > widest && textWidth > 0) scale = widest / textWidth;
    if (scale == mTargetScale) return;
    mTargetScale = scale;
    updateScale();
}

void MenuTextButton::appendText(std::string_view value) {
    std::string joined = tf->text();
    joined += value;
    setText(joined);
}

// Shared by show() and hide(). The factor is not reset here, so reversing halfway goes on from the
// size reached.
void MenuTextButton::startScaleTween(double endValue, std::string_view transition) {
    removeFromJuggler(mScaleTween);
    auto tween = newFactorTween("scaleFactor1", endValue, SHOW_SECONDS, transition);
    mScaleTween = tween;
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(tween);
}

void MenuTextButton::show() {
    setTouchable(true);
    setVisible(true);
    startScaleTween(1, "easeOutElastic");
}

// Only shrinks the button to nothing; unlike hideImmidiately() it leaves it visible in the display
// list's terms.
void MenuTextButton::hide() {
    setTouchable(false);
    startScaleTween(0, "easeInBack");
}

void MenuTextButton::hideImmidiately() {
    setTouchable(false);
    setVisible(false);
    // The tween goes first, or its next step would overwrite the zero. The zero lets a following
    // show() grow the text from nothing.
    removeFromJuggler(mScaleTween);
    scaleFactor1 = 0;
}

void MenuTextButton::setLocked(bool value) {
    _locked = value;
    setAlpha(value ? LOCKED_ALPHA : 1.0);
}

// The factor swings between 1 and 1.1, so a button resting at 0.75 peaks at 0.825. stopBlinking()
// ends it.
void MenuTextButton::blink() {
    removeFromJuggler(mBlinkTween);
    auto tween = newFactorTween("scaleFactor2", BLINK_SCALE, BLINK_SECONDS, "easeIn");
    tween->setReverse(true);
    tween->setRepeatCount(0);
    mBlinkTween = tween;
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(tween);
}

// Writes the resting scale itself, not the product; an intro or show tween still running puts its
// own factor back at its next step.
void MenuTextButton::stopBlinking() {
    removeFromJuggler(mBlinkTween);
    scaleFactor2 = 1;
    setScaleX(mTargetScale);
    setScaleY(mTargetScale);
}

void MenuTextButton::updateScale() {
    setScaleX(mTargetScale * scaleFactor0 * scaleFactor1 * scaleFactor2);
    setScaleY(scaleX());
}

void MenuTextButton::destroy() {
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->removeTweens(this);
    removeFromParent(true);
}

// Names outside the table, such as those of position or alpha, fall through to the sprite.
std::optional<double> MenuTextButton::getProperty(std::string_view name) const {
    if (auto value = properties().get(*this, name)) return value;
    return engine::Sprite::getProperty(name);
}

bool MenuTextButton::setProperty(std::string_view name, double value) {
    // An empty result means the name is not in the table; a filled one carries the outcome of the
    // write.
    if (auto done = properties().trySet(*this, name, value)) return *done;
    return engine::Sprite::setProperty(name, value);
}

}  // namespace ui
