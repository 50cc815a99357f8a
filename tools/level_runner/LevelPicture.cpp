/*
 * Sums photon hits per pixel over the steps of a run, then turns the sums into glowing trails with
 * the optical elements painted over them, and encodes the result as a PNG. Call trace once per
 * step, then draw, then save, since save writes whatever the image holds at that moment. The hit
 * sums and the image share one width and height, and space coordinates are used as pixels without
 * scaling. Drawing leaves the sums alone, so tracing may go on and a later draw starts afresh from
 * them.
 */
#include "LevelPicture.h"

#include "OutputError.h"

#include "game/HandleRules.h"
#include "game/Photon.h"
#include "game/Space.h"
#include "game/optics/AbstractOpt.h"
#include "game/optics/AbstractSegmOpt.h"
#include "game/optics/Receiver.h"
#include "platform/OutputFile.h"
#include "platform/TextExcerpt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace level_runner {

namespace {

constexpr double PI = std::numbers::pi;
// Trace brightness: 1 - exp(-GAIN * hits per pixel per step). A laser of 2
// photons per step at speed 4 comes out near full brightness; a wide fan faint.
constexpr double TRACE_GAIN = 40;
constexpr double TRACE_MAX = 210;  // of 255, so the elements stay readable on top

// Colours are packed as 0xRRGGBB: 0xFF8000 gives 255 at shift 16, 128 at shift 8 and 0 at shift 0.
std::uint8_t channel(std::uint32_t colour, int shift) { return static_cast<std::uint8_t>((colour >> shift) & 0xFF); }

}  // namespace

// Three floats per pixel, row by row. Widening before the multiplication keeps the product out of
// int range limits.
LevelPicture::LevelPicture(int width, int height)
    : mImage(width, height), mTraces(static_cast<std::size_t>(width) * height * 3, 0.0F) {}

void LevelPicture::trace(const game::Space& space) {
    // Steps without photons count too, because composeTraces divides by this number to get hits
    // per step.
    ++mSteps;
    const game::PhotonList& photons = space.photons();
    for (std::uint32_t i = 0; i < photons.size(); ++i) {
        const game::Photon& p = photons[i];
        // Floor before the cast: a plain cast would pull x = -0.5 to column 0, while floor gives
        // -1 and the photon is dropped below.
        const int x = static_cast<int>(std::floor(p.x));
        const int y = static_cast<int>(std::floor(p.y));
        if (x < 0 || y < 0 || x >= mImage.width || y >= mImage.height) continue;
        float* t = &mTraces[(static_cast<std::size_t>(y) * mImage.width + x) * 3];
        t[0] += channel(p.c, 16) / 255.0F;
        t[1] += channel(p.c, 8) / 255.0F;
        t[2] += channel(p.c, 0) / 255.0F;
    }
}

void LevelPicture::draw(const game::Space& space) {
    // Must come first, as it overwrites every pixel. Elements later in the list then cover earlier
    // ones.
    composeTraces();
    for (std::size_t i = 0; i < space.optics().size(); ++i) drawElement(space, i);
}

// The write reports failure as a non-empty reason, which becomes an OutputError naming the path.
void LevelPicture::save(const std::string& path) const {
    const std::string why = platform::OutputFile::write(path, tools::encodePng(mImage));
    if (!why.empty()) throw OutputError("cannot write the picture " + platform::TextExcerpt::of(path) + ": " + why);
}

void LevelPicture::composeTraces() {
    // At least 1, so a picture drawn before any trace shows the plain background instead of
    // dividing by zero.
    const double steps = std::max(1, mSteps);
    for (int y = 0; y < mImage.height; ++y) {
        for (int x = 0; x < mImage.width; ++x) {
            const float* t = &mTraces[(static_cast<std::size_t>(y) * mImage.width + x) * 3];
            std::uint8_t* px = mImage.at(x, y);
            const std::uint8_t background[3] = {12, 12, 22};
            for (int c = 0; c < 3; ++c) {
                // The curve flattens as hits grow: 0.01 hits per step give 210 * (1 - exp(-0.4)),
                // about 69, and 0.1 give about 206. The brightest sum is 22 + 210 = 232, so no
                // channel clips.
                const double glow = TRACE_MAX * (1 - std::exp(-TRACE_GAIN * t[c] / steps));
                px[c] = static_cast<std::uint8_t>(std::min(255.0, background[c] + glow));
            }
            px[3] = 255;
        }
    }
}

