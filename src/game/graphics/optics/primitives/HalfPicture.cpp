/*
 * Builds the half pictures that views stretch to an element's radius, and gives the scale that
 * thins short shapes.
 */
#include "game/graphics/optics/primitives/HalfPicture.h"

#include "engine/display/Image.h"
#include "engine/display/Sprite.h"
#include "game/graphics/AtlasTextures.h"

#include <numbers>

namespace game {

std::shared_ptr<engine::Image> HalfPicture::make(std::string_view region, double height) {
    auto image = std::make_shared<engine::Image>(AtlasTextures::requireTexture(region));
    // The pivot is taken before the resize, while height() still reports the picture's own height;
    // afterwards it would report the requested one.
    image->setPivotY(image->height() / 2);
    image->setHeight(height);
    return image;
}

std::pair<std::shared_ptr<engine::Image>, std::shared_ptr<engine::Image>> HalfPicture::makePair(
    std::string_view region, double height, engine::Sprite& into) {
    std::shared_ptr<engine::Image> first = make(region, height);
    std::shared_ptr<engine::Image> second = make(region, height);
    second->setRotation(std::numbers::pi);
    into.addChild(first);
    into.addChild(second);
    return {std::move(first), std::move(second)};
}

double HalfPicture::thinning(double radius, double textButtonHeight) {
    const double full = 4 * textButtonHeight;
    // With T = 40 full thickness starts at 160, so a radius of 40 gives 1 - 0.5 * 120 / 160 =
    // 0.625.
    return radius < full ? 1 - 0.5 * (full - radius) / full : 1.0;
}

}  // namespace game
