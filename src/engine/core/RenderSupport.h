#pragma once

#include "engine/display/BlendMode.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Matrix3D.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DisplayObject;

// The render state carried through one walk of the display tree: the
// projection and model-view matrices with a stack of saved model-views, and
// the blend mode in force. Every display object's render(support, parentAlpha)
// receives it.
//
// This class holds the CPU side only: the matrix stack and blend-mode rules
// that the tree's traversal relies on. Quad batching, clipping, render
// targets and GPU clears are added by the renderer on top of these members;
// until then finishQuadBatch() is a hook with nothing to draw.
class RenderSupport {
public:
    RenderSupport();
    RenderSupport(const RenderSupport&) = delete;
    RenderSupport& operator=(const RenderSupport&) = delete;
    virtual ~RenderSupport() = default;

    // Maps (x, y) to clip space (-1, 1) and (x + width, y + height) to
    // (1, -1); y grows downwards on screen. Units: target points.
    virtual void setOrthographicProjection(double x, double y, double width, double height);

    virtual void loadIdentity();
    // Empties the matrix stack, then loads the identity.
    virtual void resetMatrix();
    virtual void pushMatrix();
    // Throws RangeError when no pushed matrix is left (pushes and pops must
    // balance).
    virtual void popMatrix();

    // Each prepends its step to the model-view: the step applies to a point
    // first, then the matrix that was there.
    virtual void translateMatrix(double dx, double dy);
    virtual void rotateMatrix(double angle);  // radians
    virtual void scaleMatrix(double sx, double sy);
    virtual void prependMatrix(const platform::Matrix& matrix);
    // Prepends the object's transformation matrix (its space into its parent's).
    virtual void transformMatrix(DisplayObject& object);
    static void transformMatrixForObject(platform::Matrix& matrix, DisplayObject& object);

    // Model-view followed by projection, in a member overwritten by the next call.
    [[nodiscard]] virtual const platform::Matrix& mvpMatrix();
    [[nodiscard]] virtual const platform::Matrix3D& mvpMatrix3D();
    [[nodiscard]] const platform::Matrix& modelViewMatrix() const { return mModelViewMatrix; }
    [[nodiscard]] const platform::Matrix& projectionMatrix() const { return mProjectionMatrix; }
    virtual void setProjectionMatrix(const platform::Matrix& matrix);

    // Never "auto": setting "auto" keeps the mode in force, so an object in
    // "auto" draws in its parent's mode.
    [[nodiscard]] const std::string& blendMode() const { return mBlendMode; }
    virtual void setBlendMode(std::string_view blendMode);

    // Draws the quads collected so far. Nothing is collected yet on the CPU side.
    virtual void finishQuadBatch() {}
    // Starts a frame: empty matrix stack, identity model-view, blend mode
    // "normal", draw count 0.
    virtual void nextFrame();

    virtual void raiseDrawCount(int count = 1) { mDrawCount += count; }
    [[nodiscard]] int drawCount() const { return mDrawCount; }
    // Matrices currently saved by pushMatrix.
    [[nodiscard]] int matrixStackSize() const { return mMatrixStackSize; }

private:
    platform::Matrix mProjectionMatrix;
    platform::Matrix mModelViewMatrix;
    platform::Matrix mMvpMatrix;       // result object of mvpMatrix()
    platform::Matrix3D mMvpMatrix3D;   // result object of mvpMatrix3D()
    std::vector<platform::Matrix> mMatrixStack;  // grows, never shrinks
    int mMatrixStackSize = 0;
    int mDrawCount = 0;
    std::string mBlendMode = BlendMode::NORMAL;  // never "auto"
};

}  // namespace engine
