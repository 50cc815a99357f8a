/*
 * Implements the length and angle arithmetic of 2D points.
 */
#include "platform/geom/Point.h"

#include <cmath>

namespace platform {

Point Point::polar(double length, double angle) {
    return {length * std::cos(angle), length * std::sin(angle)};
}

double Point::distance(const Point& a, const Point& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

double Point::length() const {
    return std::sqrt(x * x + y * y);
}

void Point::normalize(double thickness) {
    const double current = length();
    if (current == 0.0) return;
    // Point (3, 4) with thickness 10 has length 5, so the factor 2 gives (6, 8); a negative
    // thickness reverses the direction.
    const double factor = thickness / current;
    x *= factor;
    y *= factor;
}

}  // namespace platform
