/*
 * Scales both control sizes from the stage height, so 1000 points at 300 dpi give 80 and 110.
 */
#include "ui/ReferenceSizes.h"

namespace ui {

ReferenceSizes ReferenceSizes::compute(int stageHeight, double screenDPI) {
    const double h = stageHeight;
    if (screenDPI > 200.0) return {h * 0.08, h * 0.11};
    return {h * 0.06, h * 0.06};
}

}  // namespace ui
