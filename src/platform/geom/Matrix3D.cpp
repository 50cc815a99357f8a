/*
 * Implements 4×4 matrix arithmetic on 16 numbers stored column by column. append and prepend
 * differ only in the side on which multiply gets the other matrix. The raw copies check their
 * range before they write anything.
 */
#include "platform/geom/Matrix3D.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

namespace {

void checkRange(std::size_t size, std::size_t index, const char* what) {
    // Subtracts instead of computing index + 16, which could wrap around for a huge index. With 20
    // numbers, index 4 leaves 16 and passes, while index 5 leaves 15 and throws.
    if (index > size || size - index < 16) {
        throw std::out_of_range(std::string(what) + ": needs 16 numbers from index " +
                                std::to_string(index) + ", but the vector holds " +
                                std::to_string(size));
    }
}

}  // namespace

void Matrix3D::identity() {
    mRawData.fill(0.0);
    mRawData[0] = mRawData[5] = mRawData[10] = mRawData[15] = 1.0;
}

void Matrix3D::copyRawDataFrom(std::span<const double> source, std::size_t index, bool transpose) {
    checkRange(source.size(), index, "Matrix3D.copyRawDataFrom");
    for (std::size_t i = 0; i < 16; ++i) {
        // Turns a row-by-row position into the column-by-column one: i = 7 is row 1, column 3, and
        // lands at 3·4 + 1 = 13.
        const std::size_t target = transpose ? (i % 4) * 4 + i / 4 : i;
        mRawData[target] = source[index + i];
    }
}

void Matrix3D::copyRawDataTo(std::span<double> target, std::size_t index, bool transpose) const {
    checkRange(target.size(), index, "Matrix3D.copyRawDataTo");
    for (std::size_t i = 0; i < 16; ++i) {
        const std::size_t source = transpose ? (i % 4) * 4 + i / 4 : i;
        target[index + i] = mRawData[source];
    }
}

void Matrix3D::append(const Matrix3D& lhs) {
    // multiply builds a new array, so a matrix may be appended to itself.
    mRawData = multiply(lhs.mRawData, mRawData);
}

void Matrix3D::prepend(const Matrix3D& rhs) {
    mRawData = multiply(mRawData, rhs.mRawData);
}

void Matrix3D::transpose() {
    for (int row = 0; row < 4; ++row) {
        for (int column = row + 1; column < 4; ++column) {
            std::swap(mRawData[column * 4 + row], mRawData[row * 4 + column]);
        }
    }
}

std::array<double, 4> Matrix3D::transformVector(double x, double y, double z, double w) const {
    std::array<double, 4> out{};
    for (int row = 0; row < 4; ++row) {
        // No division by w' follows; a caller with a projection does that itself.
        out[row] = get(row, 0) * x + get(row, 1) * y + get(row, 2) * z + get(row, 3) * w;
    }
    return out;
}

Matrix3D::RawData Matrix3D::multiply(const RawData& left, const RawData& right) {
    RawData out{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += left[k * 4 + row] * right[column * 4 + k];
            out[column * 4 + row] = sum;
        }
    }
    return out;
}

}  // namespace platform
