/*
 * Draws a magnet as two additive rings with a circle of arrows above them. The constructor makes a
 * fixed pool of arrows, all hidden, and redraw() calls repopulateArrowsCont() when radius or force
 * changes to choose how many show and where. A change of radius also refits the two rings.
 */
#include "game/graphics/optics/MagnetBody.h"

#include "engine/display/BlendMode.h"
#include "engine/display/Image.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/optics/RoundBlackBodyBody.h"
#include "game/graphics/optics/primitives/MagnetArrow.h"
#include "game/optics/Magnet.h"
#include "game/toInt32.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace game {

MagnetBody::MagnetBody(std::shared_ptr<Magnet> element) : AbstractBody(element), magnet(std::move(element)) {
    arrowsCont = std::make_shared<engine::Sprite>();
    circle = std::make_shared<engine::Image>(AtlasTextures::requireTexture("blackRing0000"));
    circle->alignPivot();
    circle->setBlendMode(engine::BlendMode::ADD);
    addChild(circle);
    smallerCircle = std::make_shared<engine::Image>(AtlasTextures::requireTexture("blackRingSmall0000"));
    smallerCircle->alignPivot();
    smallerCircle->setBlendMode(engine::BlendMode::ADD);
    smallerCircle->setAlpha(0);
    addChild(smallerCircle);
    addChild(arrowsCont);

    arrows.reserve(maxArrows);
    for (int i = 0; i < maxArrows; ++i) {
        // Odd-numbered arrows are built with the other flag value. The number shown is always
        // even, so the two kinds alternate all the way round, also between the last arrow and the
        // first.
        auto arrow = std::make_shared<MagnetArrow>(i % 2 == 1);
        arrows.push_back(arrow);
        arrowsCont->addChild(arrow);
        arrow->setVisible(false);
    }
    redraw();
}

void MagnetBody::redraw() {
    if (magnet->radius() != cachedRadius) {
        cachedRadius = magnet->radius();
        RoundBlackBodyBody::applyRingRule(*circle, *smallerCircle, cachedRadius);
        repopulateArrowsCont();
    }
    if (magnet->force != cachedForce) {
        cachedForce = magnet->force;
        repopulateArrowsCont();
    }
    AbstractBody::redraw();
}

void MagnetBody::repopulateArrowsCont() {
    // A radius of 50 gives 2 * 2 + 4 = 8 arrows; from a radius of 280 on, 2 * 14 + 4 reaches the
    // limit of 32.
    const int shown = std::min(maxArrows, 2 * toInt32(cachedRadius / 20) + 4);
    for (int i = 0; i < static_cast<int>(arrows.size()); ++i) arrows[static_cast<std::size_t>(i)]->setVisible(i < shown);
    // Local x points away from the centre when attracting, towards it otherwise.
    const double offset = magnet->force > 0 ? 0.0 : std::numbers::pi;
    // The size check matters after destroy(), when the list is empty but `shown` is still at least
    // 4 for an ordinary radius.
    for (int i = 0; i < shown && i < static_cast<int>(arrows.size()); ++i) {
        // Spreads the arrows evenly: with 8 shown, arrow 2 has a = pi / 2 and sits at (0, 0.95 r).
        const double a = 2 * std::numbers::pi * i / shown;
        MagnetArrow& arrow = *arrows[static_cast<std::size_t>(i)];
        arrow.setX(std::cos(a) * cachedRadius * 0.95);
        arrow.setY(std::sin(a) * cachedRadius * 0.95);
        arrow.setRotation(offset + a);
    }
}

void MagnetBody::destroy() {
    circle->removeFromParent(true);
    smallerCircle->removeFromParent(true);
    for (const auto& arrow : arrows) arrow->destroy();
    arrows.clear();
    AbstractBody::destroy();
}

}  // namespace game
