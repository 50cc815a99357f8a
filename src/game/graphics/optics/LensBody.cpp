/*
 * Shows a lens as four half pictures held in one sprite. The constructor makes both shapes at
 * once, so a change of the ior's sign only switches visibility and builds nothing. redraw() copies
 * radius and angle when they differ from the cached values, which start as NaN and so differ on
 * the first call.
 */
#include "game/graphics/optics/LensBody.h"

#include "engine/display/Image.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/BarWidth.h"
#include "game/graphics/optics/primitives/HalfPicture.h"
#include "game/optics/Lens.h"

#include <tuple>
#include <utility>

namespace game {

LensBody::LensBody(std::shared_ptr<Lens> element) : AbstractBody(element), lens(std::move(element)) {
    const double T = ReferenceSizes::current().textButtonHeight;
    const double full = BarWidth::SHAPED * T;  // the pictures' height before thinning
    body = std::make_shared<engine::Sprite>();
    std::tie(lensConcave1, lensConcave2) = HalfPicture::makePair("lens_concave", full, *body);
    std::tie(lensConvex1, lensConvex2) = HalfPicture::makePair("lens_convex", full, *body);
    addChild(body);
    redraw();
}

void LensBody::redraw() {
    AbstractBody::redraw();
    // Not cached: two flags per frame. A not-a-number ior shows neither shape.
    const bool diverging = lens->ior < 0;
    // An ior of exactly 0 counts as converging and shows the convex halves.
    const bool converging = lens->ior >= 0;
    lensConcave1->setVisible(diverging);
    lensConcave2->setVisible(diverging);
    lensConvex1->setVisible(converging);
    lensConvex2->setVisible(converging);

    if (lens->radius() != cachedRadius) {
        cachedRadius = lens->radius();
        for (const auto& half : {lensConcave1, lensConcave2, lensConvex1, lensConvex2}) half->setWidth(cachedRadius);
        // The scale is set on the shared sprite and replaces the last one, so thinning does not
        // build up over repeated changes of radius.
        body->setScaleY(HalfPicture::thinning(cachedRadius, ReferenceSizes::current().textButtonHeight));
    }
    if (lens->angle() != cachedAngle) {
        cachedAngle = lens->angle();
        body->setRotation(cachedAngle);
    }
}

void LensBody::destroy() {
    for (const auto& half : {lensConcave1, lensConcave2, lensConvex1, lensConvex2}) half->removeFromParent(true);
    body->removeFromParent(true);
    AbstractBody::destroy();
}

}  // namespace game
