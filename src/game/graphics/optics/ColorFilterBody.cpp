/*
 * Builds the full luminophore view, then changes the overlay of the segment which the base
 * constructor has made.
 */
#include "game/graphics/optics/ColorFilterBody.h"

#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/ColorFilter.h"

#include <utility>

namespace game {

ColorFilterBody::ColorFilterBody(std::shared_ptr<ColorFilter> filter) : LuminophoreBody(std::move(filter)) {
    segment->setOverlayID("");
}

}  // namespace game
