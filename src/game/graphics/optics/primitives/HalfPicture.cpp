#include "game/graphics/optics/primitives/HalfPicture.h"

#include "engine/display/Image.h"
#include "game/graphics/AtlasTextures.h"

namespace game {

std::shared_ptr<engine::Image> HalfPicture::make(std::string_view region, double height) {
    auto image = std::make_shared<engine::Image>(AtlasTextures::requireTexture(region));
    image->setPivotY(image->height() / 2);
    image->setHeight(height);
    return image;
}

double HalfPicture::thinning(double radius, double textButtonHeight) {
    const double full = 4 * textButtonHeight;
    return radius < full ? 1 - 0.5 * (full - radius) / full : 1.0;
}

}  // namespace game
