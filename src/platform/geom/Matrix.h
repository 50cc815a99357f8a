#pragma once

#include "platform/geom/Point.h"

namespace platform {

// A 2D affine transformation (a, b, c, d, tx, ty). It maps a point (x, y) to
//     (a·x + c·y + tx, b·x + d·y + ty),
// so (a, b) is the image of the x axis, (c, d) that of the y axis and
// (tx, ty) the translation. Plain value type; copy it freely.
//
// concat, scale, rotate and translate apply their step after the current map
// (the point is first mapped by the old matrix, then by the new step).
class Matrix {
public:
    Matrix() = default;
    Matrix(double a, double b, double c, double d, double tx, double ty)
        : a(a), b(b), c(c), d(d), tx(tx), ty(ty) {}

    void identity() { setTo(1.0, 0.0, 0.0, 1.0, 0.0, 0.0); }
    void setTo(double newA, double newB, double newC, double newD, double newTx, double newTy);
    void copyFrom(const Matrix& source) { *this = source; }
    [[nodiscard]] Matrix clone() const { return *this; }

    // This map followed by `m`.
    void concat(const Matrix& m);
    // Replaces the matrix by its inverse. A singular matrix (an object scaled
    // to 0 on one or both axes) has no inverse; it gets its pseudo-inverse
    // instead: a point maps to the local point nearest the origin among those
    // whose images lie closest to it (every point to the local origin when
    // a, b, c and d are all 0). So hit tests
    // and globalToLocal through a collapsed object give finite points, never
    // NaN; the result is finite whenever the true (pseudo-)inverse fits in a
    // double.
    void invert();
    void scale(double sx, double sy);
    void rotate(double angle);  // radians, towards +y
    void translate(double dx, double dy);

    [[nodiscard]] Point transformPoint(const Point& point) const;
    // Without the translation: maps a direction or an offset.
    [[nodiscard]] Point deltaTransformPoint(const Point& point) const;
    [[nodiscard]] double determinant() const { return a * d - b * c; }

    friend bool operator==(const Matrix&, const Matrix&) = default;

    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double tx = 0.0;
    double ty = 0.0;
};

}  // namespace platform
