#pragma once

#include "platform/geom/Point.h"

namespace game {

// The two reference lengths every screen, button, handle and element view
// sizes itself from, in points. They live in the view layer, the lowest layer
// that reads them, so that element views and handles can; the UI root
// computes them once, from the stage height and the screen density, before it
// adds any of its children, and stores them with setCurrent() (its
// UI.textButtonHeight and UI.roundButtonHeight are these values).
struct ReferenceSizes {
    double textButtonHeight;   // height limit of menu text buttons; margin and size unit
    double roundButtonHeight;  // size of the round icon buttons

    // Dense screens (more than 200 dpi) get larger controls: 8 % and 11 % of
    // the stage height; others 6 % for both. The stage width plays no part.
    [[nodiscard]] static ReferenceSizes compute(int stageHeight, double screenDPI);

    // The in-game bar's round buttons: the menu button in the top-left
    // corner, the next-level button and the countdown clock (one place) in
    // the top-right corner. A button's centre lies BAR_CORNER_MARGIN of its
    // width in from the side and of its height down from the top; a button is
    // roundButtonHeight wide while shown. The bar places its buttons by this,
    // and the level tools keep elements and handles out from under them.
    enum class BarCorner { TopLeft, TopRight };
    static constexpr double BAR_CORNER_MARGIN = 1.1;
    [[nodiscard]] static platform::Point barButtonCentre(BarCorner corner, double stageWidth, double buttonWidth,
                                                         double buttonHeight);

    // The sizes in force: not-a-number for both until setCurrent() is called.
    [[nodiscard]] static const ReferenceSizes& current();
    static void setCurrent(const ReferenceSizes& sizes);
};

}  // namespace game
