#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <memory>

namespace engine {
class Image;
}  // namespace engine

namespace game {

class RoundBlackBody;

// The round black body: a ring the size of its circle ("blackRing0000"),
// with a second, small-size ring picture ("blackRingSmall0000") over it that
// shows while the circle is small and fades out as it grows.
class RoundBlackBodyBody : public AbstractBody {
public:
    explicit RoundBlackBodyBody(std::shared_ptr<RoundBlackBody> element);

    void redraw() override;

    // Stretches both rings to the diameter 2 r (points) and fades the small
    // one by the square of its shrink ratio: alpha (native width / 2 r)^2,
    // full while the circle is no wider than the small picture. Shared with
    // the magnet view.
    static void applyRingRule(engine::Image& circle, engine::Image& smallerCircle, double radius);

    [[nodiscard]] const std::shared_ptr<engine::Image>& ring() const { return circle; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& smallRing() const { return smallerCircle; }

private:
    std::shared_ptr<RoundBlackBody> roundBlackBody;
    double cachedRadius = NaN;  // points
    std::shared_ptr<engine::Image> circle;
    std::shared_ptr<engine::Image> smallerCircle;
};

}  // namespace game
