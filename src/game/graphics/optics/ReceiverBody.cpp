/*
 * Shows a receiver's radius, colour, fill level and broken state. The constructor builds all the
 * display objects, lays out ticks and spokes, then calls redraw(), which compares the element with
 * cached values and redoes only what differs. A new radius sizes the rings and cross and places
 * the triangles through repopulateArrows(), while a new colour goes through recolorize(). The fill
 * level is worked out on each redraw, after the radius step, because the glow is measured against
 * the ring's current width.
 */
#include "game/graphics/optics/ReceiverBody.h"

#include "engine/display/BlendMode.h"
#include "engine/display/Image.h"
#include "engine/filters/ColorMatrixFilter.h"
#include "engine/textures/Texture.h"
#include "game/Space.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/primitives/ReceiverTriangle.h"
#include "game/optics/Receiver.h"
#include "game/toInt32.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>

namespace game {

namespace {

// An image of the region centred on its origin (both pivot coordinates half
// its width: the ring, glow and cross pictures are square).
std::shared_ptr<engine::Image> centred(std::string_view region) {
    auto image = std::make_shared<engine::Image>(AtlasTextures::requireTexture(region));
    image->setPivotX(image->width() / 2);
    image->setPivotY(image->width() / 2);
    return image;
}

// Height first, then width (each through the scale).
void setSize(engine::Image& image, double size) {
    image.setHeight(size);
    image.setWidth(size);
}

constexpr double BROKEN_ALPHA = 0.6;
// Applied once per redraw(): a full glow goes 1, 0.8, 0.64, 0.512 and so on.
constexpr double BROKEN_FADE = 0.8;  // the glow's share kept per frame while broken

}  // namespace

ReceiverBody::ReceiverBody(std::shared_ptr<Receiver> element) : AbstractBody(element), receiver(std::move(element)) {
    glowingRing = centred("blackRing0000");
    glowingRing->setBlendMode(engine::BlendMode::ADD);
    glowingRingSmall = centred("blackRing0000");
    glowingRingSmall->setBlendMode(engine::BlendMode::ADD);
    glowingRingVerySmall = centred("buttonBG0000");
    glowingRingVerySmall->setBlendMode(engine::BlendMode::ADD);
    indicator = centred("receiverGlow0000");
    indicator->setBlendMode(engine::BlendMode::ADD);
    brokenCross = centred("blackCross0000");
    brokenCross->setVisible(false);

    linesCont = std::make_shared<engine::Sprite>();
    linesCont2 = std::make_shared<engine::Sprite>();
    colorMatrixFilter = std::make_shared<engine::ColorMatrixFilter>();
    indicator->setFilter(colorMatrixFilter);
    trianglesCont = std::make_shared<engine::Sprite>();

    addChild(indicator);
    addChild(glowingRing);
    addChild(glowingRingSmall);
    addChild(glowingRingVerySmall);
    addChild(trianglesCont);
    addChild(brokenCross);
    addChild(linesCont);
    addChild(linesCont2);

    // Ticks and spokes for the radius of construction; they keep it.
    const double T = ReferenceSizes::current().textButtonHeight;
    const double radius = receiver->radius();
    // The same count as in repopulateArrows(), but without its cap: a radius of 90 gives 2 * 6 + 4
    // = 16 ticks, each lined up with a triangle.
    const int n = 2 * toInt32(radius / 15) + 4;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi / n * i;
        auto tick = std::make_shared<engine::Image>(AtlasTextures::requireTexture("line"));
        tick->alignPivot();
        tick->setWidth(T * 0.3);
        tick->setHeight(T * 0.05);
        tick->setRotation(a);
        tick->setX(std::cos(a) * radius);
        tick->setY(std::sin(a) * radius);
        linesCont->addChild(tick);

        auto spoke = std::make_shared<engine::Image>(AtlasTextures::requireTexture("emittingLine"));
        spoke->setPivotY(spoke->height() / 2);
        spoke->setWidth(radius * 0.5);
        // The thickness follows the length, so a larger receiver gets thicker spokes as well as
        // longer ones.
        spoke->setScaleY(spoke->scaleX() * 4);
        // The extra half turn points the spoke from the rim towards the centre; being half a
        // radius long, it stops halfway in.
        spoke->setRotation(a + std::numbers::pi);
        spoke->setX(std::cos(a) * radius);
        spoke->setY(std::sin(a) * radius);
        linesCont2->addChild(spoke);
    }
    linesCont->setVisible(receiver->transparent);
    linesCont2->setVisible(receiver->speedSensitive);

    triangles.reserve(maxArrows);
    for (int j = 0; j < maxArrows; ++j) {
        // Odd triangles start in the opposite phase. The number shown is even, so the alternation
        // also holds where the last triangle meets the first.
        auto triangle = std::make_shared<ReceiverTriangle>(j % 2 == 1);
        trianglesCont->addChild(triangle);
        triangle->setVisible(true);
        triangles.push_back(std::move(triangle));
    }
    // This has to come last, since redraw() uses the images, the filter and the full list of
    // triangles.
    redraw();
}

