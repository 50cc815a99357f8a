/*
 * Draws a prism from two half pictures inside one sprite and keeps it in step with the element.
 * The constructor builds the parts and ends with redraw(), which compares angle and radius with
 * cached copies and touches the display objects only on a change. Both caches start as NaN, which
 * equals nothing, so the first pass applies both.
 */
#include "game/graphics/optics/PrismBody.h"

#include "engine/display/Image.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/BarWidth.h"
#include "game/graphics/optics/primitives/HalfPicture.h"
#include "game/optics/Prism.h"

#include <numbers>
#include <utility>

namespace game {

PrismBody::PrismBody(std::shared_ptr<Prism> element) : AbstractBody(element), prism(std::move(element)) {
    const double T = ReferenceSizes::current().textButtonHeight;
    const double full = BarWidth::SHAPED * T;  // the pictures' height before thinning
    body = std::make_shared<engine::Sprite>();
    addChild(body);
    prismImage1 = HalfPicture::make("prism", full);
    body->addChild(prismImage1);
    prismImage2 = HalfPicture::make("prism", full);
    // Flip and half turn together take a point (x, y) first to (x, -y), then to (-x, y).
    prismImage2->setScaleY(-prismImage2->scaleY());
    prismImage2->setRotation(std::numbers::pi);
    body->addChild(prismImage2);
    redraw();
}

void PrismBody::redraw() {
    AbstractBody::redraw();
    if (prism->angle() != cachedAngle) {
        cachedAngle = prism->angle();
        body->setRotation(cachedAngle);
    }
    if (prism->radius() != cachedRadius) {
        cachedRadius = prism->radius();
        prismImage1->setWidth(cachedRadius);
        prismImage2->setWidth(cachedRadius);
        // The sprite is scaled, not the halves, so both thin alike: 0.75 at a radius of 2 T.
        body->setScaleY(HalfPicture::thinning(cachedRadius, ReferenceSizes::current().textButtonHeight));
    }
}

void PrismBody::destroy() {
    body->removeFromParent(true);
    AbstractBody::destroy();
}

}  // namespace game
