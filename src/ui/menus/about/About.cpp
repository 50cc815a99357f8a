/*
 * Builds the credits text and the BACK button once the layer has a stage, and slides the whole
 * layer in and out by its y. onAdded() must come before show() or hide(), because it sets the
 * stage height their distances are taken from. A touch on BACK starts the slide out, asks the
 * background for a quick hue change and leaves a timer to bring in the title menu.
 */
#include "ui/menus/about/About.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "engine/text/TextField.h"
#include "game/graphics/ReferenceSizes.h"
#include "ui/Language.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/title/TitleMenu.h"

namespace ui {

namespace {

constexpr double BOX_WIDTH = 0.75;   // of the stage width
constexpr double BOX_HEIGHT = 0.66;  // of the stage height
constexpr double BOX_TOP = 0.15;
constexpr double FONT_SIZE = 50;
constexpr double SHOW_FROM = 1.1;    // of the stage height
constexpr double HIDE_TO = 1.3;
constexpr double SHOW_SECONDS = 1.0;
constexpr double HIDE_SECONDS = 0.5;

}  // namespace

About::About() : SingleInstance(this, "About") {}

void About::dispose() {
    mTimers.cancelAll();
    // A running slide holds this layer and calls back into it, so it is taken off first.
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->removeTweens(this);
    StageLayer::dispose();
}

void About::onAdded() {
    const int stageWidth = stage()->stageWidth();
    mStageHeight = stage()->stageHeight();

    mTextField = std::make_shared<engine::TextField>(static_cast<int>(stageWidth * BOX_WIDTH),
                                                     static_cast<int>(mStageHeight * BOX_HEIGHT),
                                                     Language::getStringByID("CREDITS"), "gothic", FONT_SIZE,
                                                     0xFFFFFF, false);
    // Only the horizontal pivot moves: x then means the middle of the box, while y still means its
    // top.
    mTextField->setPivotX(mTextField->width() / 2);
    mTextField->setX(stageWidth / 2.0);
    mTextField->setY(mStageHeight * BOX_TOP);
    mTextField->setTouchable(false);
    mTextField->setAutoScale(true);
    addChild(mTextField);

    mBackButton = MenuTextButton::create("BACK", 0, game::ReferenceSizes::current().textButtonHeight);
    addChild(mBackButton);
    mBackListener = engine::makeListener([this](engine::TouchEvent& e) { onBackTouch(e); });
    mBackButton->addEventListener(engine::TouchEvent::TOUCH, mBackListener);
    // The button's origin is its centre. With a height of 50 on a stage 600 high it sits at 545,
    // leaving 30 points below its lower edge.
    mBackButton->setY(mStageHeight - 1.1 * mBackButton->height());
    // Comes last because it takes the layer off the stage, and BACK centres and fits itself only
    // while it is on one.
    hideImmidiately();
}

void About::show() {
    returnToContainer();
    setVisible(true);
    setTouchable(true);
    setY(mStageHeight * SHOW_FROM);
    auto slide = std::make_shared<engine::Tween>(sharedFromThis(), SHOW_SECONDS, "easeOut");
    slide->moveTo(x(), 0);
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(slide);
}

// Touches go off at once, so BACK cannot be pressed again during the slide. The layer is removed
// without being disposed, which lets show() use it again.
void About::hide() {
    setTouchable(false);
    auto slide = std::make_shared<engine::Tween>(sharedFromThis(), HIDE_SECONDS, "easeIn");
    slide->moveTo(x(), mStageHeight * HIDE_TO);
    slide->setOnComplete([this] { removeFromParent(); });
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(slide);
}

void About::hideImmidiately() {
    setY(mStageHeight * HIDE_TO);
    setVisible(false);
    removeFromParent();
}

void About::onBackTouch(engine::TouchEvent& event) {
    if (!event.getTouch(this, engine::TouchPhase::ENDED)) return;
    hide();
    // The slide takes 500 ms, so the title starts 150 ms after the credits have gone. The instance
    // is looked up when the timer fires, as the menu may have gone by then.
    mTimers.schedule(TITLE_DELAY_MS, [] {
        if (TitleMenu::INSTANCE) TitleMenu::INSTANCE->show();
    });
    if (Background::INSTANCE) Background::INSTANCE->animate(true);
}

}  // namespace ui
