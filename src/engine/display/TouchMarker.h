#pragma once

#include "engine/display/Sprite.h"
#include "platform/BitmapData.h"
#include "platform/geom/Point.h"

#include <memory>

namespace engine {

class DisplayObject;
class Texture;

// The two circles that show the mouse (the real marker, child 0) and the
// simulated second finger (the mock marker, child 1) while ctrl simulates
// multitouch. The mock marker sits at the real one mirrored through a centre
// point (stage points). Neither marker is touchable, so they never take part
// in hit tests.
//
// The picture: a white disc of radius 12 points at 40 % opacity with an
// opaque white rim 1.5 points wide and a faint dark ring just outside it, on
// a transparent square of 32 points, drawn at the current engine's content
// scale factor into a bitmap and uploaded as the texture both images show.
// Construction needs a GPU context (MissingContextError without one).
class TouchMarker : public Sprite {
public:
    TouchMarker();
    ~TouchMarker() override;

    // Releases the picture, then the sprite with its children. Safe twice.
    void dispose() override;
    // The real marker to (x, y), the mock marker to the mirrored point. With
    // `withCenter` the centre first moves by the real marker's displacement,
    // so the mock marker moves in parallel.
    void moveMarker(double x, double y, bool withCenter = false);
    // Sets the centre and mirrors the mock marker again.
    void moveCenter(double x, double y);

    [[nodiscard]] double realX() const;
    [[nodiscard]] double realY() const;
    [[nodiscard]] double mockX() const;
    [[nodiscard]] double mockY() const;

    // The marker picture at `scale` pixels per point: int(32·scale) pixels
    // square, anti-aliased, every pixel outside the circles fully transparent.
    [[nodiscard]] static platform::BitmapData drawMarkerBitmap(double scale);

private:
    [[nodiscard]] static std::shared_ptr<Texture> createTexture();
    [[nodiscard]] DisplayObject& realMarker() const;
    [[nodiscard]] DisplayObject& mockMarker() const;

    platform::Point mCenter;  // stage points
    // The texture both markers show; owned, disposed by dispose.
    std::shared_ptr<Texture> mTexture;
};

}  // namespace engine
