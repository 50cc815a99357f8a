#pragma once

#include "ui/buttons/MenuTextButton.h"

namespace ui {

// An entry of the level-pack list: a menu text button that plays nothing when
// touched (the list plays the click itself, also for locked packs).
class LevelPackButton : public MenuTextButton {
public:
    static std::shared_ptr<LevelPackButton> create(std::string_view textID, double intro = 0,
                                                   double maxHeight = NO_HEIGHT_LIMIT);
    using MenuTextButton::MenuTextButton;

protected:
    void onTouch(engine::TouchEvent& event) override;
};

}  // namespace ui