void ReceiverBody::redraw() {
    if (receiver->radius() != cachedRadius) {
        cachedRadius = receiver->radius();
        const double roundButtonHeight = ReferenceSizes::current().roundButtonHeight;
        setSize(*glowingRing, 2 * cachedRadius);
        setSize(*glowingRingSmall, 2 * cachedRadius);
        // The second ring fades with the square of its enlargement: a picture 100 wide shown 200
        // wide gets alpha 0.5 * 0.5 = 0.25.
        const double small = glowingRingSmall->texture()->nativeWidth() / glowingRingSmall->width();
        glowingRingSmall->setAlpha(small * small);
        setSize(*glowingRingVerySmall, 2.2 * cachedRadius);
        // The fourth power makes this ring vanish much sooner: shown at 0.6 of its native width it
        // has alpha 0.5^4 = 0.0625, and it reaches 1 at 0.3 of that width.
        const double verySmall = 0.3 * glowingRingVerySmall->texture()->nativeWidth() / glowingRingVerySmall->width();
        glowingRingVerySmall->setAlpha(std::pow(verySmall, 4));
        setSize(*brokenCross, 0.5 * cachedRadius);
        // On a small receiver the cross stops shrinking at 0.7 of a round button's height, so it
        // can be wider than the receiver itself.
        if (brokenCross->width() < roundButtonHeight * 0.7) setSize(*brokenCross, roundButtonHeight * 0.7);
        repopulateArrows();
    }
    // Colour is handled before the broken state because both set the triangles' picture; when both
    // change in one pass, the broken picture has to be the one that stays.
    if (receiver->color != cachedColor) {
        cachedColor = receiver->color;
        recolorize();
    }
    // The cache starts as false, matching the hidden cross of the constructor, so an intact
    // receiver skips this block on the first pass.
    if (receiver->broken != cachedBroken) {
        cachedBroken = receiver->broken;
        for (const auto& triangle : triangles) triangle->setBroken(cachedBroken);
        setAlpha(cachedBroken ? BROKEN_ALPHA : 1.0);
        brokenCross->setVisible(cachedBroken);
    }

    // While broken, the level fades from what was last shown and the element's own value is
    // ignored; after that the element's value is taken up again at once.
    receiverValue = cachedBroken ? receiverValue * BROKEN_FADE : receiver->value;
    // A not-a-number level shows as empty.
    receiverValue = std::isnan(receiverValue) ? 0.0 : std::min(1.0, std::max(0.0, receiverValue));

    const double ringWidth = glowingRing->width();
    // With a ring 100 wide, a level of 0.5 gives a glow 75 wide with alpha 0.75. The whole-number
    // size also means that tiny changes of level leave the glow untouched.
    const int size = toInt32(receiverValue * ringWidth * 1.5);
    if (indicator->width() != size) {
        setSize(*indicator, size);
        // The check avoids dividing by zero when the ring has no width.
        indicator->setAlpha(ringWidth > 0 ? indicator->width() / ringWidth : 0.0);
    }
    AbstractBody::redraw();
}

void ReceiverBody::repopulateArrows() {
    const int n = std::min(2 * toInt32(cachedRadius / 15) + 4, maxArrows);
    for (int i = 0; i < maxArrows; ++i) {
        ReceiverTriangle& triangle = *triangles[static_cast<std::size_t>(i)];
        // All the triangles are visited, so those left over from a larger radius get hidden; they
        // stay in the list for later use.
        triangle.setVisible(i < n);
        if (i >= n) continue;
        const double a = 2 * std::numbers::pi / n * i;
        triangle.setX(std::cos(a) * cachedRadius);
        triangle.setY(std::sin(a) * cachedRadius);
        // A triangle is built lying on the positive x side of its origin and pointing back at it,
        // so turning it by its own angle on the rim makes it face the centre.
        triangle.setRotation(a);
    }
}

void ReceiverBody::recolorize() {
    // Colours other than the three primaries take the white row: the view
    // needs a triangle picture for every colour.
    const char* texture = "speedButton0000";
    // Start from a neutral matrix, otherwise the adjustments for the previous colour would remain
    // under the new ones.
    colorMatrixFilter->reset();
    switch (cachedColor.value_or(Space::WHITE)) {
        case Space::RED:
            texture = "redTriangle0000";
            // Red gets no hue adjustment, so the glow picture's own hue serves for it; green and
            // blue are turned from there.
            colorMatrixFilter->adjustBrightness(receiverValue * 0.2);
            break;
        case Space::GREEN:
            texture = "greenTriangle0000";
            colorMatrixFilter->adjustHue(0.5);
            colorMatrixFilter->adjustBrightness(receiverValue * 0.2);
            break;
        case Space::BLUE:
            texture = "blueTriangle0000";
            colorMatrixFilter->adjustHue(-0.66);
            colorMatrixFilter->adjustBrightness(receiverValue * 0.2);
            break;
        default:
            // White is made by taking the saturation out, with a fixed 0.2 of extra brightness.
            colorMatrixFilter->adjustSaturation(-1);
            colorMatrixFilter->adjustBrightness(receiverValue * 0.2 + 0.2);
            break;
    }
    const std::shared_ptr<engine::Texture> picture = AtlasTextures::requireTexture(texture);
    for (const auto& triangle : triangles) triangle->setTexture(picture);
}

void ReceiverBody::destroy() {
    for (const auto& triangle : triangles) triangle->destroy();
    AbstractBody::destroy();
}

}  // namespace game
