#include "platform/geom/Matrix.h"

#include <algorithm>
#include <cmath>

namespace platform {

void Matrix::setTo(double newA, double newB, double newC, double newD, double newTx, double newTy) {
    a = newA;
    b = newB;
    c = newC;
    d = newD;
    tx = newTx;
    ty = newTy;
}

void Matrix::concat(const Matrix& m) {
    setTo(a * m.a + b * m.c, a * m.b + b * m.d,
          c * m.a + d * m.c, c * m.b + d * m.d,
          tx * m.a + ty * m.c + m.tx, tx * m.b + ty * m.d + m.ty);
}

void Matrix::invert() {
    const double det = determinant();
    if (det != 0.0) {
        setTo(d / det, -b / det, -c / det, a / det,
              (c * ty - d * tx) / det, (b * tx - a * ty) / det);
        return;
    }

    // The determinant is 0: either the matrix is singular or its entries are
    // so small that a·d - b·c underflowed. Dividing by the largest entry tells
    // the two apart and keeps the sums below from underflowing.
    const double largest = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
    double ia = 0.0, ib = 0.0, ic = 0.0, id = 0.0;
    if (largest > 0.0) {
        const double na = a / largest, nb = b / largest, nc = c / largest, nd = d / largest;
        const double normalDet = na * nd - nb * nc;
        if (normalDet != 0.0) {
            const double scaledDet = normalDet * largest;
            ia = nd / scaledDet;
            ib = -nb / scaledDet;
            ic = -nc / scaledDet;
            id = na / scaledDet;
        } else {
            // Rank 1: the pseudo-inverse of the linear part L is Lᵀ / |L|²
            // (|L| the Frobenius norm). The linear part maps x by the column
            // (a, b) and y by (c, d), so its transpose swaps b and c.
            const double norm2 = (na * na + nb * nb + nc * nc + nd * nd) * largest;
            ia = na / norm2;
            ib = nc / norm2;
            ic = nb / norm2;
            id = nd / norm2;
        }
    }
    // Rank 0 keeps the zero linear part: every point maps to the origin.
    setTo(ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty));
}

void Matrix::scale(double sx, double sy) {
    a *= sx;
    b *= sy;
    c *= sx;
    d *= sy;
    tx *= sx;
    ty *= sy;
}

void Matrix::rotate(double angle) {
    const double cos = std::cos(angle);
    const double sin = std::sin(angle);
    setTo(a * cos - b * sin, a * sin + b * cos,
          c * cos - d * sin, c * sin + d * cos,
          tx * cos - ty * sin, tx * sin + ty * cos);
}

void Matrix::translate(double dx, double dy) {
    tx += dx;
    ty += dy;
}

Point Matrix::transformPoint(const Point& point) const {
    return {a * point.x + c * point.y + tx, b * point.x + d * point.y + ty};
}

Point Matrix::deltaTransformPoint(const Point& point) const {
    return {a * point.x + c * point.y, b * point.x + d * point.y};
}

}  // namespace platform
