/*
 * Checks the 2D matrix helpers partly against hand-computed numbers and partly against each other.
 * Prepending a matrix is first proved on points; the translation, scale, rotation and skew steps
 * are then compared with that general operation, so they rely on it being right. The skew that
 * acts after the current map is compared with the matrix's own concat instead. Conversion to 3D is
 * checked by raw layout and by mapping a point.
 */
#include "engine/utils/MatrixUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

using engine::MatrixUtil;
using platform::Matrix;
using platform::Matrix3D;
using platform::Point;

constexpr double kPi = std::numbers::pi;

void expectNear(const Point& actual, const Point& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

void expectNear(const Matrix& actual, const Matrix& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.a, expected.a, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.c, expected.c, tolerance);
    EXPECT_NEAR(actual.d, expected.d, tolerance);
    EXPECT_NEAR(actual.tx, expected.tx, tolerance);
    EXPECT_NEAR(actual.ty, expected.ty, tolerance);
}

// The identity shows an operation on its own. The others carry translations and unequal or turned
// axes, so multiplying in the wrong order gives visibly different numbers.
const Matrix kBases[] = {
    {},
    {2, 0, 0, 3, 5, -7},
    {0.3, -2, 4, 0.1, 100, -50},
    {std::cos(1.0), std::sin(1.0), -std::sin(1.0), std::cos(1.0), -4, 9},
};

const Point kPoints[] = {{0, 0}, {1, 0}, {0, 1}, {-3.5, 7.25}};

// The x axis turns by skewY and the y axis by skewX, so equal angles give a plain rotation.
// Neither axis changes length.
Matrix skewMatrix(double skewX, double skewY) {
    return {std::cos(skewY), std::sin(skewY), -std::sin(skewX), std::cos(skewX), 0, 0};
}

TEST(MatrixUtil, TransformCoords) {
    // Starts at values that are not the answer, so a helper that returns the point but leaves the
    // output argument alone is caught.
    Point result(99, 99);
    const Point returned = MatrixUtil::transformCoords(Matrix(1, 0, 0, 1, 5, 7), 2, 3, &result);
    EXPECT_EQ(result, Point(7, 10));
    EXPECT_EQ(returned, Point(7, 10));

    // The coefficients are all different, so a swapped pair changes the result: x = 2*-1 + 5*2 +
    // 11 = 19 and y = 3*-1 + 7*2 + 13 = 24.
    const Matrix m(2, 3, 5, 7, 11, 13);
    EXPECT_EQ(MatrixUtil::transformCoords(m, -1, 2), m.transformPoint({-1, 2}));
}

TEST(MatrixUtil, PrependMatrixAppliesPrepFirstAndConcatTheOpposite) {
    for (const Matrix& m : kBases) {
        for (const Matrix& n : kBases) {
            Matrix prepended = m;
            MatrixUtil::prependMatrix(prepended, n);
            Matrix concatenated = m;
            concatenated.concat(n);
            for (const Point& p : kPoints) {
                SCOPED_TRACE(testing::Message() << "m.a=" << m.a << " n.a=" << n.a << " p=" << p.x << "," << p.y);
                expectNear(prepended.transformPoint(p), m.transformPoint(n.transformPoint(p)));
                expectNear(concatenated.transformPoint(p), n.transformPoint(m.transformPoint(p)));
            }
        }
    }

    Matrix self(1, 2, 3, 4, 5, 6);
    // Both arguments are the same object, so every input has to be read before it is overwritten.
    // The new a is 1*1 + 3*2 = 7; using that 7 as the old a would spoil c, which must be 1*3 + 3*4
    // = 15. Small integers are exact, hence tolerance 0.
    MatrixUtil::prependMatrix(self, self);
    expectNear(self, {7, 10, 15, 22, 28, 40}, 0);
}

// Each prepend operation must equal prepending the elementary matrix of its step.
TEST(MatrixUtil, PrependStepsEqualPrependingTheirMatrix) {
    struct Case {
        const char* name;
        std::function<void(Matrix&)> apply;
        Matrix step;
    };
    // The step matrix is written out by hand next to the call it describes. Rows run on every
    // base, because on the identity alone prepending and appending give the same result.
    const Case kCases[] = {
        {"translation", [](Matrix& m) { MatrixUtil::prependTranslation(m, 6, -2); }, {1, 0, 0, 1, 6, -2}},
        {"scale", [](Matrix& m) { MatrixUtil::prependScale(m, 2, -0.5); }, {2, 0, 0, -0.5, 0, 0}},
        {"rotation", [](Matrix& m) { MatrixUtil::prependRotation(m, kPi / 3); },
         {std::cos(kPi / 3), std::sin(kPi / 3), -std::sin(kPi / 3), std::cos(kPi / 3), 0, 0}},
        {"skew", [](Matrix& m) { MatrixUtil::prependSkew(m, 0.4, -0.9); }, skewMatrix(0.4, -0.9)},
    };
    for (const Case& c : kCases) {
        for (const Matrix& base : kBases) {
            SCOPED_TRACE(testing::Message() << c.name << " base.a=" << base.a);
            Matrix actual = base;
            c.apply(actual);
            Matrix expected = base;
            MatrixUtil::prependMatrix(expected, c.step);
            expectNear(actual, expected);
        }
    }
}

TEST(MatrixUtil, SkewAppliesAfterTheCurrentMap) {
    for (const Matrix& base : kBases) {
        SCOPED_TRACE(testing::Message() << "base.a=" << base.a);
        Matrix actual = base;
        MatrixUtil::skew(actual, 0.4, -0.9);
        Matrix expected = base;
        expected.concat(skewMatrix(0.4, -0.9));
        expectNear(actual, expected);
    }

    // skewY turns the x axis, skewX the y axis.
    Matrix m;
    // With skewY at a quarter turn the x axis lands on the y axis, which itself stays put, so both
    // unit points map to (0, 1). Swapping the two angles would give different points.
    MatrixUtil::skew(m, 0, kPi / 2);
    expectNear(m.transformPoint({1, 0}), {0, 1});
    expectNear(m.transformPoint({0, 1}), {0, 1});
}

TEST(MatrixUtil, ConvertTo3DPlacesTheSixValues) {
    const Matrix m(2, 3, 5, 7, 11, 13);
    Matrix3D result;
    // Fills all sixteen cells with a value the result does not contain, so a cell the conversion
    // forgets to write stays visible.
    result.copyRawDataFrom(std::vector<double>(16, 42.0));
    const Matrix3D returned = MatrixUtil::convertTo3D(m, &result);
    // Each row of this list is one column of the matrix: the translation sits in elements 12 and
    // 13, and z passes through unchanged.
    const Matrix3D::RawData expected = {2, 3, 0, 0,  //
                                        5, 7, 0, 0,  //
                                        0, 0, 1, 0,  //
                                        11, 13, 0, 1};
    EXPECT_EQ(result.rawData(), expected);
    EXPECT_EQ(returned, result);

    // The 4×4 form maps (x, y, 0, 1) like the 2D matrix.
    const auto mapped = MatrixUtil::convertTo3D(m).transformVector(-1, 2, 0);
    EXPECT_EQ(Point(mapped[0], mapped[1]), m.transformPoint({-1, 2}));

    // A later conversion starts from nothing of the earlier one.
    const Matrix3D identity = MatrixUtil::convertTo3D(Matrix());
    EXPECT_EQ(identity, Matrix3D());
}

}  // namespace
