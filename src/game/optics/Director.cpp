/*
 * Sends crossing photons off along the segment's normal and can gather their exits onto a strip
 * around the centre. The strip is held as a pixel width, as a share of the segment's length and as
 * a vector along it; the setters keep the three together, and processPhoton() reads the vector.
 */
#include "game/optics/Director.h"

#include "game/math.h"
#include "engine/animation/PropertyTable.h"

#include <cmath>

namespace game {

namespace {

const engine::PropertyTable<Director> kProperties = {
    {"isConcentrator", [](const Director& d) { return d.isConcentrator ? 1.0 : 0.0; },
     [](Director& d, double v) { d.isConcentrator = v != 0 && !std::isnan(v); }},
    {"concentrationWidthPerc", [](const Director& d) { return d.concentrationWidthPerc(); },
     [](Director& d, double v) { d.setConcentrationWidthPerc(v); }},
    {"concentrationWidth", [](const Director& d) { return d.concentrationWidth(); },
     [](Director& d, double v) { d.setConcentrationWidth(v); }},
};

// Above 1 becomes 1, below 0 becomes 0; not-a-number stays as it is.
double clampShare(double v) {
    if (v > 1) return 1;
    if (v < 0) return 0;
    return v;
}

}  // namespace

Director::Director(double x, double y, double radius, double angle, double concentration, bool isConcentrator)
    : WithProperties(x, y, radius, angle) {
    setConcentrationWidthPerc(concentration);
    this->isConcentrator = isConcentrator;
    setAngle(angle);
}

void Director::processPhoton(Photon& p) {
    const int r = intersects(p);
    if (r == INTERSECTS_NONE) return;
    // The photon leaves on the side it was heading for: r = -1 gives angle + pi/2, which is
    // anglePI, and r = 1 gives angle - pi/2.
    p.setA(angle() + r * (-PI2));
    if (isConcentrator) {
        // With a width of 40 at angle 0, a table value of 0.75 gives w = 0.25 and an exit 10
        // pixels from the centre.
        const double w = math::pseudoRandom() - 0.5;
        p.x = x() + concentratorDimensions.x * w;
        p.y = y() + concentratorDimensions.y * w;
        // Without this the jump along the segment would count as part of the photon's path in
        // later crossing tests.
        p.oldx = p.x;
        p.oldy = p.y;
    }
    p.x += p.vx;
    p.y += p.vy;
}

void Director::setRadius(double value) {
    if (value == radius()) return;
    AbstractSegmOpt::setRadius(value);
    // The share survives a resize: 0.5 means 50 pixels at radius 50 and 100 at radius 100. The
    // base setter must run first, because setConcentrationWidth() divides by radius().
    setConcentrationWidth(_concentrationWidthPerc * value * 2);
    updateDimensions();
}

void Director::setAngle(double value) {
    AbstractSegmOpt::setAngle(value);
    updateDimensions();
}

void Director::setConcentrationWidthPerc(double value) {
    _concentrationWidthPerc = clampShare(value);
    setConcentrationWidth(radius() * _concentrationWidthPerc * 2);
    updateDimensions();
}

void Director::setConcentrationWidth(double value) {
    _concentrationWidth = value;
    _concentrationWidthPerc = clampShare(value / radius() * 0.5);
    updateDimensions();
}

void Director::updateDimensions() {
    concentratorDimensions.setTo(std::cos(angle()) * _concentrationWidth, std::sin(angle()) * _concentrationWidth);
}

const engine::PropertyTable<Director>& Director::propertyTable() { return kProperties; }

}  // namespace game
