/*
 * Forwards three screen-link calls to the level-pack list and the in-game bar, looking up the
 * singleton on each call and dropping the call while it is null.
 */
#include "ui/LevelFlowLinks.h"

#include "ui/menus/gameplay/TopMenuGameplay.h"
#include "ui/menus/levelpacks/LevelPacksList.h"

namespace ui {

void LevelFlowLinks::showLevelPacksList() {
    if (LevelPacksList::INSTANCE) LevelPacksList::INSTANCE->show();
}

void LevelFlowLinks::updateLevelPackTitles() {
    if (LevelPacksList::INSTANCE) LevelPacksList::INSTANCE->updateLevelPackTitles();
}

void LevelFlowLinks::showTopMenuGameplay() {
    if (TopMenuGameplay::INSTANCE) TopMenuGameplay::INSTANCE->show();
}

}  // namespace ui
