/*
 * Shows a luminophore as one striped segment whose red pictures are recoloured by a filter. The
 * constructor builds the segment, sets its thickness and attaches the filter, but leaves length,
 * angle and colour to the first redraw(). From then on each of the three is applied only when it
 * differs from its cached value.
 */
#include "game/graphics/optics/LuminophoreBody.h"

#include "engine/filters/ColorMatrixFilter.h"
#include "game/Space.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/BarWidth.h"
#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/Luminophore.h"

#include <utility>

namespace game {

LuminophoreBody::LuminophoreBody(std::shared_ptr<Luminophore> luminophore)
    : AbstractBody(luminophore), luminophore(std::move(luminophore)) {
    segment = std::make_shared<Segment>("lumi_bar_tip", "lumi_bar", "bars_luminophore");
    // `this->` matters: the parameter of the same name has been moved from and is null here. The
    // half width is doubled to give the whole thickness.
    segment->rescale(2 * BarWidth::halfWidth(*this->luminophore, ReferenceSizes::current().textButtonHeight));
    addChild(segment);
    cmFilter = std::make_shared<engine::ColorMatrixFilter>();
    segment->setFilter(cmFilter);
    // Drawn by the first frame's update.
}

void LuminophoreBody::tint(engine::ColorMatrixFilter& filter, std::uint32_t color) {
    // Hue adjustments add to what the filter already holds, so without the reset a change from
    // green to blue would combine both turns.
    filter.reset();
    switch (color) {
        case Space::GREEN: filter.adjustHue(0.5); break;
        case Space::BLUE: filter.adjustHue(-0.7); break;
        default: break;  // red, white and any other colour: the red pictures as drawn
    }
}

void LuminophoreBody::recolor() { tint(*cmFilter, cachedColor); }

void LuminophoreBody::redraw() {
    if (luminophore->color != cachedColor) {
        cachedColor = luminophore->color;
        recolor();
    }
    if (luminophore->radius() != cachedRadius) {
        cachedRadius = luminophore->radius();
        segment->setWidth(cachedRadius);
    }
    if (luminophore->angle() != cachedAngle) {
        cachedAngle = luminophore->angle();
        segment->setRotation(cachedAngle);
    }
    AbstractBody::redraw();
}

void LuminophoreBody::destroy() {
    segment->destroy();
    AbstractBody::destroy();
}

}  // namespace game
