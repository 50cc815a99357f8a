/*
 * Implements edge moves, hit tests and unions of rectangles stored as corner and size.
 */
#include "platform/geom/Rectangle.h"

#include <algorithm>

namespace platform {

void Rectangle::setTo(double newX, double newY, double newWidth, double newHeight) {
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
}

void Rectangle::setLeft(double value) {
    // The width must change first, while x is still the old edge: x 10, width 20 moved to 15 gives
    // width 15, and the right edge stays at 30.
    width += x - value;
    x = value;
}

void Rectangle::setTop(double value) {
    height += y - value;
    y = value;
}

bool Rectangle::contains(double px, double py) const {
    return x <= px && px < x + width && y <= py && py < y + height;
}

bool Rectangle::intersects(const Rectangle& other) const {
    if (isEmpty() || other.isEmpty()) return false;
    return std::max(x, other.x) < std::min(right(), other.right()) &&
           std::max(y, other.y) < std::min(bottom(), other.bottom());
}

Rectangle Rectangle::unionWith(const Rectangle& other) const {
    // Without this test, an empty rectangle's corner would stretch the union towards it.
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    const double newLeft = std::min(x, other.x);
    const double newTop = std::min(y, other.y);
    return {newLeft, newTop, std::max(right(), other.right()) - newLeft,
            std::max(bottom(), other.bottom()) - newTop};
}

void Rectangle::inflate(double dx, double dy) {
    x -= dx;
    y -= dy;
    // Twice dx, because both sides move: x 10, width 20 inflated by 5 becomes x 5, width 30.
    width += 2.0 * dx;
    height += 2.0 * dy;
}

}  // namespace platform
