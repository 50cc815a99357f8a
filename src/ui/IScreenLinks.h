#pragma once

#include <string>

namespace ui {

// What the menus ask of the screens and layers that are built elsewhere: the
// level-pack list, the in-game bar, the tutorial, the element handles and the
// system browser. The shell implements it and registers it with ScreenLinks
// at start-up; tests register a recording fake.
class IScreenLinks {
public:
    virtual ~IScreenLinks() = default;

    // The level-pack list appears (LevelPacksList.show).
    virtual void showLevelPacksList() = 0;
    // The list re-reads the pack titles from the save record.
    virtual void updateLevelPackTitles() = 0;
    // The in-game bar slides in (TopMenuGameplay.show).
    virtual void showTopMenuGameplay() = 0;
    // The tutorial's help for an absolute level id of the first pack.
    virtual void showTutorialHelp(int level) = 0;
    virtual void hideTutorial() = 0;
    // The element handles fade back in (Controllers.show).
    virtual void showElementHandles() = 0;
    // The element handles fade out (Controllers.hide) and lose their
    // elements (Controllers.reset). Shells without handles keep the no-ops.
    virtual void hideElementHandles() {}
    virtual void resetElementHandles() {}
    // Opens a web page in the system browser, in a new window.
    virtual void navigateToURL(const std::string& url) = 0;
};

// The registered implementation (not owned). Nothing registered is valid:
// the calls then do nothing.
class ScreenLinks {
public:
    ScreenLinks() = delete;
    static void set(IScreenLinks* links) { sLinks = links; }
    [[nodiscard]] static IScreenLinks* get() { return sLinks; }

private:
    static inline IScreenLinks* sLinks = nullptr;
};

}  // namespace ui
