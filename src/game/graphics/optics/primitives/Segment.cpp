/*
 * Draws a bar from a tiled body, an optional tiled overlay and a tip at either end. The ID setters
 * swap pictures, and each new picture is followed by redraw(), which sets lengths and end
 * positions from the half length, and rescale(), which applies the common scale mScale. That scale
 * comes from the body's picture, so tips and overlay keep their proportions to the body.
 */
#include "game/graphics/optics/primitives/Segment.h"

#include "engine/display/Image.h"
#include "engine/errors/Error.h"
#include "engine/textures/Texture.h"
#include "game/graphics/AtlasTextures.h"
#include "game/graphics/ReferenceSizes.h"
#include "widgets/display/TiledImage.h"

#include <cmath>
#include <numbers>

namespace game {

namespace {

// The picture's height in points at scale 1 (the atlases' textures have
// scale 1, so this is also its height in pixels).
double pictureHeight(const widgets::TiledImage& image) { return image.texture()->height(); }

std::shared_ptr<engine::Image> tipImage(const std::shared_ptr<engine::Texture>& texture) {
    auto image = std::make_shared<engine::Image>(texture);
    // The tip is drawn outward from the bar's end: its right edge, at
    // mid-height, sits on the end.
    image->setPivotY(image->height() / 2);
    image->setPivotX(image->width());
    return image;
}

}  // namespace

Segment::Segment(std::string_view tipID, std::string_view bodyID, std::string_view overlayID) {
    // Each setter adds its pictures on top of the existing children, so this order puts the body
    // over the tips and the overlay over both.
    setTipID(tipID);
    setBodyID(bodyID);
    if (!overlayID.empty()) setOverlayID(overlayID);
    redraw();
    rescale();
}

Segment::~Segment() = default;

void Segment::setTipID(std::string_view name) {
    // An ID never set differs from an empty one, so a first call with an empty name still records
    // it.
    if (_tipID && *_tipID == name) return;
    // Looked up before anything changes, so a missing region leaves the old tips.
    std::shared_ptr<engine::Texture> texture = name.empty() ? nullptr : AtlasTextures::requireTexture(name);
    _tipID = std::string(name);
    removeImage(left);
    removeImage(right);
    left.reset();
    right.reset();
    if (!texture) return;
    left = tipImage(texture);
    right = tipImage(texture);
    // Flip plus half turn mirrors the tip left to right and keeps its upper side up, which matters
    // for tips whose two sides differ.
    right->setScaleY(-1);
    right->setRotation(std::numbers::pi);
    addChild(left);
    addChild(right);
    redraw();
    rescale();
}

void Segment::setBodyID(std::string_view name) {
    if (_bodyID && *_bodyID == name) return;
    std::shared_ptr<engine::Texture> texture = name.empty() ? nullptr : AtlasTextures::requireTexture(name);
    double thickness = 0.0;
    if (texture) {
        thickness = ReferenceSizes::current().textButtonHeight * BODY_THICKNESS;
        // Written as a negation so that NaN is caught too. The check comes before the old body is
        // removed, so an error leaves the segment as it was.
        if (!(thickness > 0.0) || !std::isfinite(thickness)) {
            throw engine::Error("A segment needs the interface reference sizes to be set");
        }
    }
    _bodyID = std::string(name);
    removeImage(body);
    body.reset();
    if (!texture) return;
    body = std::make_shared<widgets::TiledImage>(texture, 1.0);
    // A picture 20 high with a wanted thickness of 10 gives a scale of 0.5.
    mScale = thickness / body->height();
    body->setPivotX(body->width() / 2);
    body->setPivotY(body->height() / 2);
    addChild(body);
    redraw();
    rescale();
}

void Segment::setOverlayID(std::string_view name) {
    if (_overlayID && *_overlayID == name) return;
    std::shared_ptr<engine::Texture> texture = name.empty() ? nullptr : AtlasTextures::requireTexture(name);
    _overlayID = std::string(name);
    removeImage(overlay);
    overlay.reset();
    if (!texture) return;
    overlay = std::make_shared<widgets::TiledImage>(texture, 1.0);
    overlay->setPivotX(overlay->width() / 2);
    overlay->setPivotY(overlay->height() / 2);
    overlay->setX(0);
    overlay->setY(0);
    addChild(overlay);
    redraw();
    rescale();
}

void Segment::rescale(double thickness) {
    // Zero or NaN means keeping the current scale and only applying it again.
    if (thickness != 0.0 && !std::isnan(thickness)) {
        if (!body) throw engine::Error("A segment without a body has no thickness to set");
        mScale = thickness / pictureHeight(*body);
    }
    if (body) layOut(*body);
    if (overlay) layOut(*overlay);
    if (left) {
        left->setScaleX(mScale);
        left->setScaleY(mScale);
    }
    if (right) {
        // The minus sign keeps the right tip's mirroring; a plain mScale would undo it.
        right->setScaleY(-mScale);
        right->setScaleX(mScale);
    }
}

void Segment::layOut(widgets::TiledImage& image) const {
    image.setTextureScale(mScale);
    // The height is exactly one scaled tile, so the pattern does not repeat across the bar: 20
    // high at scale 0.5 gives a height of 10 and a pivot at 5.
    image.setHeight(pictureHeight(image) * mScale);
    image.setPivotY(image.height() / 2);
    image.setY(0);
}

void Segment::setWidth(double value) {
    // This is half the bar's length: a value of 50 draws the body from -50 to 50, with the tips
    // reaching out beyond that.
    _width = value;
    redraw();
    rescale();
}

void Segment::redraw() {
    const double w = _width;
    if (body) {
        body->setWidth(2 * w);
        body->setPivotX(w);
    }
    if (overlay) {
        overlay->setWidth(2 * w);
        overlay->setPivotX(w);
    }
    if (left) left->setX(-w);
    if (right) right->setX(w);
}

void Segment::destroy() {
    removeImage(left);
    removeImage(right);
    removeImage(body);
    removeImage(overlay);
    left.reset();
    right.reset();
    body.reset();
    overlay.reset();
}

void Segment::removeImage(const std::shared_ptr<engine::DisplayObject>& image) {
    // Accepts null for a part that was never made. The image is disposed as well as removed, so
    // callers drop or replace their own pointer afterwards.
    if (image) image->removeFromParent(true);
}

}  // namespace game
