#pragma once

#include <memory>
#include <string_view>
#include <utility>

namespace engine {
class Image;
class Sprite;
}  // namespace engine

namespace game {

// The half pictures of the lens, lens-mirror and prism views: one atlas
// picture whose left edge is the element's centre serves for any length,
// because each view places two of them end to end (the second turned by pi)
// and stretches both to the element's radius.
class HalfPicture {
public:
    HalfPicture() = delete;

    // An image of the region, centred on the x axis (pivotY = half its
    // height, pivotX 0) and `height` points high; its width is set later to
    // the element's radius. Error for a region no atlas has.
    [[nodiscard]] static std::shared_ptr<engine::Image> make(std::string_view region, double height);
    // Two such images end to end through the origin, the second turned by pi
    // (point mirror images), added to `into` in that order.
    static std::pair<std::shared_ptr<engine::Image>, std::shared_ptr<engine::Image>> makePair(
        std::string_view region, double height, engine::Sprite& into);

    // The vertical scale of a shape of half-length `radius` (points), with
    // T = the text button height: half thickness at radius 0, growing
    // linearly to full thickness at 4 T and staying there.
    [[nodiscard]] static double thinning(double radius, double textButtonHeight);
};

}  // namespace game
