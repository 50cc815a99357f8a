#pragma once

#include <string>

namespace game {

// The screens, tutorial and texts that the level manager drives; the shell
// implements it and registers it with GameServices at start-up.
class IGameScreens {
public:
    virtual ~IGameScreens() = default;

    // A level has been built: make views and handles for the world's elements
    // and show the in-game bar.
    virtual void focus() = 0;
    // The tutorial's help for a level of the first pack (level 0 also switches
    // the emitters off until the player goes on).
    virtual void showHelp(int level) = 0;
    virtual void hideTutorial() = 0;
    // The level-select screen with one button per absolute level id from
    // startID to startID + count - 1.
    virtual void showLevelPack(int count, int startID, const std::string& title) = 0;
    // The banner naming a newly reached pack (text id "LEVELPACK_" + n).
    virtual void showUnlockedLevelPackTitle(const std::string& textID) = 0;
    // After the last level: back to the menus, credits shortly after.
    virtual void showBackground(bool flag) = 0;
    virtual void hideTopMenuGameplay() = 0;
    virtual void placeTitleButtons(bool sub) = 0;
    virtual void showAbout() = 0;
    // The interface text of that id in the current language.
    [[nodiscard]] virtual std::string getStringByID(const std::string& id) const = 0;
};

}  // namespace game
