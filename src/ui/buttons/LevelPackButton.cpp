/*
 * Creates a menu text button, with an optional intro, whose touch handler is empty, so no sound
 * starts here.
 */
#include "ui/buttons/LevelPackButton.h"

namespace ui {

std::shared_ptr<LevelPackButton> LevelPackButton::create(std::string_view textID, double intro, double maxHeight) {
    auto button = std::make_shared<LevelPackButton>(textID, maxHeight);
    if (intro != 0) button->startIntro(intro);
    return button;
}

void LevelPackButton::onTouch(engine::TouchEvent&) {}

}  // namespace ui
