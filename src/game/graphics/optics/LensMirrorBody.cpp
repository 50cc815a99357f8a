/*
 * Draws a curved mirror as two sprites turned and thinned together: `body` with the lens halves
 * and `overlay` with the markings. Both shapes and the twelve markings are made once in the
 * constructor; afterwards redraw() only turns, stretches, shows and hides them. It compares angle,
 * radius, ior and back state with cached copies, and a change of either of the last two leads to
 * applyMarkings(), which decides from those copies which markings show.
 */
#include "game/graphics/optics/LensMirrorBody.h"

#include "engine/display/Image.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/BarWidth.h"
#include "game/graphics/optics/primitives/HalfPicture.h"
#include "game/optics/LensMirror.h"

#include <numbers>
#include <tuple>
#include <utility>

namespace game {

namespace {

// A marking picture `height` points high with its pivot at its top-left
// corner, or at its bottom-left one (`pivotAtBottom`); `mirrored` flips it
// top to bottom, `turned` turns it by pi about the pivot.
std::shared_ptr<engine::Image> marking(std::string_view region, double height, bool pivotAtBottom, bool mirrored,
                                       bool turned) {
    auto image = std::make_shared<engine::Image>(AtlasTextures::requireTexture(region));
    // Read before setHeight(), while height() is still that of the unscaled picture. With the
    // pivot at the bottom edge the picture lies on the negative-y side of the axis; otherwise it
    // lies on the positive one.
    if (pivotAtBottom) image->setPivotY(image->height());
    image->setHeight(height);
    // Negates the scale that setHeight() has just chosen, so the flip has to come after it. The
    // size stays, but the picture moves to the other side of the axis.
    if (mirrored) image->setScaleY(-image->scaleY());
    // Half a turn reverses both axes: the picture then runs towards -x and also changes sides.
    // Together with `mirrored` the two changes of side cancel, which leaves only the change from
    // +x to -x.
    if (turned) image->setRotation(std::numbers::pi);
    return image;
}

}  // namespace

LensMirrorBody::LensMirrorBody(std::shared_ptr<LensMirror> element)
    : AbstractBody(element), lensMirror(std::move(element)) {
    const double T = ReferenceSizes::current().textButtonHeight;
    const double full = BarWidth::SHAPED * T;  // the pictures' height before thinning
    body = std::make_shared<engine::Sprite>();
    std::tie(lensConcave1, lensConcave2) = HalfPicture::makePair("lens_concave", full, *body);
    std::tie(lensConvex1, lensConvex2) = HalfPicture::makePair("lens_convex", full, *body);
    addChild(body);

    // The bars and the convex triangles touch the axis with their top edge,
    // the concave triangles with their bottom edge; "_1" markings end up on
    // the positive-y side, "_2" and all triangles on the negative one.
    const double h = full / 2;
    // The markings get a sprite of their own, added after `body`, so that they lie above the
    // shape.
    overlay = std::make_shared<engine::Sprite>();
    // The four flag pairs fill the four quarters around the centre. With the pivot at the top
    // left, no flag gives +x and +y (1_1), `mirrored` gives +x and -y (2_2), `turned` gives -x and
    // -y (1_2), and both give -x and +y (2_1).
    overlayConcave1_1 = marking("bars_concave", h, false, false, false);
    overlayConcave2_2 = marking("bars_concave", h, false, true, false);
    overlayConvex1_1 = marking("bars_convex", h, false, false, false);
    overlayConvex2_2 = marking("bars_convex", h, false, true, false);
    overlayConcave1_2 = marking("bars_concave", h, false, false, true);
    overlayConcave2_1 = marking("bars_concave", h, false, true, true);
    overlayConvex1_2 = marking("bars_convex", h, false, false, true);
    overlayConvex2_1 = marking("bars_convex", h, false, true, true);
    // Pivoted at the bottom, the plain picture already lies at +x and -y. Its partner is both
    // mirrored and turned, so it stays on the negative side and runs towards -x.
    overlayTriConcave1 = marking("tris_concave", h, true, false, false);
    overlayTriConcave2 = marking("tris_concave", h, true, true, true);
    // Pivoted at the top, the convex triangles need exactly one flag each to reach the negative
    // side: turned, number 1 runs towards -x; mirrored, number 2 runs towards +x.
    overlayTriConvex1 = marking("tris_convex", h, false, false, true);
    overlayTriConvex2 = marking("tris_convex", h, false, true, false);
    for (const auto& image : {overlayConcave1_1, overlayConcave2_2, overlayConvex1_1, overlayConvex2_2,
                              overlayConcave1_2, overlayConcave2_1, overlayConvex1_2, overlayConvex2_1,
                              overlayTriConcave1, overlayTriConcave2, overlayTriConvex1, overlayTriConvex2}) {
        overlay->addChild(image);
    }
    addChild(overlay);
    redraw();
}

// Translates a place in the shape into a field. The last digit of the field name is the side,
// while the half has to be looked up: on side 2 the half towards +x is 2_2 and the half towards -x
// is 1_2. A side or half other than 1 is taken as 2.
const std::shared_ptr<engine::Image>& LensMirrorBody::bars(bool convexShape, int side, int half) const {
    if (convexShape) {
        if (side == 1) return half == 1 ? overlayConvex1_1 : overlayConvex2_1;
        return half == 1 ? overlayConvex2_2 : overlayConvex1_2;
    }
    if (side == 1) return half == 1 ? overlayConcave1_1 : overlayConcave2_1;
    return half == 1 ? overlayConcave2_2 : overlayConcave1_2;
}

// The numbering differs by shape: half 1, towards +x, is number 2 for convex triangles but number
// 1 for concave ones.
const std::shared_ptr<engine::Image>& LensMirrorBody::triangles(bool convexShape, int half) const {
    if (convexShape) return half == 1 ? overlayTriConvex2 : overlayTriConvex1;
    return half == 1 ? overlayTriConcave1 : overlayTriConcave2;
}

void LensMirrorBody::redraw() {
    AbstractBody::redraw();
    if (lensMirror->angle() != cachedAngle) {
        cachedAngle = lensMirror->angle();
        body->setRotation(cachedAngle);
        overlay->setRotation(cachedAngle);
    }
    if (lensMirror->radius() != cachedRadius) {
        cachedRadius = lensMirror->radius();
        for (const auto& image :
             {lensConcave1, lensConcave2, lensConvex1, lensConvex2, overlayConcave1_1, overlayConcave2_2,
              overlayConvex1_1, overlayConvex2_2, overlayConcave1_2, overlayConcave2_1, overlayConvex1_2,
              overlayConvex2_1, overlayTriConcave1, overlayTriConcave2, overlayTriConvex1, overlayTriConvex2}) {
            // Hidden pictures are stretched too, so a later change of ior or back state needs no
            // resizing. The markings keep their pivot at the left edge and therefore grow outwards
            // from the centre.
            image->setWidth(cachedRadius);
        }
        body->setScaleY(HalfPicture::thinning(cachedRadius, ReferenceSizes::current().textButtonHeight));
        // The same scale as the shape's, so the markings stay fitted to it when a short element is
        // drawn thinner.
        overlay->setScaleY(body->scaleY());
    }
    // On the first call the cached ior is NaN, so this branch runs while the cached back state may
    // still be 0. The branch below then applies the markings again with the real state.
    if (lensMirror->ior != cachedIOR) {
        cachedIOR = lensMirror->ior;
        const bool diverging = cachedIOR < 0;
        const bool converging = cachedIOR >= 0;
        lensConcave1->setVisible(diverging);
        lensConcave2->setVisible(diverging);
        lensConvex1->setVisible(converging);
        lensConvex2->setVisible(converging);
        applyMarkings();
    }
    if (lensMirror->backState != cachedBackState) {
        cachedBackState = lensMirror->backState;
        applyMarkings();
    }
}

// Works from the cached values alone, so redraw() must store a new ior or back state before
// calling. With an ior of -1.5 and back state 3, overlayConcave1_1 and overlayConcave2_1 show
// along with both concave triangles, and the other markings are hidden.
void LensMirrorBody::applyMarkings() {
    // A not-a-number ior shows no bars of either shape and no triangles.
    const bool diverging = cachedIOR < 0;
    const bool converging = cachedIOR >= 0;
    // Tested by exclusion: a state other than 2 and 3, including the initial 0, shows the back
    // bars.
    const bool backBars = cachedBackState != 2 && cachedBackState != 3;
    overlayConcave1_1->setVisible(diverging);
    overlayConcave2_1->setVisible(diverging);
    overlayConcave1_2->setVisible(diverging && backBars);
    overlayConcave2_2->setVisible(diverging && backBars);
    overlayConvex1_1->setVisible(converging);
    overlayConvex2_1->setVisible(converging);
    overlayConvex1_2->setVisible(converging && backBars);
    overlayConvex2_2->setVisible(converging && backBars);

    const bool transparentBack = cachedBackState == 3;
    overlayTriConvex1->setVisible(transparentBack && cachedIOR > 0);
    overlayTriConvex2->setVisible(transparentBack && cachedIOR > 0);
    overlayTriConcave1->setVisible(transparentBack && cachedIOR <= 0);
    overlayTriConcave2->setVisible(transparentBack && cachedIOR <= 0);
}

void LensMirrorBody::destroy() {
    for (const auto& image :
         {lensConcave1, lensConcave2, lensConvex1, lensConvex2, overlayConcave1_1, overlayConcave2_2,
          overlayConvex1_1, overlayConvex2_2, overlayConcave1_2, overlayConcave2_1, overlayConvex1_2,
          overlayConvex2_1, overlayTriConcave1, overlayTriConcave2, overlayTriConvex1, overlayTriConvex2}) {
        image->removeFromParent(true);
    }
    AbstractBody::destroy();
}

}  // namespace game
