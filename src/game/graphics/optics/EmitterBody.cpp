/*
 * Draws an emitter as an additive bar whose colour comes from a filter on the whole view. redraw()
 * compares radius, colour and angle with the cached values and passes each change to the segment
 * or the filter. tint() is static and works on the filter it is given, so it needs no emitter
 * view.
 */
#include "game/graphics/optics/EmitterBody.h"

#include "engine/filters/ColorMatrixFilter.h"
#include "game/Space.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/BarWidth.h"
#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/Emitter.h"

#include <utility>

namespace game {

EmitterBody::EmitterBody(std::shared_ptr<Emitter> emitter)
    : AbstractBody(emitter), emitter(std::move(emitter)) {
    colorMatrixFilter = std::make_shared<engine::ColorMatrixFilter>();
    segment = std::make_shared<Segment>("lumi_bar_tip", "lumi_bar");
    // rescale() is given the full thickness, hence twice the half width: 48 for a text-button
    // height of 40.
    segment->rescale(2 * BarWidth::halfWidth(*this->emitter, ReferenceSizes::current().textButtonHeight));
    setBlendMode("add");
    addChild(segment);
    setFilter(colorMatrixFilter);
    redraw();
}

void EmitterBody::tint(engine::ColorMatrixFilter& filter, std::uint32_t color) {
    // Starts from the identity because the adjustments build on what the filter already holds;
    // otherwise each recolouring would add to the previous tint.
    filter.reset();
    switch (color) {
        case Space::RED: filter.adjustBrightness(0.5); break;
        case Space::GREEN:
            filter.adjustHue(0.5);
            filter.adjustBrightness(0.5);
            break;
        case Space::BLUE:
            filter.adjustHue(-0.7);
            filter.adjustBrightness(0.5);
            break;
        case Space::WHITE:
            filter.adjustSaturation(-1);
            filter.adjustBrightness(1);
            break;
        default: break;  // any other colour: untinted
    }
}

void EmitterBody::recolor() { tint(*colorMatrixFilter, cachedColor); }

void EmitterBody::redraw() {
    if (emitter->radius() != cachedRadius) {
        cachedRadius = emitter->radius();
        segment->setWidth(cachedRadius);
    }
    // The cache starts at 0, so an emitter of colour 0 skips recolor() and keeps the filter as
    // constructed.
    if (emitter->color != cachedColor) {
        cachedColor = emitter->color;
        recolor();
    }
    if (emitter->angle() != cachedAngle) {
        cachedAngle = emitter->angle();
        segment->setRotation(cachedAngle);
    }
    AbstractBody::redraw();
}

void EmitterBody::destroy() {
    // The segment goes first, while the view still holds it as a child.
    segment->destroy();
    AbstractBody::destroy();
}

}  // namespace game
