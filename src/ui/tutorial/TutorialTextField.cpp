/*
 * Lays out the speech box on its first arrival on the stage and afterwards moves it with a single
 * tween. Side, margin, show() and hide() all end in moveTo(), which drops the running move, so the
 * latest call sets the duration and the easing. The target x is remembered between calls, which
 * lets a change of height keep the side chosen earlier. Until _stage is set, these methods start
 * no move.
 */
#include "ui/tutorial/TutorialTextField.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Transitions.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/text/TextField.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/TutorialLayout.h"

#include <string>

namespace ui {

using game::TutorialLayout;

TutorialTextField::TutorialTextField() {
    mAddedListener = engine::makeListener([this] { onAdded(); });
    addEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
}

TutorialTextField::~TutorialTextField() = default;

void TutorialTextField::dispose() {
    if (showTween)
        if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->remove(showTween.get());
    showTween.reset();  // the tween holds this box: no cycle once disposed
    engine::Sprite::dispose();
}

void TutorialTextField::onAdded() {
    removeEventListener(engine::Event::ADDED_TO_STAGE, mAddedListener);
    // The setters called below return early while _stage is null, and setCharacterID() also needs
    // bg, so both have to be in place first.
    _stage = stage();
    setTouchable(false);
    const double w = _stage->stageWidth();
    const double h = _stage->stageHeight();
    bg = std::make_shared<engine::Image>(game::AtlasTextures::requireTexture("tutorialTextField0000"));
    bg->setPivotY(bg->height());
    bg->setPivotX(bg->width() / 2);
    addChild(bg);
    setWidth(TutorialLayout::boxWidth(w, h));
    // setWidth() changed only the horizontal scale; copying it keeps the picture's proportions.
    // The text field is added later and so does not count in the measured width.
    setScaleY(scaleX());
    setCharacterID(1);
    setMarginBottom(TutorialLayout::marginBottom(w, h));
    setY(h - _marginBottom);
    tf = std::make_shared<engine::TextField>(static_cast<int>(bg->width() * TutorialLayout::TEXT_WIDTH_SHARE),
                                             static_cast<int>(bg->height() * TutorialLayout::TEXT_HEIGHT_SHARE), "",
                                             "gothic", -1, 0xFFFFFF, false);
    tf->setPivotX(tf->width() / 2);
    tf->setPivotY(tf->height());
    tf->setAutoScale(true);
    addChild(tf);
    setCharacterID(1);
    targetY = static_cast<int>(y());
    targetX = static_cast<int>(x());
    hideImmidiately();
}

// The tween takes a shared pointer to the box, so the box must be owned by a shared_ptr. The
// target is cut to whole points: 668.6 becomes 668.
void TutorialTextField::moveTo(double toY, double seconds, std::string_view transition) {
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    if (showTween && juggler != nullptr) juggler->remove(showTween.get());
    showTween = std::make_shared<engine::Tween>(sharedFromThis(), seconds, transition);
    targetY = static_cast<int>(toY);
    showTween->moveTo(targetX, targetY);
    if (juggler != nullptr) juggler->add(showTween);
}

void TutorialTextField::setCharacterID(int value) {
    if (_stage == nullptr) return;
    targetX = TutorialLayout::boxX(value, _stage->stageWidth(), _stage->stageHeight());
    // The pivot is at the centre, so mirroring turns the picture in place. The text is a separate
    // child and stays readable.
    bg->setScaleX(value == 1 ? 1 : -1);
    moveTo(_stage->stageHeight() - _marginBottom, 0.7, engine::Transitions::EASE_OUT);
}

void TutorialTextField::setMarginBottom(int value) {
    // The margin is kept even without a stage. With a stage 768 high, a margin of 100 puts the
    // bottom edge at y 668.
    _marginBottom = value;
    if (_stage == nullptr) return;
    moveTo(_stage->stageHeight() - value, 0.4, engine::Transitions::LINEAR);
}

void TutorialTextField::setText(std::string_view value) {
    // A text that arrives before onAdded() has built the field is dropped.
    if (tf) tf->setText(value);
}

void TutorialTextField::show() {
    setVisible(true);
    if (_stage == nullptr) return;
    moveTo(_stage->stageHeight() - _marginBottom, 0.7, engine::Transitions::EASE_OUT);
}

void TutorialTextField::hide() {
    if (_stage == nullptr) return;
    // y is the bottom edge, so the box must sink by more than its own height. On a stage 768 high,
    // a box of 200 goes to 1008 and its top to 808, 40 below the edge.
    moveTo(static_cast<int>(_stage->stageHeight() + height() * 1.2), 0.7, engine::Transitions::EASE_IN);
}

void TutorialTextField::hideImmidiately() {
    setVisible(false);
    if (_stage != nullptr) setY(_stage->stageHeight() + height() * 1.2);
    if (showTween)
        if (engine::Juggler* juggler = engine::Engine::currentJuggler()) juggler->remove(showTween.get());
}

}  // namespace ui
