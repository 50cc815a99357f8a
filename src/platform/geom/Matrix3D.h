#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace platform {

// A 4×4 matrix for the GPU (projection and model-view-projection). Its raw
// data are 16 numbers column by column: element (row r, column c) sits at
// index c·4 + r, so the last column (indices 12..15) holds the translation.
// Points are column vectors: the matrix maps v to M·v. Plain value type.
class Matrix3D {
public:
    using RawData = std::array<double, 16>;

    Matrix3D() { identity(); }
    explicit Matrix3D(const RawData& rawData) : mRawData(rawData) {}

    void identity();
    [[nodiscard]] const RawData& rawData() const { return mRawData; }
    [[nodiscard]] double get(int row, int column) const { return mRawData[column * 4 + row]; }
    void set(int row, int column, double value) { mRawData[column * 4 + row] = value; }

    // Copies 16 numbers starting at `index` of `source`, column by column, or
    // row by row when `transpose` is set. Throws std::out_of_range when the
    // source holds fewer than index + 16 numbers; the matrix is then unchanged.
    void copyRawDataFrom(std::span<const double> source, std::size_t index = 0, bool transpose = false);
    // Writes the 16 numbers into `target` from `index` on, column by column
    // (row by row when transposed). Throws std::out_of_range when they do not fit.
    void copyRawDataTo(std::span<double> target, std::size_t index = 0, bool transpose = false) const;
    void copyFrom(const Matrix3D& source) { *this = source; }
    [[nodiscard]] Matrix3D clone() const { return *this; }

    // This map followed by `lhs` (this = lhs · this).
    void append(const Matrix3D& lhs);
    // `rhs` followed by this map (this = this · rhs).
    void prepend(const Matrix3D& rhs);
    void transpose();

    // M·(x, y, z, w) as {x', y', z', w'}.
    [[nodiscard]] std::array<double, 4> transformVector(double x, double y, double z, double w = 1.0) const;

    friend bool operator==(const Matrix3D&, const Matrix3D&) = default;

private:
    [[nodiscard]] static RawData multiply(const RawData& left, const RawData& right);

    RawData mRawData{};
};

}  // namespace platform
