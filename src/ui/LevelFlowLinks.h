#pragma once

#include "ui/IScreenLinks.h"

namespace ui {

// The part of the screen links that the level flow's own screens answer:
// the level-pack list and the in-game bar, reached through their singletons
// (a screen not made yet is skipped). The shell derives its links from this
// and adds the tutorial, the element handles and the browser.
class LevelFlowLinks : public IScreenLinks {
public:
    void showLevelPacksList() override;
    void updateLevelPackTitles() override;
    void showTopMenuGameplay() override;
};

}  // namespace ui
