#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <memory>

namespace engine {
class Image;
}  // namespace engine

namespace game {

class LensMirror;

// The curved mirror: the lens shape of its ior's sign (as LensBody draws it)
// with markings over it that show its back side. On the side of positive
// local y it always carries bars; on the negative side bars for a reflecting
// back (backState 1), nothing for a black one (2) and triangles for a
// transparent one (3). Every marking picture is T / 2 high (T = the text
// button height) and as long as the element.
class LensMirrorBody : public AbstractBody {
public:
    explicit LensMirrorBody(std::shared_ptr<LensMirror> element);

    void redraw() override;
    void destroy() override;

    // For tests: the sprites and the pictures by their place in the shape.
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& shape() const { return body; }
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& markings() const { return overlay; }
    // Shape halves: 1 from the centre towards +x, 2 towards -x.
    [[nodiscard]] const std::shared_ptr<engine::Image>& concave(int half) const {
        return half == 1 ? lensConcave1 : lensConcave2;
    }
    [[nodiscard]] const std::shared_ptr<engine::Image>& convex(int half) const {
        return half == 1 ? lensConvex1 : lensConvex2;
    }
    // Bars of one shape: side 1 is positive local y, side 2 negative; half
    // as above.
    [[nodiscard]] const std::shared_ptr<engine::Image>& bars(bool convexShape, int side, int half) const;
    // Triangles of one shape (negative-y side): half as above.
    [[nodiscard]] const std::shared_ptr<engine::Image>& triangles(bool convexShape, int half) const;

private:
    // Which markings show, from the cached ior and back state.
    void applyMarkings();

    std::shared_ptr<LensMirror> lensMirror;
    double cachedAngle = NaN;   // radians
    double cachedRadius = NaN;  // points
    int cachedBackState = 0;
    double cachedIOR = NaN;
    std::shared_ptr<engine::Image> lensConcave1;
    std::shared_ptr<engine::Image> lensConcave2;
    std::shared_ptr<engine::Image> lensConvex1;
    std::shared_ptr<engine::Image> lensConvex2;
    // Bars "overlay<Shape><side>_<half>", triangles "overlayTri<Shape><n>".
    std::shared_ptr<engine::Image> overlayConvex1_1;
    std::shared_ptr<engine::Image> overlayConvex1_2;
    std::shared_ptr<engine::Image> overlayConvex2_1;
    std::shared_ptr<engine::Image> overlayConvex2_2;
    std::shared_ptr<engine::Image> overlayConcave1_1;
    std::shared_ptr<engine::Image> overlayConcave1_2;
    std::shared_ptr<engine::Image> overlayConcave2_1;
    std::shared_ptr<engine::Image> overlayConcave2_2;
    std::shared_ptr<engine::Image> overlayTriConvex1;
    std::shared_ptr<engine::Image> overlayTriConvex2;
    std::shared_ptr<engine::Image> overlayTriConcave1;
    std::shared_ptr<engine::Image> overlayTriConcave2;
    std::shared_ptr<engine::Sprite> body;     // the lens halves, turned to the angle
    std::shared_ptr<engine::Sprite> overlay;  // the twelve markings, above body
};

}  // namespace game
