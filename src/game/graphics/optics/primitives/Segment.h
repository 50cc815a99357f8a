#pragma once

#include "engine/display/Sprite.h"
#include "game/graphics/optics/BarWidth.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Image;
class Texture;
}  // namespace engine

namespace widgets {
class TiledImage;
}

namespace game {

// A straight bar along the local x axis, centred on the origin: a body
// picture repeated along the bar, an optional overlay picture repeated over
// it, and a tip picture at each end (the right tip the left one mirrored).
// The drawing primitive of every straight element view, which sets only its
// width (the element's radius), its rotation and, where the element's look
// switches, its picture names.
//
// Units: points. width() is the bar's half-length W, not its measured
// bounds; the bar covers x from -W to W. Its thickness is the body picture's
// height times scale(): assigning a body name makes it 0.6 of the text-button
// height, rescale(t) makes it t (until the next body assignment).
//
// Children are drawn in the order they were added: after construction left
// tip, right tip, body, overlay; every new name re-adds its new images on
// top. Assigning the name in use changes nothing, not even that order.
//
// Pictures are atlas regions by name; a name neither atlas has is an Error
// naming it, and the segment keeps what it showed before.
class Segment : public engine::Sprite {
public:
    static constexpr double INITIAL_WIDTH = 100.0;  // half-length before the view sets one, points
    static constexpr double BODY_THICKNESS = BarWidth::THIN;  // of the text-button height, on each body assignment

    // An empty overlay name means no overlay (and no overlay id at all).
    Segment(std::string_view tipID, std::string_view bodyID, std::string_view overlayID = {});
    ~Segment() override;

    void setTipID(std::string_view name);
    void setBodyID(std::string_view name);
    // "" removes the overlay.
    void setOverlayID(std::string_view name);
    // A non-zero thickness (points) sets scale() so that the bar is that
    // thick; then the current scale is applied to body, overlay and tips.
    void rescale(double thickness = 0.0);

    [[nodiscard]] double width() const override { return _width; }
    // The half-length: then the body and overlay are 2·value long and the
    // tips sit at -value and value.
    void setWidth(double value) override;
    // Lays body, overlay and tips out along the bar for the current width.
    void redraw();
    // Removes and disposes the tips, body and overlay; the segment itself
    // stays where it is (its view goes with it).
    void destroy();

    [[nodiscard]] double scale() const { return mScale; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& leftTip() const { return left; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& rightTip() const { return right; }
    [[nodiscard]] const std::shared_ptr<widgets::TiledImage>& bodyImage() const { return body; }
    [[nodiscard]] const std::shared_ptr<widgets::TiledImage>& overlayImage() const { return overlay; }

private:
    void layOut(widgets::TiledImage& image) const;
    void removeImage(const std::shared_ptr<engine::DisplayObject>& image);

    double _width = INITIAL_WIDTH;  // half-length, points
    double mScale = 1.0;            // picture scale: body and overlay textures, tips
    std::shared_ptr<engine::Image> left;              // tip at -W; null without tips
    std::shared_ptr<widgets::TiledImage> body;        // null without a body
    std::shared_ptr<widgets::TiledImage> overlay;     // null without an overlay
    std::shared_ptr<engine::Image> right;             // tip at W, the left one mirrored
    std::optional<std::string> _tipID;                // region names; none until first assigned
    std::optional<std::string> _bodyID;
    std::optional<std::string> _overlayID;
};

}  // namespace game
