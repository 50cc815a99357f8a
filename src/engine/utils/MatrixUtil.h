#pragma once

#include "platform/geom/Matrix.h"
#include "platform/geom/Matrix3D.h"
#include "platform/geom/Point.h"

#include <array>

namespace engine {

// Matrix arithmetic on the platform's 2D affine matrices (see platform::Matrix
// for the layout). Static members only.
//
// Result objects: an operation that produces a Point, Rectangle, Matrix or
// Matrix3D takes an optional `result` pointer as its last argument. When one
// is given the value is written into it (no allocation, scratch objects stay
// reusable); either way the value is also returned, so callers that pass no
// result get a fresh value. Callers may pass one of the inputs as the result.
//
// The prepend* operations apply their new step to a point before the existing
// matrix; skew (like Matrix::scale and Matrix::rotate) applies it after.
class MatrixUtil {
public:
    // Always throws AbstractClassError: there are no instances.
    MatrixUtil();

    // The 4×4 form of a 2D matrix: columns (a, b, 0, 0), (c, d, 0, 0),
    // (0, 0, 1, 0), (tx, ty, 0, 1).
    static platform::Matrix3D convertTo3D(const platform::Matrix& matrix,
                                          platform::Matrix3D* result = nullptr);
    // (a·x + c·y + tx, b·x + d·y + ty).
    static platform::Point transformCoords(const platform::Matrix& matrix, double x, double y,
                                           platform::Point* result = nullptr);

    // Angles in radians. skewY turns the x axis, skewX the y axis.
    static void skew(platform::Matrix& matrix, double skewX, double skewY);
    // base becomes the map that applies prep first and base second.
    static void prependMatrix(platform::Matrix& base, const platform::Matrix& prep);
    static void prependTranslation(platform::Matrix& matrix, double tx, double ty);
    static void prependScale(platform::Matrix& matrix, double sx, double sy);
    static void prependRotation(platform::Matrix& matrix, double angle);
    static void prependSkew(platform::Matrix& matrix, double skewX, double skewY);

private:
    // Shared staging area of convertTo3D. Only positions 0, 1, 4, 5, 12 and 13
    // are ever written; the others keep their identity values. Main thread only.
    static std::array<double, 16> sRawData;
};

}  // namespace engine
