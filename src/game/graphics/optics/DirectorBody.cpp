/*
 * Draws a director as a bar plus two markers that share one rotating container. The constructor
 * builds the parts and runs redraw() once to place them; later calls touch just the parts whose
 * cached value differs. The bar and the marker container turn separately but take the same angle,
 * so they stay aligned.
 */
#include "game/graphics/optics/DirectorBody.h"

#include "engine/display/Image.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/Director.h"

#include <numbers>
#include <utility>

namespace game {

namespace {

// One marker: two halves of the "emittingLine" picture, each running from
// the marker's origin out across the bar, one to each side.
std::shared_ptr<engine::Sprite> makeMarker(const std::shared_ptr<engine::Texture>& texture, double halfLength) {
    auto marker = std::make_shared<engine::Sprite>();
    // The quarter turns point the two halves in opposite directions, across the bar.
    for (double turn : {3 * std::numbers::pi / 2, std::numbers::pi / 2}) {
        auto half = std::make_shared<engine::Image>(texture);
        // Puts the pivot on the strip's long centre line, so that both halves turn about it and
        // meet in line.
        half->setPivotY(half->height() / 2);
        half->setWidth(halfLength);
        // Copies the scale that setWidth produced, keeping the picture's proportions.
        half->setScaleY(half->scaleX());
        half->setRotation(turn);
        marker->addChild(half);
    }
    return marker;
}

}  // namespace

DirectorBody::DirectorBody(std::shared_ptr<Director> director)
    : AbstractBody(director), director(std::move(director)) {
    segment = std::make_shared<Segment>("tip_short", "bars_luminophore");
    addChild(segment);
    const std::shared_ptr<engine::Texture> texture = AtlasTextures::requireTexture("emittingLine");
    // With a text-button height of 40 each half is 80 long, so a marker spans 160 in all.
    const double halfLength = MARKER_HALF_LENGTH * ReferenceSizes::current().textButtonHeight;
    linesContainer = std::make_shared<engine::Sprite>();
    emittingLine1 = makeMarker(texture, halfLength);
    emittingLine2 = makeMarker(texture, halfLength);
    addChild(linesContainer);
    linesContainer->addChild(emittingLine1);
    linesContainer->addChild(emittingLine2);
    // Read through this->, as the parameter of the same name has been moved from. A bool has no
    // not-a-number state to force a first update, so visibility is set here by hand.
    cachedIsConcentrator = this->director->isConcentrator;
    emittingLine1->setVisible(cachedIsConcentrator);
    emittingLine2->setVisible(cachedIsConcentrator);
    redraw();
}

void DirectorBody::redraw() {
    AbstractBody::redraw();
    if (director->isConcentrator != cachedIsConcentrator) {
        cachedIsConcentrator = director->isConcentrator;
        emittingLine1->setVisible(cachedIsConcentrator);
        emittingLine2->setVisible(cachedIsConcentrator);
    }
    if (director->concentrationWidth() != cachedEmittingWidth) {
        cachedEmittingWidth = director->concentrationWidth();
        // A width of 100 puts the markers at 50 and -50 in the container's own axes; its rotation
        // then lays them along the bar. They are moved while hidden too, so they are in place when
        // shown.
        emittingLine1->setX(cachedEmittingWidth / 2);
        emittingLine2->setX(-cachedEmittingWidth / 2);
    }
    if (director->radius() != cachedRadius) {
        cachedRadius = director->radius();
        segment->setWidth(cachedRadius);
    }
    if (director->angle() != cachedAngle) {
        cachedAngle = director->angle();
        segment->setRotation(cachedAngle);
        linesContainer->setRotation(cachedAngle);
    }
}

void DirectorBody::destroy() {
    // Works from the inside out: the bar, the markers, their container, then the view itself.
    segment->destroy();
    if (emittingLine1) emittingLine1->removeFromParent(true);
    if (emittingLine2) emittingLine2->removeFromParent(true);
    linesContainer->removeFromParent(true);
    AbstractBody::destroy();
}

}  // namespace game
