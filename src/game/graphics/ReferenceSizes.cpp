/*
 * Derives control sizes from the stage and keeps the pair in force in one program-wide store.
 * compute() only returns a pair; readers of current() see it after setCurrent() has copied it into
 * the store.
 */
#include "game/graphics/ReferenceSizes.h"

#include <limits>

namespace game {

namespace {

// Created on the first call, so it does not depend on static initialisation order. NaN carries
// through arithmetic, so a size derived too early is NaN as well.
ReferenceSizes& store() {
    static ReferenceSizes sizes{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    return sizes;
}

}  // namespace

ReferenceSizes ReferenceSizes::compute(int stageHeight, double screenDPI) {
    const double h = stageHeight;
    // A stage height of 1000 gives 80 and 110 at 300 dpi, but 60 and 60 at exactly 200 dpi.
    if (screenDPI > 200.0) return {h * 0.08, h * 0.11};
    return {h * 0.06, h * 0.06};
}

platform::Point ReferenceSizes::barButtonCentre(BarCorner corner, double stageWidth, double buttonWidth,
                                                double buttonHeight) {
    // With a stage 1000 wide and a button 100 wide, the centre lies at 110 on the left or 890 on
    // the right, which leaves 60 between the button and the stage edge.
    const double x = corner == BarCorner::TopLeft ? buttonWidth * BAR_CORNER_MARGIN
                                                  : stageWidth - buttonWidth * BAR_CORNER_MARGIN;
    return {x, buttonHeight * BAR_CORNER_MARGIN};
}

const ReferenceSizes& ReferenceSizes::current() { return store(); }

void ReferenceSizes::setCurrent(const ReferenceSizes& sizes) { store() = sizes; }

}  // namespace game
