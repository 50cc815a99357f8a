#include "engine/display/TouchMarker.h"

#include "engine/core/Engine.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/textures/Texture.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine {

namespace {

// Sizes of the picture in points; multiplied by the content scale factor.
constexpr double MARKER_SIZE = 32.0;
constexpr double MARKER_RADIUS = 12.0;
constexpr double MARKER_THICKNESS = 1.5;

// Subsamples per pixel side for the anti-aliased coverage.
constexpr int SUBSAMPLES = 8;

// One layer of the picture: a ring between two radii (a disc when the inner
// radius is 0), one colour and opacity.
struct Ring {
    double inner;  // pixels
    double outer;
    double red, green, blue, alpha;  // 0..1
};

// Premultiplied colour being built up for one pixel.
struct Paint {
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 0.0;

    // Source over: the layer covers `coverage` of the pixel.
    void over(const Ring& ring, double coverage) {
        const double a = ring.alpha * coverage;
        red = ring.red * a + red * (1.0 - a);
        green = ring.green * a + green * (1.0 - a);
        blue = ring.blue * a + blue * (1.0 - a);
        alpha = a + alpha * (1.0 - a);
    }
};

std::uint8_t toByte(double value) {
    const double clamped = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    return static_cast<std::uint8_t>(std::lround(clamped * 255.0));
}

// Share of the pixel at (px, py) whose subsamples lie in the ring, 0..1.
double coverage(const Ring& ring, double centre, int px, int py) {
    int inside = 0;
    for (int sy = 0; sy < SUBSAMPLES; ++sy) {
        const double dy = py + (sy + 0.5) / SUBSAMPLES - centre;
        for (int sx = 0; sx < SUBSAMPLES; ++sx) {
            const double dx = px + (sx + 0.5) / SUBSAMPLES - centre;
            const double distanceSq = dx * dx + dy * dy;
            if (distanceSq >= ring.inner * ring.inner && distanceSq < ring.outer * ring.outer) ++inside;
        }
    }
    return static_cast<double>(inside) / (SUBSAMPLES * SUBSAMPLES);
}

}  // namespace

TouchMarker::TouchMarker() : mTexture(createTexture()) {
    // Both markers centred on their position.
    for (int i = 0; i < 2; ++i) {
        auto marker = std::make_shared<Image>(mTexture);
        marker->setPivotX(mTexture->width() / 2.0);
        marker->setPivotY(mTexture->height() / 2.0);
        marker->setTouchable(false);
        addChild(marker);
    }
}

TouchMarker::~TouchMarker() = default;

void TouchMarker::dispose() {
    if (mTexture) mTexture->dispose();
    Sprite::dispose();
}

void TouchMarker::moveMarker(double x, double y, bool withCenter) {
    DisplayObject& real = realMarker();
    if (withCenter) {
        mCenter.x += x - real.x();
        mCenter.y += y - real.y();
    }
    real.setX(x);
    real.setY(y);
    DisplayObject& mock = mockMarker();
    mock.setX(2.0 * mCenter.x - x);
    mock.setY(2.0 * mCenter.y - y);
}

void TouchMarker::moveCenter(double x, double y) {
    mCenter.setTo(x, y);
    moveMarker(realX(), realY());
}

double TouchMarker::realX() const { return realMarker().x(); }
double TouchMarker::realY() const { return realMarker().y(); }
double TouchMarker::mockX() const { return mockMarker().x(); }
double TouchMarker::mockY() const { return mockMarker().y(); }

DisplayObject& TouchMarker::realMarker() const { return *getChildAt(0); }
DisplayObject& TouchMarker::mockMarker() const { return *getChildAt(1); }

std::shared_ptr<Texture> TouchMarker::createTexture() {
    const double scale = Engine::currentContentScaleFactor();
    return Texture::fromBitmapData(drawMarkerBitmap(scale), false, false, scale, "bgra");
}

platform::BitmapData TouchMarker::drawMarkerBitmap(double scale) {
    const int size = static_cast<int>(MARKER_SIZE * scale);
    const double radius = MARKER_RADIUS * scale;
    const double thickness = MARKER_THICKNESS * scale;
    const double centre = size / 2.0;

    // Lines are centred on their circle. Bottom to top: the dark outline of
    // radius r + t, the translucent disc of radius r, its opaque rim.
    const std::array<Ring, 3> layers = {{
        {radius + thickness / 2.0, radius + thickness * 1.5, 0.0, 0.0, 0.0, 0.3},
        {0.0, radius, 1.0, 1.0, 1.0, 0.4},
        {radius - thickness / 2.0, radius + thickness / 2.0, 1.0, 1.0, 1.0, 1.0},
    }};

    platform::BitmapData bitmap(size, size, true, 0x00000000);
    std::vector<std::uint8_t>& pixels = bitmap.pixels();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Paint paint;
            for (const Ring& ring : layers) {
                const double covered = coverage(ring, centre, x, y);
                if (covered > 0.0) paint.over(ring, covered);
            }
            if (paint.alpha <= 0.0) continue;
            const std::size_t at = (static_cast<std::size_t>(y) * size + x) * 4;
            pixels[at] = toByte(paint.red / paint.alpha);
            pixels[at + 1] = toByte(paint.green / paint.alpha);
            pixels[at + 2] = toByte(paint.blue / paint.alpha);
            pixels[at + 3] = toByte(paint.alpha);
        }
    }
    return bitmap;
}

}  // namespace engine
