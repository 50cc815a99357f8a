#pragma once

namespace platform {

// A position or offset in a 2D space: stage points, y growing downwards.
// Plain value type; copy it freely.
class Point {
public:
    Point() = default;
    Point(double x, double y) : x(x), y(y) {}

    // Polar coordinates: the point at `length` from the origin in direction
    // `angle` (radians, from +x towards +y).
    [[nodiscard]] static Point polar(double length, double angle);
    [[nodiscard]] static double distance(const Point& a, const Point& b);

    void setTo(double newX, double newY) { x = newX; y = newY; }
    void copyFrom(const Point& source) { *this = source; }
    [[nodiscard]] Point clone() const { return *this; }

    [[nodiscard]] double length() const;
    // Scales the point so that its length becomes `thickness`. A point at the
    // origin has no direction and stays where it is.
    void normalize(double thickness);
    void offset(double dx, double dy) { x += dx; y += dy; }
    [[nodiscard]] Point add(const Point& other) const { return {x + other.x, y + other.y}; }
    [[nodiscard]] Point subtract(const Point& other) const { return {x - other.x, y - other.y}; }

    friend bool operator==(const Point&, const Point&) = default;

    double x = 0.0;
    double y = 0.0;
};

}  // namespace platform
