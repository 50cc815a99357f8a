#pragma once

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

    // The sizes in force: not-a-number for both until setCurrent() is called.
    [[nodiscard]] static const ReferenceSizes& current();
    static void setCurrent(const ReferenceSizes& sizes);
};

}  // namespace game
