/*
 * Builds and changes 2D affine matrices, in which a point (x, y) maps to (a·x + c·y + tx, b·x +
 * d·y + ty). The skew and prepend functions overwrite the matrix they are given, while convertTo3D
 * and transformCoords leave it alone and hand back a new value. Only convertTo3D keeps state
 * between calls, in one static array.
 */
#include "engine/utils/MatrixUtil.h"

#include "engine/errors/AbstractClassError.h"

#include <cmath>

namespace engine {

std::array<double, 16> MatrixUtil::sRawData = {1.0, 0.0, 0.0, 0.0,  //
                                               0.0, 1.0, 0.0, 0.0,  //
                                               0.0, 0.0, 1.0, 0.0,  //
                                               0.0, 0.0, 0.0, 1.0};

MatrixUtil::MatrixUtil() {
    throw AbstractClassError();
}

platform::Matrix3D MatrixUtil::convertTo3D(const platform::Matrix& matrix, platform::Matrix3D* result) {
    // The six positions written here are overwritten on every call, so nothing of an earlier
    // matrix is left in the shared array.
    sRawData[0] = matrix.a;
    sRawData[1] = matrix.b;
    sRawData[4] = matrix.c;
    sRawData[5] = matrix.d;
    sRawData[12] = matrix.tx;
    sRawData[13] = matrix.ty;

    if (!result) return platform::Matrix3D(sRawData);
    result->copyRawDataFrom(sRawData);
    return *result;
}

platform::Point MatrixUtil::transformCoords(const platform::Matrix& matrix, double x, double y,
                                            platform::Point* result) {
    const platform::Point mapped(matrix.a * x + matrix.c * y + matrix.tx,
                                 matrix.b * x + matrix.d * y + matrix.ty);
    if (result) *result = mapped;
    return mapped;
}

void MatrixUtil::skew(platform::Matrix& matrix, double skewX, double skewY) {
    const double sinX = std::sin(skewX);
    const double cosX = std::cos(skewX);
    const double sinY = std::sin(skewY);
    const double cosY = std::cos(skewY);
    const platform::Matrix& m = matrix;
    // The skew acts after the existing matrix, so tx and ty are skewed too. With skewX equal to
    // skewY this is a plain rotation by that angle.
    matrix.setTo(m.a * cosY - m.b * sinX, m.a * sinY + m.b * cosX,
                 m.c * cosY - m.d * sinX, m.c * sinY + m.d * cosX,
                 m.tx * cosY - m.ty * sinX, m.tx * sinY + m.ty * cosX);
}

void MatrixUtil::prependMatrix(platform::Matrix& base, const platform::Matrix& prep) {
    // All arguments are read before setTo writes, so prep may be base itself.
    base.setTo(base.a * prep.a + base.c * prep.b, base.b * prep.a + base.d * prep.b,
               base.a * prep.c + base.c * prep.d, base.b * prep.c + base.d * prep.d,
               base.tx + base.a * prep.tx + base.c * prep.ty,
               base.ty + base.b * prep.tx + base.d * prep.ty);
}

void MatrixUtil::prependTranslation(platform::Matrix& matrix, double tx, double ty) {
    // The offset passes through the linear part before it is added, because it happens in the
    // matrix's own input space. With a = d = 2, b = c = 0 and tx = 10, prepending (3, 0) gives tx
    // = 16.
    matrix.tx += matrix.a * tx + matrix.c * ty;
    matrix.ty += matrix.b * tx + matrix.d * ty;
}

void MatrixUtil::prependScale(platform::Matrix& matrix, double sx, double sy) {
    // sx scales the image of the x axis (a, b) and sy that of the y axis (c, d). The translation
    // stays, since scaling first leaves the origin in place.
    matrix.a *= sx;
    matrix.b *= sx;
    matrix.c *= sy;
    matrix.d *= sy;
}

void MatrixUtil::prependRotation(platform::Matrix& matrix, double angle) {
    const double sin = std::sin(angle);
    const double cos = std::cos(angle);
    const platform::Matrix& m = matrix;
    // Same as prependMatrix with (cos, sin, -sin, cos, 0, 0). A quarter turn prepended to the
    // identity gives about a = 0, b = 1, c = -1, d = 0.
    matrix.setTo(m.a * cos + m.c * sin, m.b * cos + m.d * sin,
                 m.c * cos - m.a * sin, m.d * cos - m.b * sin,
                 m.tx, m.ty);
}

void MatrixUtil::prependSkew(platform::Matrix& matrix, double skewX, double skewY) {
    const double sinX = std::sin(skewX);
    const double cosX = std::cos(skewX);
    const double sinY = std::sin(skewY);
    const double cosY = std::cos(skewY);
    const platform::Matrix& m = matrix;
    // Same as prependMatrix with (cosY, sinY, -sinX, cosX, 0, 0). That step has no offset, so tx
    // and ty pass through unchanged.
    matrix.setTo(m.a * cosY + m.c * sinY, m.b * cosY + m.d * sinY,
                 m.c * cosX - m.a * sinX, m.d * cosX - m.b * sinX,
                 m.tx, m.ty);
}

}  // namespace engine
