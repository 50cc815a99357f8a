/*
 * Draws a round black body as two ring pictures laid over each other and resized together. The
 * constructor leaves them unsized; the first redraw() finds the NaN cache different from any
 * radius and calls applyRingRule(), which works only on the images passed in and so can serve
 * another view.
 */
#include "game/graphics/optics/RoundBlackBodyBody.h"

#include "engine/display/Image.h"
#include "engine/textures/Texture.h"
#include "game/graphics/AtlasTextures.h"
#include "game/optics/RoundBlackBody.h"

#include <cmath>
#include <utility>

namespace game {

RoundBlackBodyBody::RoundBlackBodyBody(std::shared_ptr<RoundBlackBody> element)
    : AbstractBody(element), roundBlackBody(std::move(element)) {
    circle = std::make_shared<engine::Image>(AtlasTextures::requireTexture("blackRing0000"));
    circle->alignPivot();
    addChild(circle);
    smallerCircle = std::make_shared<engine::Image>(AtlasTextures::requireTexture("blackRingSmall0000"));
    smallerCircle->alignPivot();
    // Hidden until the ring rule sets the real alpha.
    smallerCircle->setAlpha(0);
    addChild(smallerCircle);
}

void RoundBlackBodyBody::redraw() {
    if (roundBlackBody->radius() != cachedRadius) {
        cachedRadius = roundBlackBody->radius();
        applyRingRule(*circle, *smallerCircle, cachedRadius);
    }
    AbstractBody::redraw();
}

void RoundBlackBodyBody::applyRingRule(engine::Image& circle, engine::Image& smallerCircle, double radius) {
    circle.setHeight(2 * radius);
    circle.setWidth(2 * radius);
    smallerCircle.setHeight(2 * radius);
    smallerCircle.setWidth(2 * radius);
    // A zero-wide circle gives an infinite ratio; alpha is limited to 1.
    const double ratio = std::abs(smallerCircle.texture()->nativeWidth() / smallerCircle.width());
    // For a picture 40 wide and a radius of 40, the ratio is 40 / 80 = 0.5 and the alpha 0.25.
    smallerCircle.setAlpha(ratio * ratio);
}

}  // namespace game