// Clips to the image, so the shapes built on it may run over the edges. The pixel's own alpha
// stays as composeTraces set it.
void LevelPicture::blendPixel(int x, int y, Rgb colour, double alpha) {
    if (x < 0 || y < 0 || x >= mImage.width || y >= mImage.height || alpha <= 0) return;
    std::uint8_t* px = mImage.at(x, y);
    const double a = std::min(1.0, alpha);
    px[0] = static_cast<std::uint8_t>(std::lround(px[0] + (colour.r - px[0]) * a));
    px[1] = static_cast<std::uint8_t>(std::lround(px[1] + (colour.g - px[1]) * a));
    px[2] = static_cast<std::uint8_t>(std::lround(px[2] + (colour.b - px[2]) * a));
}

// A filled disc with a soft one-pixel edge.
void LevelPicture::dot(double x, double y, double radius, Rgb colour, double alpha) {
    const int x0 = static_cast<int>(std::floor(x - radius - 1));
    const int x1 = static_cast<int>(std::ceil(x + radius + 1));
    const int y0 = static_cast<int>(std::floor(y - radius - 1));
    const int y1 = static_cast<int>(std::ceil(y + radius + 1));
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            const double d = std::hypot(px + 0.5 - x, py + 0.5 - y);
            // Distance is taken from the pixel's centre. With radius 2, a centre 1.5 away is fully
            // covered, one 2 away half, and one 2.5 away not at all.
            const double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
            blendPixel(px, py, colour, cover * alpha);
        }
    }
}

void LevelPicture::line(double x0, double y0, double x1, double y1, double width, Rgb colour, double alpha) {
    const double length = std::hypot(x1 - x0, y1 - y0);
    // Dots at most half a pixel apart leave no gaps. They overlap, so an alpha below 1 builds up
    // along the line: two full covers at 0.6 already give 0.84. A line of no length still gets its
    // dots.
    const int n = std::max(1, static_cast<int>(std::ceil(length * 2)));
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour, alpha);
    }
}

void LevelPicture::ring(double x, double y, double radius, double width, Rgb colour, bool dashed, double alpha) {
    // About two dots per pixel of circumference, with a floor of 24 for tiny rings. The loop stops
    // short of n, where the angle would meet the first dot again.
    const int n = std::max(24, static_cast<int>(std::ceil(2 * PI * radius * 2)));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * PI * i / n;
        // Dashes of about 8 px, gaps as long.
        if (dashed && static_cast<int>(std::floor(a * radius / 8)) % 2 == 1) continue;
        dot(x + radius * std::cos(a), y + radius * std::sin(a), width / 2, colour, alpha);
    }
}

