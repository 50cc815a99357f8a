/*
 * Keeps a straight element's two ends, its box and its normal in line with its centre, half-length
 * and angle, which the crossing test relies on. The setters store the new value, then recompute
 * the ends, and only then the box, because the box is read from the ends.
 */
#include "game/optics/AbstractSegmOpt.h"

#include "game/math.h"
#include "engine/animation/PropertyTable.h"

#include <cmath>

namespace game {

namespace {

constexpr double TWO_PI = 2 * AbstractSegmOpt::PI;
// Beyond this the wrapping loop of anglePI would take thousands of turns, or
// never end once subtracting 2 pi leaves the value unchanged.
constexpr double LARGE_ANGLE = 1.0e4;

// Max and min in which not-a-number wins, whichever side it is on (std::max
// and std::min answer by argument order), so not-a-number ends give
// not-a-number bounds.
double maxOf(double a, double b) { return std::isnan(a) || std::isnan(b) ? AbstractOpt::NaN : (a > b ? a : b); }
double minOf(double a, double b) { return std::isnan(a) || std::isnan(b) ? AbstractOpt::NaN : (a < b ? a : b); }

const engine::PropertyTable<AbstractSegmOpt> kProperties = {
    {"angle", [](const AbstractSegmOpt& o) { return o.angle(); },
     [](AbstractSegmOpt& o, double v) { o.setAngle(v); }},
};

}  // namespace

AbstractSegmOpt::AbstractSegmOpt(double x, double y, double radius, double angle)
    : WithProperties(x, y, radius) {
    // _angle is still not-a-number here, which equals nothing, so the early return in setAngle()
    // cannot skip this first computation of ends and box.
    setAngle(angle);
    originalAngle = angle;
}

void AbstractSegmOpt::setAngle(double value) {
    double a = value;
    if (a < 0) a = a + TWO_PI;
    // Compared after the wrap, so -1 is recognised when the angle already is 2 pi - 1.
    if (a == _angle) return;
    _angle = a;
    if (math::abs(a - PI2) < 0.001) {
        if (a - PI2 > 0) _angle -= 0.001;
        else _angle += 0.001;
    }
    if (math::abs(a + PI2) < 0.001) {
        if (a + PI2 > 0) _angle += 0.001;
        else _angle -= 0.001;
    }
    updateEnds();
    updateBounds();
    anglePI = _angle + PI2;
    // An infinite value would never leave the loop below, as subtracting from it changes nothing.
    // For a finite one, an angle of 3 pi / 2 gives 2 pi here and about 0 after one turn is taken
    // off.
    if (std::isfinite(anglePI)) {
        if (anglePI > LARGE_ANGLE) anglePI = std::remainder(anglePI, TWO_PI);
        while (anglePI > PI) anglePI -= TWO_PI;
    }
    tananglePI = std::tan(anglePI);
    tanangle = std::tan(_angle);
}

int AbstractSegmOpt::photonIntersects(const Photon& p) const { return intersects(p); }

void AbstractSegmOpt::setY(double value) {
    AbstractOpt::setY(value);
    A.y = y() + std::sin(_angle) * radius();
    B.y = y() - std::sin(_angle) * radius();
    // The base setter may have refreshed the box from the old ends, or not at all for a move
    // within one pixel, so it is taken again from the new ones.
    updateBounds();
}

void AbstractSegmOpt::setX(double value) {
    AbstractOpt::setX(value);
    A.x = x() + std::cos(_angle) * radius();
    B.x = x() - std::cos(_angle) * radius();
    updateBounds();
}

void AbstractSegmOpt::setRadius(double value) {
    if (value == radius()) return;
    AbstractOpt::setRadius(value);
    updateEnds();
    updateBounds();
}

void AbstractSegmOpt::updateEnds() {
    const double c = std::cos(_angle);
    const double s = std::sin(_angle);
    A.setTo(x() + c * radius(), y() + s * radius());
    B.setTo(x() - c * radius(), y() - s * radius());
}

void AbstractSegmOpt::updateBounds() {
    // Which end lies to the right depends on the angle: A at angle 0, B at pi.
    right = maxOf(A.x, B.x);
    left = minOf(A.x, B.x);
    bottom = maxOf(A.y, B.y);
    top = minOf(A.y, B.y);
}

const engine::PropertyTable<AbstractSegmOpt>& AbstractSegmOpt::propertyTable() { return kProperties; }

}  // namespace game
