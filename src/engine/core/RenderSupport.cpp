#include "engine/core/RenderSupport.h"

#include "engine/display/DisplayObject.h"
#include "engine/errors/RangeError.h"
#include "engine/utils/MatrixUtil.h"

namespace engine {

RenderSupport::RenderSupport() {
    loadIdentity();
    setOrthographicProjection(0.0, 0.0, 400.0, 300.0);
}

void RenderSupport::setOrthographicProjection(double x, double y, double width, double height) {
    mProjectionMatrix.setTo(2.0 / width, 0.0, 0.0, -2.0 / height, -(2.0 * x + width) / width,
                            (2.0 * y + height) / height);
}

void RenderSupport::loadIdentity() {
    mModelViewMatrix.identity();
}

void RenderSupport::resetMatrix() {
    mMatrixStackSize = 0;
    loadIdentity();
}

void RenderSupport::pushMatrix() {
    if (static_cast<int>(mMatrixStack.size()) < mMatrixStackSize + 1) mMatrixStack.emplace_back();
    mMatrixStack[static_cast<std::size_t>(mMatrixStackSize)] = mModelViewMatrix;
    ++mMatrixStackSize;
}

void RenderSupport::popMatrix() {
    if (mMatrixStackSize <= 0) throw RangeError("Matrix stack is empty: popMatrix without pushMatrix");
    --mMatrixStackSize;
    mModelViewMatrix = mMatrixStack[static_cast<std::size_t>(mMatrixStackSize)];
}

void RenderSupport::translateMatrix(double dx, double dy) {
    MatrixUtil::prependTranslation(mModelViewMatrix, dx, dy);
}

void RenderSupport::rotateMatrix(double angle) {
    MatrixUtil::prependRotation(mModelViewMatrix, angle);
}

void RenderSupport::scaleMatrix(double sx, double sy) {
    MatrixUtil::prependScale(mModelViewMatrix, sx, sy);
}

void RenderSupport::prependMatrix(const platform::Matrix& matrix) {
    MatrixUtil::prependMatrix(mModelViewMatrix, matrix);
}

void RenderSupport::transformMatrix(DisplayObject& object) {
    MatrixUtil::prependMatrix(mModelViewMatrix, object.transformationMatrix());
}

void RenderSupport::transformMatrixForObject(platform::Matrix& matrix, DisplayObject& object) {
    MatrixUtil::prependMatrix(matrix, object.transformationMatrix());
}

const platform::Matrix& RenderSupport::mvpMatrix() {
    mMvpMatrix = mModelViewMatrix;
    mMvpMatrix.concat(mProjectionMatrix);
    return mMvpMatrix;
}

const platform::Matrix3D& RenderSupport::mvpMatrix3D() {
    MatrixUtil::convertTo3D(mvpMatrix(), &mMvpMatrix3D);
    return mMvpMatrix3D;
}

void RenderSupport::setProjectionMatrix(const platform::Matrix& matrix) {
    mProjectionMatrix = matrix;
}

void RenderSupport::setBlendMode(std::string_view blendMode) {
    if (blendMode != BlendMode::AUTO) mBlendMode.assign(blendMode);
}

void RenderSupport::nextFrame() {
    resetMatrix();
    mBlendMode = BlendMode::NORMAL;
    mDrawCount = 0;
}

}  // namespace engine
