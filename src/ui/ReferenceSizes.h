#pragma once

namespace ui {

// The two reference lengths every screen, button, handle and element view
// sizes itself from, in points. The UI root computes them once, from the
// stage height and the screen density, before it adds any of its children,
// and keeps them as UI.textButtonHeight and UI.roundButtonHeight.
struct ReferenceSizes {
    double textButtonHeight;   // height limit of menu text buttons; margin and size unit
    double roundButtonHeight;  // size of the round icon buttons

    // Dense screens (more than 200 dpi) get larger controls: 8 % and 11 % of
    // the stage height; others 6 % for both. The stage width plays no part.
    [[nodiscard]] static ReferenceSizes compute(int stageHeight, double screenDPI);
};

}  // namespace ui
