/*
 * Tests the 4 by 4 matrix: its raw data layout, with and without transposing, the bounds of
 * copying from and to vectors, and the order in which appended and prepended matrices act. Small
 * helpers build matrices whose effect on a point can be worked out by hand.
 */
#include "platform/geom/Matrix3D.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

using platform::Matrix3D;

// Each value equals its own index, so a misplaced element tells where it came from.
std::array<double, 16> countingData() {
    std::array<double, 16> data{};
    std::iota(data.begin(), data.end(), 0.0);
    return data;
}

// The offsets go into the last column, so points are treated as column vectors.
Matrix3D translation(double x, double y, double z) {
    Matrix3D m;
    m.set(0, 3, x);
    m.set(1, 3, y);
    m.set(2, 3, z);
    return m;
}

Matrix3D scaling(double sx, double sy, double sz) {
    Matrix3D m;
    m.set(0, 0, sx);
    m.set(1, 1, sy);
    m.set(2, 2, sz);
    return m;
}

TEST(Matrix3D, StartsAsIdentity) {
    const Matrix3D m;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(m.get(row, column), row == column ? 1.0 : 0.0);
        }
    }
}

TEST(Matrix3D, RawDataIsColumnByColumn) {
    const auto data = countingData();
    struct Case { bool transpose; int row; int column; double expected; };
    // Without transposing, an element is at column * 4 + row, so (3,2) holds 2 * 4 + 3 = 11.
    // Transposed it is at row * 4 + column, which gives 3 * 4 + 2 = 14.
    constexpr Case kCases[] = {
        {false, 0, 0, 0}, {false, 1, 0, 1}, {false, 0, 1, 4}, {false, 0, 3, 12}, {false, 3, 2, 11},
        {true, 0, 0, 0},  {true, 1, 0, 4},  {true, 0, 1, 1},  {true, 0, 3, 3},   {true, 3, 2, 14},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "transpose=" << c.transpose << " (" << c.row << "," << c.column << ")");
        Matrix3D m;
        m.copyRawDataFrom(data, 0, c.transpose);
        EXPECT_EQ(m.get(c.row, c.column), c.expected);

        // Copying out with the same flag must undo the copying in, whichever layout was used.
        std::array<double, 16> back{};
        m.copyRawDataTo(back, 0, c.transpose);
        EXPECT_EQ(back, data);
    }
}

TEST(Matrix3D, CopyRawDataFromAnOffsetAndRefusesShortVectors) {
    std::vector<double> source(20, 0.0);
    // The first 4 of the 20 values are padding, so offset 4 leaves exactly the 16 needed and
    // offset 5 only 15.
    for (int i = 0; i < 16; ++i) source[static_cast<std::size_t>(i) + 4] = i;
    Matrix3D m;
    m.copyRawDataFrom(source, 4);
    EXPECT_EQ(m.rawData(), countingData());

    const Matrix3D before = m;
    EXPECT_THROW(m.copyRawDataFrom(source, 5), std::out_of_range);
    EXPECT_THROW(m.copyRawDataFrom(std::vector<double>(15, 9.0)), std::out_of_range);
    // An offset past the end is a case of its own: the unsigned difference of size and offset
    // would wrap round to a huge number.
    EXPECT_THROW(m.copyRawDataFrom(source, 100), std::out_of_range);
    // A refused copy must leave the matrix as it was, not half overwritten.
    EXPECT_EQ(m, before);

    std::array<double, 16> target{};
    EXPECT_THROW(m.copyRawDataTo(target, 1), std::out_of_range);
}

TEST(Matrix3D, AppendAppliesAfterPrependBefore) {
    const Matrix3D move = translation(10, 20, 30);
    const Matrix3D grow = scaling(2, 3, 4);

    Matrix3D appended = move;
    appended.append(grow);  // move, then grow
    // The offset is scaled too: (1 + 10) * 2 = 22, (1 + 20) * 3 = 63 and (1 + 30) * 4 = 124.
    EXPECT_EQ(appended.transformVector(1, 1, 1), (std::array<double, 4>{22, 63, 124, 1}));

    Matrix3D prepended = move;
    prepended.prepend(grow);  // grow, then move
    // Here only the point is scaled: 1 * 2 + 10 = 12, 1 * 3 + 20 = 23 and 1 * 4 + 30 = 34.
    EXPECT_EQ(prepended.transformVector(1, 1, 1), (std::array<double, 4>{12, 23, 34, 1}));

    Matrix3D self = move;
    // The argument is the matrix being changed, so the product must not read elements it has
    // already overwritten. Moving twice by 10 gives 20.
    self.append(self);
    EXPECT_EQ(self.transformVector(0, 0, 0), (std::array<double, 4>{20, 40, 60, 1}));
}

TEST(Matrix3D, TransposeSwapsRowsAndColumns) {
    Matrix3D m;
    m.copyRawDataFrom(countingData());
    // Works on a copy, so that the untouched matrix remains for the comparison.
    Matrix3D t = m;
    t.transpose();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) EXPECT_EQ(t.get(row, column), m.get(column, row));
    }
}

}  // namespace
