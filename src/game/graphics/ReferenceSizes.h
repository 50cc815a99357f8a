#pragma once

#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

namespace game {

// The two reference lengths every screen, button, handle and element view
// sizes itself from, in points. They live in the view layer, the lowest layer
// that reads them, so that element views and handles can; the UI root
// computes them once, from the stage and the screen density, before it adds
// any of its children, and stores them with setCurrent() (its
// UI.textButtonHeight and UI.roundButtonHeight are these values).
struct ReferenceSizes {
    double textButtonHeight;   // height limit of menu text buttons; margin and size unit
    double roundButtonHeight;  // size of the round icon buttons

    // The in-game bar's two corner buttons, squares of roundButtonHeight
    // whose centres lie 1.1 sizes in from the top edge and from the left
    // (menu) or the right (next level, and the clock in its place) edge.
    struct BarButtons {
        double size = 0;             // side of each square
        platform::Point menuCentre;  // top-left corner
        platform::Point nextCentre;  // top-right corner

        [[nodiscard]] platform::Rectangle menu() const { return square(menuCentre); }
        [[nodiscard]] platform::Rectangle next() const { return square(nextCentre); }

    private:
        [[nodiscard]] platform::Rectangle square(const platform::Point& centre) const {
            return {centre.x - size / 2, centre.y - size / 2, size, size};
        }
    };

    // Dense screens (more than 200 dpi) get larger controls: 8 % and 11 % of
    // the height; others 6 % for both. The width plays no part.
    [[nodiscard]] static ReferenceSizes compute(int stageHeight, double screenDPI);
    // The sizes of a whole stage: compute() of the height of its design area
    // (DesignArea), which is the stage height on every stage at least 4:3
    // wide; on a narrower (portrait) stage the controls and handles thereby
    // keep their share of the play field, which is fitted to the width.
    [[nodiscard]] static ReferenceSizes forStage(int stageWidth, int stageHeight, double screenDPI);

    // Where the in-game bar puts its buttons on a stage this wide.
    [[nodiscard]] BarButtons barButtons(double stageWidth) const;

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
