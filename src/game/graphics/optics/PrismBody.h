#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <memory>

namespace engine {
class Image;
}  // namespace engine

namespace game {

class Prism;

// The prism: two "prism" half pictures end to end through the centre, the
// second mirrored top to bottom and turned by pi, so the shape is
// mirror-symmetric about its own y axis; as long as the prism, T high
// (T = the text button height), thinner when shorter than 4 T.
class PrismBody : public AbstractBody {
public:
    explicit PrismBody(std::shared_ptr<Prism> element);

    void redraw() override;
    void destroy() override;

    // The sprite holding both halves, turned to the prism's angle.
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& shape() const { return body; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& half(int which) const {
        return which == 1 ? prismImage1 : prismImage2;
    }

private:
    std::shared_ptr<Prism> prism;
    double cachedAngle = NaN;   // radians
    double cachedRadius = NaN;  // points
    std::shared_ptr<engine::Image> prismImage1;
    std::shared_ptr<engine::Image> prismImage2;
    std::shared_ptr<engine::Sprite> body;
};

}  // namespace game
