/*
 * Runs a banner from its arrival on the stage to its own removal. The arrival handler places it,
 * fits its width, starts the slide in and schedules translate(), whose tween ends in destroy().
 * Movement runs on the juggler and the wait on mTimers, so dispose() has to stop both.
 */
#include "ui/buttons/UnlockedLevelPackTitle.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "game/graphics/ReferenceSizes.h"
#include "ui/Language.h"

#include <string>

namespace ui {

namespace {

constexpr double WIDEST_SHARE = 0.6;  // of the stage width, before shrinking
constexpr double SHRUNK_SHARE = 0.7;  // of the stage width, after

}  // namespace

std::shared_ptr<UnlockedLevelPackTitle> UnlockedLevelPackTitle::create(std::string_view textID) {
    return std::make_shared<UnlockedLevelPackTitle>(textID);
}

UnlockedLevelPackTitle::UnlockedLevelPackTitle(std::string_view textID)
    : MenuTextButton(textID, game::ReferenceSizes::current().textButtonHeight) {
    // The height limit above was applied to the pack name alone.
    setText(Language::getStringByID("LEVELPACK") + ": " + Language::getStringByID(textID));
    setTouchable(false);
    // Registered after the base's own handler, so it runs after the base centred the banner.
    mStageListener = engine::makeListener([this] { onAddedToStage(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mStageListener);
}

void UnlockedLevelPackTitle::onAddedToStage() {
    removeEventListener(engine::Event::ADDED_TO_STAGE, mStageListener);
    mStageListener.reset();
    engine::Stage* s = stage();
    const double stageWidth = s->stageWidth();
    setX(stageWidth / 2);
    // The origin is the text's centre, so a banner 40 high starts at -40 with its lower edge at
    // -20, out of sight. Unshrunk, it comes to rest at 60.
    setY(-height());
    // On a stage 1000 wide, a banner of 800 becomes 700. This changes the display scale alone, not
    // targetScale, so a later updateScale() would undo it.
    if (width() > WIDEST_SHARE * stageWidth) {
        setWidth(SHRUNK_SHARE * stageWidth);
        setScaleY(scaleX());
    }
    auto slideIn = std::make_shared<engine::Tween>(sharedFromThis(), SLIDE_SECONDS, "easeOut");
    slideIn->moveTo(x(), 1.5 * height());
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(slideIn);
    // Counted from now, so the slide in is part of the 2.5 s and the rest lasts about 2 s.
    mTimers.schedule(STAY_MS, [this] { translate(); });
}

void UnlockedLevelPackTitle::translate() {
    auto slideOut = std::make_shared<engine::Tween>(sharedFromThis(), SLIDE_SECONDS, "easeOut");
    slideOut->moveTo(x(), -1.5 * height());
    slideOut->setOnComplete([this] { destroy(); });
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->add(slideOut);
}

void UnlockedLevelPackTitle::dispose() {
    // The pending call captures this, so it must not outlive the banner.
    mTimers.cancelAll();
    if (mStageListener) removeEventListener(engine::Event::ADDED_TO_STAGE, mStageListener);
    mStageListener.reset();
    MenuTextButton::dispose();
}

void UnlockedLevelPackTitle::destroy() {
    if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->removeTweens(this);
    MenuTextButton::destroy();
}

}  // namespace ui
