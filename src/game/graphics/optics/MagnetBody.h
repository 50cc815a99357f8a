#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <memory>
#include <vector>

namespace engine {
class Image;
}  // namespace engine

namespace game {

class Magnet;
class MagnetArrow;

// The magnet: the round black body's two rings, drawn additively, and a ring
// of sliding arrows at 95 % of the radius. The arrows point (and slide)
// towards the centre for an attracting magnet (force > 0) and away from it
// for any other force; there are 2 int(r / 20) + 4 of them, at most 32.
// All 32 arrows are made once; a change of radius or force only places,
// turns, shows and hides them.
class MagnetBody : public AbstractBody {
public:
    static constexpr int maxArrows = 32;

    explicit MagnetBody(std::shared_ptr<Magnet> element);

    void redraw() override;
    // Destroys the rings and every arrow (which stops their tweens), then the view.
    void destroy() override;

    [[nodiscard]] const std::shared_ptr<engine::Image>& ring() const { return circle; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& smallRing() const { return smallerCircle; }
    // All arrows in creation order; empty after destroy().
    [[nodiscard]] const std::vector<std::shared_ptr<MagnetArrow>>& arrowList() const { return arrows; }

private:
    void repopulateArrowsCont();

    std::shared_ptr<Magnet> magnet;
    std::shared_ptr<engine::Image> circle;
    std::shared_ptr<engine::Image> smallerCircle;
    double cachedRadius = NaN;  // points
    double cachedForce = NaN;
    std::shared_ptr<engine::Sprite> arrowsCont;  // above the rings
    std::vector<std::shared_ptr<MagnetArrow>> arrows;
};

}  // namespace game
