/*
 * Draws a glowing, pulsing core, an expanding ring and three circling coloured dots with tails as
 * one RGBA picture. Each frame is computed from the clock's milliseconds alone, so skipped frames
 * do no harm. Asking for the picture redraws it when the time or size has changed. Light is first
 * summed in a float buffer, from a radial table and then from small boxes around the dots, and is
 * converted to straight-alpha bytes at the end.
 */
#include "platform/PreloaderAnimation.h"

#include "platform/Clock.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double PULSE_MS = 1200.0;   // one breath of the core
constexpr double RING_MS = 1800.0;    // one ring from birth to fade-out
constexpr double ORBIT_MS = 2400.0;   // one turn of the circling photons
constexpr int TABLE_SIZE = 512;       // radial samples from the centre to a corner
constexpr int TAIL = 7;               // tail points behind each circling photon

struct Rgb {
    double r, g, b;
};

// The game's palette: the photons' own colours and the cyan of its lines.
constexpr Rgb CORE{0.90, 0.98, 1.00};
constexpr Rgb HALO{0.25, 0.75, 1.00};
constexpr Rgb RING{0.50, 0.82, 1.00};
constexpr std::array<Rgb, 3> PHOTONS{{{1.0, 0.067, 0.067}, {0.067, 1.0, 0.067}, {0.067, 0.067, 1.0}}};

// Not normalised: 1 at d = 0, about 0.61 at one sigma and 0.011 at three, so callers scale it
// directly as a brightness.
double gauss(double d, double sigma) { return std::exp(-(d * d) / (2.0 * sigma * sigma)); }

}  // namespace

PreloaderAnimation::PreloaderAnimation() = default;

void PreloaderAnimation::setWidth(double value) {
    // The result lies in 1..4096, so drawFrame() never divides by a zero half-side; 0.4 rounds to
    // 0 and becomes 1, and NaN or infinity also gives 1.
    const int width = std::max(1, static_cast<int>(std::lround(std::isfinite(value) ? std::min(value, 4096.0) : 1.0)));
    if (width == mWidth) return;
    mWidth = width;
    // Forces a redraw even if the clock has not moved since the last one.
    mDrawnTime = -1;
}

void PreloaderAnimation::setHeight(double value) {
    const int height = std::max(1, static_cast<int>(std::lround(std::isfinite(value) ? std::min(value, 4096.0) : 1.0)));
    if (height == mHeight) return;
    mHeight = height;
    mDrawnTime = -1;
}

const BitmapData& PreloaderAnimation::bitmap() const {
    const std::int64_t now = Clock::getTimer();
    // Calls within the same millisecond share one picture; a later redraw overwrites it in place.
    if (now != mDrawnTime) drawFrame(now);
    return mPicture;
}

