/*
 * Checks the drawing state that a RenderSupport carries through a frame: projection, model-view
 * matrix with its stack, blend mode and draw count. Each test builds a fresh object, so no GPU
 * context is needed and no state leaks between tests. Matrices are judged mostly by where they
 * send a point, which shows the order of multiplication as well as the values.
 */
#include "engine/core/RenderSupport.h"

#include "engine/errors/RangeError.h"
#include "engine/utils/MatrixUtil.h"
#include "support/TestBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace engine {
namespace {

using platform::Matrix;
using platform::Point;

Point map(const Matrix& m, double x, double y) {
    return MatrixUtil::transformCoords(m, x, y);
}

TEST(RenderSupport, ProjectionMapsTheTargetOntoClipSpace) {
    RenderSupport support;
    EXPECT_EQ(map(support.projectionMatrix(), 0, 0), Point(-1, 1));
    EXPECT_EQ(map(support.projectionMatrix(), 400, 300), Point(1, -1));

    support.setOrthographicProjection(0, 0, 480, 320);
    const Matrix& p = support.projectionMatrix();
    // The scale is 2 / 480 across and -2 / 320 down; the minus sign turns the y axis, which grows
    // downwards on the stage, into upward clip space.
    EXPECT_DOUBLE_EQ(p.a, 1.0 / 240);
    EXPECT_DOUBLE_EQ(p.d, -1.0 / 160);
    EXPECT_DOUBLE_EQ(p.tx, -1);
    EXPECT_DOUBLE_EQ(p.ty, 1);

    support.setOrthographicProjection(100, 50, 200, 100);
    // The last two arguments are a size, not a corner: the far corner is 100 + 200 = 300 and 50 +
    // 100 = 150.
    EXPECT_EQ(map(support.projectionMatrix(), 100, 50), Point(-1, 1));
    EXPECT_EQ(map(support.projectionMatrix(), 300, 150), Point(1, -1));
}

TEST(RenderSupport, MatrixStackSavesAndRestoresTheModelView) {
    RenderSupport support;
    support.translateMatrix(10, 20);
    support.pushMatrix();
    support.scaleMatrix(2, 3);
    // Prepended: the scale applies to a point first, then the translation.
    EXPECT_EQ(map(support.modelViewMatrix(), 1, 1), Point(12, 23));
    support.pushMatrix();
    support.rotateMatrix(std::numbers::pi / 2);
    // (1, 0) turns to (0, 1), scales to (0, 3) and moves to (10, 23). The tolerance is needed
    // because the cosine of pi / 2 is not exactly zero in doubles.
    const Point turned = map(support.modelViewMatrix(), 1, 0);
    EXPECT_NEAR(turned.x, 10, 1e-12);
    EXPECT_NEAR(turned.y, 23, 1e-12);
    EXPECT_EQ(support.matrixStackSize(), 2);
    support.popMatrix();
    EXPECT_EQ(support.modelViewMatrix(), Matrix(2, 0, 0, 3, 10, 20));
    support.popMatrix();
    EXPECT_EQ(support.modelViewMatrix(), Matrix(1, 0, 0, 1, 10, 20));
    // Popping an empty stack throws and must leave the current matrix as it was.
    EXPECT_THROW(support.popMatrix(), RangeError);
    EXPECT_EQ(support.modelViewMatrix(), Matrix(1, 0, 0, 1, 10, 20));
}

TEST(RenderSupport, TransformMatrixPrependsTheObjectsMatrix) {
    RenderSupport support;
    support.translateMatrix(100, 0);
    auto box = std::make_shared<lumiva_test::TestBox>(1, 1);
    box->setScaleX(2);
    box->setY(5);
    support.transformMatrix(*box);
    EXPECT_EQ(support.modelViewMatrix(), Matrix(2, 0, 0, 1, 100, 5));

    Matrix m(1, 0, 0, 1, 0, 7);
    RenderSupport::transformMatrixForObject(m, *box);
    // The static form changes the matrix it is given, not the support: 7 + 5 = 12.
    EXPECT_EQ(m, Matrix(2, 0, 0, 1, 0, 12));

    // Model-view first, then projection.
    const Matrix& mvp = support.mvpMatrix();
    EXPECT_EQ(map(mvp, 0, 0), map(support.projectionMatrix(), 100, 5));
    EXPECT_DOUBLE_EQ(support.mvpMatrix3D().get(0, 3), mvp.tx);
}

TEST(RenderSupport, AutoBlendModeKeepsTheModeInForce) {
    RenderSupport support;
    EXPECT_EQ(support.blendMode(), "normal");
    support.setBlendMode("add");
    support.setBlendMode("auto");
    EXPECT_EQ(support.blendMode(), "add");
}

TEST(RenderSupport, NextFrameResetsMatricesBlendModeAndDrawCount) {
    RenderSupport support;
    support.translateMatrix(5, 5);
    support.pushMatrix();
    support.setBlendMode("screen");
    support.raiseDrawCount(3);
    support.raiseDrawCount();
    EXPECT_EQ(support.drawCount(), 4);
    // One matrix is still pushed here, so the reset must also empty the stack.
    support.nextFrame();
    EXPECT_EQ(support.matrixStackSize(), 0);
    EXPECT_EQ(support.modelViewMatrix(), Matrix());
    EXPECT_EQ(support.blendMode(), "normal");
    EXPECT_EQ(support.drawCount(), 0);
}

}  // namespace
}  // namespace engine
