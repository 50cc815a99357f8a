#pragma once

#include "platform/BitmapData.h"
#include "platform/NativeDisplayObject.h"

#include <cstdint>
#include <vector>

namespace platform {

// The preloader shown on the native overlay while the GPU context is being
// made: a self-running pulsing photon with three coloured photons circling
// it. It is drawn on the CPU, anew whenever the clock has moved, at the size
// it is given; its origin is its centre.
//
// The picture is the sum of light sources: the radial ones (core, halo and
// an expanding ring) go through a per-frame table indexed by distance, the
// circling photons and their tails are splatted in small boxes, so a frame
// costs about one square root per pixel.
class PreloaderAnimation : public NativeDisplayObject {
public:
    static constexpr int NATURAL_SIZE = 256;  // pixels, square

    PreloaderAnimation();

    // The natural size, for keeping the proportions when resizing.
    [[nodiscard]] static double naturalWidth() { return NATURAL_SIZE; }
    [[nodiscard]] static double naturalHeight() { return NATURAL_SIZE; }
    // Drawn size in overlay units (at least one pixel).
    void setWidth(double value);
    void setHeight(double value);
    [[nodiscard]] double width() const { return mWidth; }
    [[nodiscard]] double height() const { return mHeight; }

    [[nodiscard]] const BitmapData& bitmap() const override;
    [[nodiscard]] double originX() const override { return mWidth / 2.0; }
    [[nodiscard]] double originY() const override { return mHeight / 2.0; }

    // Draws the frame of the given moment (milliseconds) into the picture.
    void drawFrame(std::int64_t timeMs) const;

private:
    int mWidth = NATURAL_SIZE;
    int mHeight = NATURAL_SIZE;
    mutable BitmapData mPicture{NATURAL_SIZE, NATURAL_SIZE, true, 0};
    mutable std::int64_t mDrawnTime = -1;
    mutable std::vector<float> mLight;  // premultiplied r, g, b, a per pixel
};

}  // namespace platform