void PreloaderAnimation::drawFrame(std::int64_t timeMs) const {
    mDrawnTime = timeMs;
    if (mPicture.width() != mWidth || mPicture.height() != mHeight) mPicture = BitmapData(mWidth, mHeight, true, 0);
    const std::size_t count = static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight);
    // Everything below adds to this buffer, so it starts at zero each frame. The picture needs no
    // clearing, as the last loop writes every pixel.
    mLight.assign(count * 4, 0.0f);

    // Work in units where the picture's shorter half-side is 1.
    const double half = std::min(mWidth, mHeight) / 2.0;
    const double cx = mWidth / 2.0;
    const double cy = mHeight / 2.0;
    const double t = static_cast<double>(timeMs);

    const double pulse = 0.5 + 0.5 * std::sin(2.0 * PI * t / PULSE_MS);
    const double ring = std::fmod(t, RING_MS) / RING_MS;
    const double coreSigma = 0.07 + 0.025 * pulse;
    const double haloSigma = 0.20 + 0.05 * pulse;
    const double ringRadius = 0.18 + 0.72 * ring;
    // The square brings the ring to 0 just as it starts again, so the wide ring does not vanish
    // abruptly. At t = 900, ring is 0.5, the radius 0.54 and the alpha 0.1375.
    const double ringAlpha = 0.55 * (1.0 - ring) * (1.0 - ring);

    // Radial light by distance (in half-sides), premultiplied.
    const double maxDistance = std::sqrt(2.0) * std::max(mWidth, mHeight) / (2.0 * half);
    // Core, halo and ring depend only on the distance, so the exponentials are computed 513 times
    // instead of for each pixel; the extra entry makes index TABLE_SIZE valid.
    std::array<std::array<float, 4>, TABLE_SIZE + 1> table{};
    for (int i = 0; i <= TABLE_SIZE; ++i) {
        const double d = maxDistance * i / TABLE_SIZE;
        const double core = gauss(d, coreSigma);
        const double halo = 0.6 * gauss(d, haloSigma);
        const double rim = ringAlpha * gauss(d - ringRadius, 0.025);
        table[i] = {static_cast<float>(core * CORE.r + halo * HALO.r + rim * RING.r),
                    static_cast<float>(core * CORE.g + halo * HALO.g + rim * RING.g),
                    static_cast<float>(core * CORE.b + halo * HALO.b + rim * RING.b),
                    static_cast<float>(core + halo + rim)};
    }
    for (int py = 0; py < mHeight; ++py) {
        // Measured from the pixel's centre, which keeps the picture symmetric: with 4 rows and
        // half = 2 the outer ones lie at -0.75 and 0.75.
        const double dy = (py + 0.5 - cy) / half;
        for (int px = 0; px < mWidth; ++px) {
            const double dx = (px + 0.5 - cx) / half;
            const double at = std::sqrt(dx * dx + dy * dy) / maxDistance * TABLE_SIZE;
            const int i = std::min(TABLE_SIZE, static_cast<int>(at));
            float* out = &mLight[(static_cast<std::size_t>(py) * mWidth + px) * 4];
            for (int k = 0; k < 4; ++k) out[k] += table[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
        }
    }

    // The circling photons with fading tails, splatted in their own boxes.
    const double orbit = 0.62;
    const double dotSigma = 0.045;
    // Three sigmas, beyond which the light is about 1% of its peak, plus a pixel for the truncated
    // centre. With half = 100 this is 14 + 1 = 15.
    const int reach = static_cast<int>(std::ceil(3.0 * dotSigma * half)) + 1;
    for (std::size_t n = 0; n < PHOTONS.size(); ++n) {
        for (int k = 0; k < TAIL; ++k) {
            // The photons stand a third of a turn apart, and each tail point lags the one before
            // it by 0.09 radians.
            const double angle = 2.0 * PI * (t / ORBIT_MS + static_cast<double>(n) / PHOTONS.size()) - 0.09 * k;
            // k = 0 is the photon itself at full strength. The tail starts at about 0.39 and falls
            // to 0.06 at k = 6, while its points shrink to about half size.
            const double strength = (k == 0 ? 1.0 : 0.45) * (1.0 - static_cast<double>(k) / TAIL);
            const double sigma = dotSigma * (1.0 - 0.08 * k);
            const double sx = cx + orbit * half * std::cos(angle);
            const double sy = cy + orbit * half * std::sin(angle);
            // The box is cut to the picture, as in very small pictures the reach can pass the
            // edge.
            const int x0 = std::max(0, static_cast<int>(sx) - reach);
            const int x1 = std::min(mWidth - 1, static_cast<int>(sx) + reach);
            const int y0 = std::max(0, static_cast<int>(sy) - reach);
            const int y1 = std::min(mHeight - 1, static_cast<int>(sy) + reach);
            for (int py = y0; py <= y1; ++py) {
                for (int px = x0; px <= x1; ++px) {
                    const double d = std::hypot(px + 0.5 - sx, py + 0.5 - sy) / half;
                    const double a = strength * gauss(d, sigma);
                    // A white-hot centre over the photon's own colour.
                    const double hot = 0.5 * gauss(d, sigma * 0.4) * strength;
                    float* out = &mLight[(static_cast<std::size_t>(py) * mWidth + px) * 4];
                    out[0] += static_cast<float>(a * PHOTONS[n].r + hot);
                    out[1] += static_cast<float>(a * PHOTONS[n].g + hot);
                    out[2] += static_cast<float>(a * PHOTONS[n].b + hot);
                    out[3] += static_cast<float>(a + hot);
                }
            }
        }
    }

    // Light adds up; the picture stores straight alpha.
    std::vector<std::uint8_t>& pixels = mPicture.pixels();
    for (std::size_t p = 0; p < count; ++p) {
        const float* light = &mLight[p * 4];
        // Overlapping lights can sum to more than 1, so alpha is capped before the division and
        // the colours after it, which pushes bright spots towards white.
        const double alpha = std::min(1.0, static_cast<double>(light[3]));
        std::uint8_t* out = &pixels[p * 4];
        // Far from the lights the sums can underflow to 0, which would divide by zero below.
        if (alpha <= 0.0) {
            out[0] = out[1] = out[2] = out[3] = 0;
            continue;
        }
        // Turns premultiplied light into straight colour: red 0.25 at alpha 0.5 becomes 0.5,
        // stored as 128.
        for (int k = 0; k < 3; ++k)
            out[k] = static_cast<std::uint8_t>(std::lround(std::clamp(light[k] / alpha, 0.0, 1.0) * 255.0));
        out[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0));
    }
}

}  // namespace platform
