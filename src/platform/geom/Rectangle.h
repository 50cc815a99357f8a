#pragma once

#include "platform/geom/Point.h"

namespace platform {

// An axis-aligned rectangle: top-left corner (x, y) and size, in stage
// points with y growing downwards. It contains its left and top edges but not
// its right and bottom ones. A width or height of 0 or less makes it empty.
// Plain value type; copy it freely.
class Rectangle {
public:
    Rectangle() = default;
    Rectangle(double x, double y, double width, double height)
        : x(x), y(y), width(width), height(height) {}

    void setTo(double newX, double newY, double newWidth, double newHeight);
    void copyFrom(const Rectangle& source) { *this = source; }
    [[nodiscard]] Rectangle clone() const { return *this; }
    void setEmpty() { setTo(0.0, 0.0, 0.0, 0.0); }
    [[nodiscard]] bool isEmpty() const { return width <= 0.0 || height <= 0.0; }

    [[nodiscard]] double left() const { return x; }
    [[nodiscard]] double top() const { return y; }
    [[nodiscard]] double right() const { return x + width; }
    [[nodiscard]] double bottom() const { return y + height; }
    // Moving the left or top edge keeps the opposite edge in place; moving the
    // right or bottom edge keeps x and y.
    void setLeft(double value);
    void setTop(double value);
    void setRight(double value) { width = value - x; }
    void setBottom(double value) { height = value - y; }

    // Half-open: x ≤ px < x + width and y ≤ py < y + height.
    [[nodiscard]] bool contains(double px, double py) const;
    [[nodiscard]] bool containsPoint(const Point& point) const { return contains(point.x, point.y); }
    // Whether the two share an area (touching edges do not count).
    [[nodiscard]] bool intersects(const Rectangle& other) const;
    // The smallest rectangle around both; an empty one adds nothing.
    [[nodiscard]] Rectangle unionWith(const Rectangle& other) const;
    void offset(double dx, double dy) { x += dx; y += dy; }
    void inflate(double dx, double dy);

    friend bool operator==(const Rectangle&, const Rectangle&) = default;

    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

}  // namespace platform
