#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <memory>

namespace engine {
class Image;
}  // namespace engine

namespace game {

class Lens;

// The lens: a converging ("lens_convex") or diverging ("lens_concave") shape
// by the sign of the lens's ior, drawn as two half pictures end to end
// through the centre (the second turned by pi, so the halves are point
// mirror images), as long as the lens and T high (T = the text button
// height), thinner when the lens is shorter than 4 T.
class LensBody : public AbstractBody {
public:
    explicit LensBody(std::shared_ptr<Lens> element);

    void redraw() override;
    void destroy() override;

    // The sprite that holds the four halves, turned to the lens's angle.
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& shape() const { return body; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& concave(int half) const {
        return half == 1 ? lensConcave1 : lensConcave2;
    }
    [[nodiscard]] const std::shared_ptr<engine::Image>& convex(int half) const {
        return half == 1 ? lensConvex1 : lensConvex2;
    }

private:
    std::shared_ptr<Lens> lens;
    std::shared_ptr<engine::Image> lensConcave1;
    std::shared_ptr<engine::Image> lensConcave2;
    std::shared_ptr<engine::Image> lensConvex1;
    std::shared_ptr<engine::Image> lensConvex2;
    std::shared_ptr<engine::Sprite> body;
    double cachedRadius = NaN;  // points
    double cachedAngle = NaN;   // radians
};

}  // namespace game