// Paints from the bottom up: position lock ring, element body, lock dot. Segments are recognised
// by type, the rest by name; an element matching neither gets only its lock marks.
void LevelPicture::drawElement(const game::Space& space, std::size_t index) {
    const game::AbstractOpt& e = *space.optics()[index];
    const std::string name = e.toString();
    const auto colourOf = [&e]() -> Rgb {
        const std::uint32_t c = static_cast<std::uint32_t>(e.getProperty("color").value_or(game::Space::WHITE));
        return {channel(c, 16), channel(c, 8), channel(c, 0)};
    };
    const double x = e.x();
    const double y = e.y();
    const double r = e.radius();

    if (e.positionLocked) {
        ring(e.lockedPositionCenter.x, e.lockedPositionCenter.y,
             game::HandleRules::lockRadius(space.diag, e.lockedPositionRadius), 1.5, {140, 140, 190}, true, 0.8);
    }

    if (const auto* s = dynamic_cast<const game::AbstractSegmOpt*>(&e)) {
        // Segments whose name is not listed below keep this grey and width.
        Rgb colour{200, 200, 215};
        double width = 3;
        if (name == "Emitter" || name == "Luminophore") {
            colour = colourOf();
            width = 5;
        } else if (name == "ColorFilter") {
            colour = colourOf();
            width = 3;
        } else if (name == "LensMirror") {
            colour = {150, 220, 230};
        } else if (name == "Lens") {
            colour = {110, 170, 255};
        } else if (name == "Prism") {
            colour = {225, 150, 255};
        } else if (name == "Director") {
            colour = {255, 160, 60};
        } else if (name == "Moderator") {
            colour = {255, 230, 80};
        } else if (name == "Stabilisator") {
            colour = {170, 255, 120};
        } else if (name == "SegmentBlackBody") {
            colour = {85, 85, 95};
            width = 5;
        }
        line(s->B.x, s->B.y, s->A.x, s->A.y, width, colour);
        if (name == "ColorFilter") line(s->B.x, s->B.y, s->A.x, s->A.y, 1, {255, 255, 255}, 0.6);
        // The front: a tick along the normal from the middle.
        const double tick = name == "Emitter" ? 16 : 7;
        line(x, y, x + tick * std::cos(s->anglePI), y + tick * std::sin(s->anglePI), 2, colour);
        const double back = e.getProperty("backState").value_or(1);
        // A missing backState reads as 1 and draws nothing here. The offset runs against the front
        // tick.
        if (back == 2) {
            // A dark back: a grey line just behind the mirror.
            const double bx = -2.5 * std::cos(s->anglePI);
            const double by = -2.5 * std::sin(s->anglePI);
            line(s->B.x + bx, s->B.y + by, s->A.x + bx, s->A.y + by, 2, {70, 70, 70});
        }
    } else if (name == "Receiver") {
        // The cast is unchecked, so the name "Receiver" must belong to game::Receiver alone.
        const auto& receiver = static_cast<const game::Receiver&>(e);
        const Rgb colour = colourOf();
        ring(x, y, r, receiver.transparent ? 2 : 4, colour, false);
        if (receiver.breakable) ring(x, y, r + 5, 2, {255, 80, 80}, true);
        if (receiver.speedSensitive) ring(x, y, r * 0.5, 2, colour, true);
        // Broken wins over ready: a receiver with both flags shows the cross, not the dot.
        if (receiver.broken) {
            const double k = r * 0.5;
            line(x - k, y - k, x + k, y + k, 3, {255, 80, 80});
            line(x - k, y + k, x + k, y - k, 3, {255, 80, 80});
        } else if (receiver.ready) {
            dot(x, y, std::max(2.0, r * 0.2), colour);
        }
    } else if (name == "Magnet") {
        // A zero or missing force counts as positive and gets the plus sign; a negative one
        // changes colour and keeps only the horizontal bar.
        const double force = e.getProperty("force").value_or(0);
        const Rgb colour = force >= 0 ? Rgb{190, 110, 255} : Rgb{255, 150, 70};
        ring(x, y, r, 2, colour, false);
        line(x - 6, y, x + 6, y, 2, colour);
        if (force >= 0) line(x, y - 6, x, y + 6, 2, colour);
    } else if (name == "RoundBlackBody") {
        dot(x, y, r, {30, 30, 34});
        ring(x, y, r, 2, {110, 110, 120}, false);
    }

    // One dot stands for any of the four locks, so it does not tell which is set. Drawn last to
    // stay on top of the body.
    if (e.positionLocked || e.rotationLocked || e.diameterLocked || e.parameterLocked) {
        dot(x, y, 3.5, {255, 230, 0});
    }
}

}  // namespace level_runner
