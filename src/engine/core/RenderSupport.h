#pragma once

#include "engine/display/BlendMode.h"
#include "engine/textures/TextureSmoothing.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Matrix3D.h"

#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Program3D;
}

namespace engine {

class DisplayObject;
class Quad;
class QuadBatch;
class Texture;

// The render state carried through one walk of the display tree: the
// projection and model-view matrices with a stack of saved model-views, and
// the blend mode in force. Every display object's render(support, parentAlpha)
// receives it.
//
// Drawing is deferred: a quad asks batchQuad to join the current batch of
// the pool; only when the next quad cannot join (another texture, smoothing,
// tint or blend mode, or a full batch), when the clip, projection or render
// target changes, or at the end of the frame is the batch drawn
// (finishQuadBatch), with one draw call, and the next batch of the pool
// becomes current. The pool keeps its batches (and their GPU buffers) from
// frame to frame and is trimmed only when it has grown past 15 batches and
// more than half of them stayed idle.
//
// Clip rectangles are in target coordinates; each pushed one is intersected
// with the one below and applied as the scissor rectangle in target pixels.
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

    // premultipliedAlpha: the factors of the blend mode in force.
    virtual void applyBlendMode(bool premultipliedAlpha);
    // Sets the context's blend factors for the mode ("Invalid blend mode"
    // for an unknown name); needs a GPU context (MissingContextError).
    static void setBlendFactors(bool premultipliedAlpha, std::string_view blendMode = "normal");
    static void setDefaultBlendFactors(bool premultipliedAlpha);

    // Null: the back buffer. Setting draws the pending batch into the old
    // target first.
    [[nodiscard]] Texture* renderTarget() const { return mRenderTarget.get(); }
    virtual void setRenderTarget(std::shared_ptr<Texture> target);

    // Returns the stored, intersected rectangle (owned by the stack).
    virtual const platform::Rectangle& pushClipRect(const platform::Rectangle& rectangle);
    virtual void popClipRect();
    virtual void applyClipRect();
    [[nodiscard]] int clipRectStackSize() const { return mClipRectStackSize; }

    // Adds the quad, transformed by the model-view matrix, to the current
    // batch; finishes the batch first when the quad cannot join it.
    virtual void batchQuad(Quad& quad, double parentAlpha, Texture* texture = nullptr,
                           std::string_view smoothing = {});
    // The same for a smoothing already known as a mode (an image's).
    void batchQuad(Quad& quad, double parentAlpha, Texture* texture, TextureSmoothing::Mode smoothing);
    virtual void batchQuadBatch(QuadBatch& quadBatch, double parentAlpha);
    // Draws the current batch if it holds quads and moves on to the next.
    virtual void finishQuadBatch();
    // Starts a frame: empty matrix stack, identity model-view, pool trimmed
    // and rewound, blend mode "normal", draw count 0.
    virtual void nextFrame();
    // Clears the current render target of the engine's context; colour
    // 0xRRGGBB, alpha 0..1. MissingContextError without a context.
    static void clear(std::uint32_t color = 0, double alpha = 0.0);
    // Assembles both texts (shader assembly) and uploads them into `program`,
    // or into a new program of the engine's context when none is given.
    // MissingContextError without a context; Error with the assembler's
    // message for bad text.
    static std::unique_ptr<platform::Program3D> assembleShader(std::string_view vertexShader,
                                                               std::string_view fragmentShader,
                                                               platform::Program3D* program = nullptr);
    // "<2d,clamp,linear,mipnone>" and its like.
    [[nodiscard]] static std::string getTextureLookupFlags(std::string_view format, bool mipMapping,
                                                           bool repeat = false,
                                                           std::string_view smoothing = "bilinear");
    // Releases the pool's batches.
    virtual void dispose();
    [[nodiscard]] int numQuadBatches() const { return static_cast<int>(mQuadBatches.size()); }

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
    BlendMode::Mode mBlendModeId = BlendMode::Mode::NORMAL;  // mBlendMode as batching compares it
    std::shared_ptr<Texture> mRenderTarget;      // null: the back buffer
    std::vector<platform::Rectangle> mClipRectStack;  // grows, never shrinks
    int mClipRectStackSize = 0;
    std::vector<std::shared_ptr<QuadBatch>> mQuadBatches;
    int mCurrentQuadBatchID = 0;

    void trimQuadBatches();
};

}  // namespace engine
