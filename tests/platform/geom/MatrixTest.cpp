/*
 * Checks 2D affine maps mostly by what they do to points, not by their six numbers. The
 * concatenation and inversion tests run one shared list of regular matrices against one list of
 * points, within 1e-9. Cases made of small integers use a tolerance of 0, since doubles hold them
 * exactly. Inversion has tests of its own where the determinant underflows or is zero, and there
 * the result must still be finite.
 */
#include "platform/geom/Matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using platform::Matrix;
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

bool isFinite(const Matrix& m) {
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// Each entry must stay invertible, because the inversion test undoes all of them; the last has
// determinant 0.3·0.1 + 2·4 = 8.03. The static list is built once, so the returned reference stays
// valid.
const std::vector<Matrix>& sampleMatrices() {
    static const std::vector<Matrix> matrices = {
        {},
        {2, 0, 0, 3, 5, -7},
        {0, 1, -1, 0, 10, 20},
        {1.5, 0.25, -0.75, 2, -3, 4},
        {-1, 0, 0, 1, 0, 0},
        {0.3, -2, 4, 0.1, 100, -50},
    };
    return matrices;
}

const Point kPoints[] = {{0, 0}, {1, 0}, {0, 1}, {-3.5, 7.25}};

TEST(Matrix, MapsPointsByTheAffineFormula) {
    // Six different primes make a swapped coefficient visible: the point goes to (23, 30), and to
    // (12, 17) without the translation.
    const Matrix m(2, 3, 5, 7, 11, 13);
    expectNear(m.transformPoint({1, 2}), {2 * 1 + 5 * 2 + 11, 3 * 1 + 7 * 2 + 13}, 0);
    expectNear(m.deltaTransformPoint({1, 2}), {2 * 1 + 5 * 2, 3 * 1 + 7 * 2}, 0);
}

TEST(Matrix, ConcatAppliesTheOldMapFirst) {
    for (const Matrix& first : sampleMatrices()) {
        for (const Matrix& second : sampleMatrices()) {
            Matrix combined = first;
            combined.concat(second);
            for (const Point& p : kPoints) {
                SCOPED_TRACE(testing::Message() << "first.a=" << first.a << " second.a=" << second.a
                                                << " p=" << p.x << "," << p.y);
                expectNear(combined.transformPoint(p), second.transformPoint(first.transformPoint(p)));
            }
        }
    }
}

TEST(Matrix, ConcatWithItselfReadsTheOldValues) {
    Matrix m(1, 2, 3, 4, 5, 6);
    // The argument is the object being written. With b = 1·2 + 2·4 = 10, an a already overwritten
    // by 7 would give 7·2 + 2·4 = 22 instead.
    m.concat(m);
    expectNear(m, {7, 10, 15, 22, 28, 40}, 0);
}

TEST(Matrix, ScaleRotateTranslateApplyAfterTheCurrentMap) {
    Matrix m;
    m.translate(10, 0);
    m.rotate(kPi / 2);  // (10, 0) turns to (0, 10)
    m.scale(2, 3);      // then to (0, 30)
    expectNear(m.transformPoint({0, 0}), {0, 30});
    expectNear(m.transformPoint({1, 0}), {0, 33});  // (11,0) -> (0,11) -> (0,33)
}

TEST(Matrix, InvertUndoesTheMap) {
    for (const Matrix& m : sampleMatrices()) {
        Matrix inverse = m;
        inverse.invert();
        for (const Point& p : kPoints) {
            SCOPED_TRACE(testing::Message() << "a=" << m.a << " p=" << p.x << "," << p.y);
            expectNear(inverse.transformPoint(m.transformPoint(p)), p);
            expectNear(m.transformPoint(inverse.transformPoint(p)), p);
        }
    }
}

TEST(Matrix, InvertOfTinyButRegularMatrixIsTheTrueInverse) {
    // a·d underflows to 0 here although the matrix is regular.
    Matrix m(1e-200, 0, 0, 1e-200, 1e-200, 0);
    // Dividing by a determinant of 0 would give infinities. The expected tx is -1e-200 · 1e200 =
    // -1.
    m.invert();
    EXPECT_DOUBLE_EQ(m.a, 1e200);
    EXPECT_DOUBLE_EQ(m.d, 1e200);
    EXPECT_DOUBLE_EQ(m.tx, -1.0);
    EXPECT_DOUBLE_EQ(m.b, 0.0);
    EXPECT_DOUBLE_EQ(m.c, 0.0);
}

TEST(Matrix, InvertOfSingularMatrixGivesAFinitePseudoInverse) {
    struct Case { const char* name; Matrix m; };
    // In the last case 1e-300 squared underflows to 0, while its reciprocal 1e300 is still finite.
    const Case kCases[] = {
        {"scaleX 0", {0, 0, 0, 2, 30, 40}},
        {"scaleY 0", {3, 0, 0, 0, -5, 8}},
        {"rotated, scaleY 0", {std::cos(0.7) * 2, std::sin(0.7) * 2, 0, 0, 1, 2}},
        {"both axes parallel", {1, 2, 2, 4, 3, -3}},
        {"all zero", {0, 0, 0, 0, 12, 34}},
        {"tiny rank 1", {1e-300, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Matrix pseudo = c.m;
        pseudo.invert();
        ASSERT_TRUE(isFinite(pseudo));
        // Points the matrix can reach map back onto points with that image.
        for (const Point& p : kPoints) {
            // A singular matrix merges points, so p itself cannot be recovered and only its image
            // is compared. With "scaleX 0", (-3.5, 7.25) goes to (30, 54.5), and back must land
            // there again.
            const Point image = c.m.transformPoint(p);
            const Point back = c.m.transformPoint(pseudo.transformPoint(image));
            expectNear(back, image, 1e-9 * (1 + std::abs(image.x) + std::abs(image.y)));
        }
    }

    Matrix collapsed(0, 0, 0, 0, 12, 34);
    collapsed.invert();
    expectNear(collapsed.transformPoint({99, -7}), {0, 0}, 0);

    // Scale (0, 2) about (30, 40): y maps back exactly, x to the local origin.
    Matrix flat(0, 0, 0, 2, 30, 40);
    flat.invert();
    // y comes back as (50 - 40) / 2 = 5; the 55 is lost.
    expectNear(flat.transformPoint({55, 50}), {0, 5});
}

}  // namespace
