/*
 * Finds an element's drawn half-thickness by testing its runtime class, falling through to 0. With
 * T = 40 a thick bar gives 24 and a thin one 12; shaped pictures start from 20 and are multiplied
 * by the thinning for their radius.
 */
#include "game/graphics/optics/BarWidth.h"

#include "game/graphics/optics/primitives/HalfPicture.h"
#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/Emitter.h"
#include "game/optics/Lens.h"
#include "game/optics/LensMirror.h"
#include "game/optics/Luminophore.h"
#include "game/optics/Prism.h"

namespace game {

double BarWidth::halfWidth(const AbstractOpt& element, double textButtonHeight) {
    const double T = textButtonHeight;
    // A colour filter is a luminophore, and drawn as one.
    if (dynamic_cast<const Emitter*>(&element) != nullptr || dynamic_cast<const Luminophore*>(&element) != nullptr)
        return THICK * T / 2;
    if (dynamic_cast<const Lens*>(&element) != nullptr || dynamic_cast<const LensMirror*>(&element) != nullptr ||
        dynamic_cast<const Prism*>(&element) != nullptr)
        return SHAPED * T / 2 * HalfPicture::thinning(element.radius(), T);
    // Tested last, since this base class would also match any class above that derives from it.
    if (dynamic_cast<const AbstractSegmOpt*>(&element) != nullptr) return THIN * T / 2;
    return 0.0;
}

}  // namespace game
