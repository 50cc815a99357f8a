/*
 * Turns a stream of quads into GPU draw calls while tracking matrices, clip rectangles, blend mode
 * and render target. batchQuad and batchQuadBatch add to the batch at mCurrentQuadBatchID;
 * finishQuadBatch draws it and moves the index on, and nextFrame rewinds the index. Changes of
 * clip, projection or target go through applyClipRect, which draws what is pending before it
 * touches the scissor rectangle. Both stacks keep their depth in a counter beside the vector, so a
 * pop leaves the slot allocated for the next push. The GPU context is looked up through Engine at
 * each use and not stored here.
 */
#include "engine/core/RenderSupport.h"

#include "engine/core/Engine.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/Error.h"
#include "engine/errors/MissingContextError.h"
#include "engine/errors/RangeError.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/RectangleUtil.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/Program3D.h"
#include "shader_assembler/ShaderAssembler.h"

namespace engine {

namespace {

// Scratch objects of applyClipRect; main thread only.
platform::Point sPoint;
platform::Rectangle sClipRect;
platform::Rectangle sScissorRect;

}  // namespace

RenderSupport::RenderSupport() {
    // The first batch must exist before setOrthographicProjection runs: that call reaches
    // finishQuadBatch through applyClipRect, which indexes the pool at 0 without a size check.
    mQuadBatches.push_back(std::make_shared<QuadBatch>());
    loadIdentity();
    setOrthographicProjection(0.0, 0.0, 400.0, 300.0);
}

void RenderSupport::setOrthographicProjection(double x, double y, double width, double height) {
    // For (0, 0, 400, 300) this gives scales 0.005 and -0.00667 and offsets -1 and 1, so the point
    // (400, 300) lands on (1, -1). A width or height of zero would divide by zero.
    mProjectionMatrix.setTo(2.0 / width, 0.0, 0.0, -2.0 / height, -(2.0 * x + width) / width,
                            (2.0 * y + height) / height);
    // The scissor rectangle is derived from the projection, so it has to be worked out again for
    // the new matrix.
    applyClipRect();
}

void RenderSupport::loadIdentity() {
    mModelViewMatrix.identity();
}

void RenderSupport::resetMatrix() {
    mMatrixStackSize = 0;
    loadIdentity();
}

void RenderSupport::pushMatrix() {
    // mMatrixStackSize is the live depth, while the vector holds as many slots as the deepest
    // nesting so far; a new slot is added only when that depth is exceeded.
    if (static_cast<int>(mMatrixStack.size()) < mMatrixStackSize + 1) mMatrixStack.emplace_back();
    mMatrixStack[static_cast<std::size_t>(mMatrixStackSize)] = mModelViewMatrix;
    ++mMatrixStackSize;
}

void RenderSupport::popMatrix() {
    // The check comes before the decrement, so an unbalanced pop throws with the stack and the
    // model-view left as they were.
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
    // Works on a copy so that the model-view stays free of the projection; later prepends must go
    // on from the pure model-view.
    mMvpMatrix = mModelViewMatrix;
    mMvpMatrix.concat(mProjectionMatrix);
    return mMvpMatrix;
}

const platform::Matrix3D& RenderSupport::mvpMatrix3D() {
    // Calls mvpMatrix() for its input, so the 2D result object is refreshed by this call as well.
    MatrixUtil::convertTo3D(mvpMatrix(), &mMvpMatrix3D);
    return mMvpMatrix3D;
}

void RenderSupport::setProjectionMatrix(const platform::Matrix& matrix) {
    mProjectionMatrix = matrix;
    applyClipRect();
}

void RenderSupport::setBlendMode(std::string_view blendMode) {
    // Changing the mode does not draw anything by itself. The new mode takes effect when the next
    // quad is compared with the current batch through mBlendModeId, so a mode set and then set
    // back before any quad arrives costs no draw call.
    if (blendMode == BlendMode::AUTO || blendMode == mBlendMode) return;
    mBlendMode.assign(blendMode);
    mBlendModeId = BlendMode::idOf(blendMode);
}

void RenderSupport::nextFrame() {
    resetMatrix();
    // Must run before the index is rewound: trimming reads mCurrentQuadBatchID as the measure of
    // how many batches the finished frame needed.
    trimQuadBatches();
    mCurrentQuadBatchID = 0;
    mBlendMode = BlendMode::NORMAL;
    mBlendModeId = BlendMode::Mode::NORMAL;
    mDrawCount = 0;
}

void RenderSupport::trimQuadBatches() {
    // The current batch counts as used even when it is empty, so at least one batch survives any
    // trimming.
    const int numUsedBatches = mCurrentQuadBatchID + 1;
    const int numTotalBatches = static_cast<int>(mQuadBatches.size());
    // With 20 batches and index 6, 7 are used; 20 is more than 14, so 13 are removed and 7 stay.
    // With 16 batches and index 7, 8 are used and 16 is not more than 16, so the pool is kept.
    if (numTotalBatches > 15 && numTotalBatches > 2 * numUsedBatches) {
        int numToRemove = numTotalBatches - numUsedBatches;
        while (numToRemove-- > 0) {
            // Disposed explicitly before the pool lets go of it, since others could still share
            // the pointer.
            mQuadBatches.back()->dispose();
            mQuadBatches.pop_back();
        }
    }
}

void RenderSupport::applyBlendMode(bool premultipliedAlpha) {
    setBlendFactors(premultipliedAlpha, mBlendMode);
}

void RenderSupport::setBlendFactors(bool premultipliedAlpha, std::string_view blendMode) {
    // The factors are looked up before the context, so an unknown mode name raises its
    // ArgumentError even when there is no context.
    const BlendMode::Factors& factors = BlendMode::getBlendFactors(blendMode, premultipliedAlpha);
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError("Engine context is missing");
    context->setBlendFactors(factors[0], factors[1]);
}

void RenderSupport::setDefaultBlendFactors(bool premultipliedAlpha) {
    setBlendFactors(premultipliedAlpha, BlendMode::NORMAL);
}

void RenderSupport::setRenderTarget(std::shared_ptr<Texture> target) {
    mRenderTarget = std::move(target);
    // Called between the two halves of the switch: the context still draws into the old target,
    // which is where the pending quads belong, while mRenderTarget is already the new one, so the
    // scissor rectangle is scaled to the new target's size.
    applyClipRect();
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError("Engine context is missing");
    if (mRenderTarget) {
        platform::TextureBase* base = mRenderTarget->base();
        if (!base) throw ArgumentError("The render target has no GPU texture");
        context->setRenderToTexture(*base, false, 0, 0);
    } else {
        context->setRenderToBackBuffer();
    }
}

const platform::Rectangle& RenderSupport::pushClipRect(const platform::Rectangle& rectangle) {
    // May reallocate the vector, so a reference returned by an earlier push is usable only until a
    // later push grows the stack. A pop followed by a push also overwrites the slot it refers to.
    if (static_cast<int>(mClipRectStack.size()) < mClipRectStackSize + 1) mClipRectStack.emplace_back();
    platform::Rectangle& stored = mClipRectStack[static_cast<std::size_t>(mClipRectStackSize)];
    stored = rectangle;
    // Intersecting with the entry directly below is enough, because that one was already cut by
    // all those beneath it. Pushing (50, 50, 100, 100) onto (0, 0, 100, 100) stores (50, 50, 50,
    // 50). The slot serves as input and as result.
    if (mClipRectStackSize > 0)
        RectangleUtil::intersect(stored, mClipRectStack[static_cast<std::size_t>(mClipRectStackSize - 1)], &stored);
    ++mClipRectStackSize;
    applyClipRect();
    return stored;
}

void RenderSupport::popClipRect() {
    // A pop without a push is ignored here, unlike popMatrix, which throws.
    if (mClipRectStackSize > 0) {
        --mClipRectStackSize;
        applyClipRect();
    }
}

void RenderSupport::applyClipRect() {
    // Has to come first: the pending quads were added under the previous clip and must be drawn
    // while its scissor rectangle is still set on the context.
    finishQuadBatch();
    platform::Context3D* context = Engine::currentContext();
    // Returning quietly lets a RenderSupport be constructed, and its projection and clips be set,
    // before there is a GPU context.
    if (!context) return;
    if (mClipRectStackSize == 0) {
        context->setScissorRectangle(nullptr);
        return;
    }
    const platform::Rectangle& rect = mClipRectStack[static_cast<std::size_t>(mClipRectStackSize - 1)];
    // Size of the target in pixels. It stays 0 by 0 when there is neither a target texture with a
    // root nor a current engine, and the clip then ends as the one-pixel rectangle below.
    int width = 0;
    int height = 0;
    if (mRenderTarget && mRenderTarget->root()) {
        width = static_cast<int>(mRenderTarget->root()->nativeWidth());
        height = static_cast<int>(mRenderTarget->root()->nativeHeight());
    } else if (Engine* engine = Engine::current()) {
        width = engine->backBufferWidth();
        height = engine->backBufferHeight();
    }
    // Maps the corner to clip space and from there to pixels, with y flipped because clip space
    // grows upwards. With a 400 x 300 projection and an 800 x 600 buffer, the clip (100, 75, 200,
    // 150) has its corner at (-0.5, 0.5), which becomes pixel (200, 150).
    MatrixUtil::transformCoords(mProjectionMatrix, rect.x, rect.y, &sPoint);
    sClipRect.x = (sPoint.x * 0.5 + 0.5) * width;
    sClipRect.y = (0.5 - sPoint.y * 0.5) * height;
    // In the same example the opposite corner (300, 225) maps to (0.5, -0.5) and pixel (600, 450).
    // Two corners describe the box fully only while the projection neither rotates nor skews.
    MatrixUtil::transformCoords(mProjectionMatrix, rect.right(), rect.bottom(), &sPoint);
    sClipRect.setRight((sPoint.x * 0.5 + 0.5) * width);
    sClipRect.setBottom((0.5 - sPoint.y * 0.5) * height);
    RectangleUtil::intersect(sClipRect, platform::Rectangle(0.0, 0.0, width, height), &sScissorRect);
    // A clip that covers less than one pixel in either direction, or lies outside the target, is
    // replaced by a single pixel at the origin. Drawing is therefore not suppressed altogether:
    // that one pixel can still be written.
    if (sScissorRect.width < 1.0 || sScissorRect.height < 1.0) sScissorRect.setTo(0.0, 0.0, 1.0, 1.0);
    context->setScissorRectangle(&sScissorRect);
}

void RenderSupport::batchQuad(Quad& quad, double parentAlpha, Texture* texture, std::string_view smoothing) {
    if (mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)]->isStateChange(
            quad.tinted(), parentAlpha, texture, TextureSmoothing::parse(smoothing), mBlendModeId, 1))
        finishQuadBatch();
    // The index is read again because finishQuadBatch may have moved it. The model-view and
    // parentAlpha are handed over here, quad by quad, so quads from different objects can share
    // one draw call.
    mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)]->addQuad(quad, parentAlpha, texture, smoothing,
                                                                         &mModelViewMatrix, mBlendMode);
}

// Same steps as the overload taking a name, but the comparison needs no parsing of the smoothing;
// the name is looked up only for addQuad.
void RenderSupport::batchQuad(Quad& quad, double parentAlpha, Texture* texture, TextureSmoothing::Mode smoothing) {
    QuadBatch* batch = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    if (batch->isStateChange(quad.tinted(), parentAlpha, texture, smoothing, mBlendModeId, 1)) {
        finishQuadBatch();
        // The pointer still refers to the batch just drawn, so it is fetched again from the
        // advanced index.
        batch = mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)].get();
    }
    batch->addQuad(quad, parentAlpha, texture, TextureSmoothing::nameOf(smoothing), &mModelViewMatrix, mBlendMode);
}

void RenderSupport::batchQuadBatch(QuadBatch& quadBatch, double parentAlpha) {
    // Asks about room for all quads of the incoming batch at once, since it is added whole and not
    // split over two batches.
    if (mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)]->isStateChange(
            quadBatch.tinted(), parentAlpha, quadBatch.texture(), quadBatch.smoothingMode(), mBlendModeId,
            quadBatch.numQuads()))
        finishQuadBatch();
    mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)]->addQuadBatch(quadBatch, parentAlpha,
                                                                              &mModelViewMatrix, mBlendMode);
}

void RenderSupport::finishQuadBatch() {
    QuadBatch& current = *mQuadBatches[static_cast<std::size_t>(mCurrentQuadBatchID)];
    // An empty batch neither counts as a draw nor uses up a place in the pool, so callers can
    // finish as often as they like.
    if (current.numQuads() == 0) return;
    // Only the projection and an alpha of 1.0 are passed, because the model-view and the parent
    // alpha were already given when the quads were added.
    current.renderCustom(mProjectionMatrix, 1.0, {});
    // Emptied right away so that the batch is ready for new quads when the index returns to it in
    // a later frame.
    current.reset();
    ++mCurrentQuadBatchID;
    ++mDrawCount;
    // Keeps the rule that mCurrentQuadBatchID is a valid index, on which the batching methods rely
    // without checking.
    if (static_cast<int>(mQuadBatches.size()) <= mCurrentQuadBatchID)
        mQuadBatches.push_back(std::make_shared<QuadBatch>());
}

void RenderSupport::clear(std::uint32_t color, double alpha) {
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError("Engine context is missing");
    // Splits the colour into channels from 0 to 1: 0xff8000 gives 1.0, about 0.502 and 0.0. Bits
    // above the lowest 24 are masked out.
    context->clear(((color >> 16) & 0xff) / 255.0, ((color >> 8) & 0xff) / 255.0, (color & 0xff) / 255.0, alpha,
                   1.0, 0, 0xffffffff);
}

std::unique_ptr<platform::Program3D> RenderSupport::assembleShader(std::string_view vertexShader,
                                                                   std::string_view fragmentShader,
                                                                   platform::Program3D* program) {
    // Stays null when the caller passes a program, so the return value is non-null only for a
    // program created here, which the caller then owns.
    std::unique_ptr<platform::Program3D> created;
    if (!program) {
        platform::Context3D* context = Engine::currentContext();
        if (!context) throw MissingContextError("Engine context is missing");
        created = std::make_unique<platform::Program3D>(context->createProgram());
        program = created.get();
    }
    static shader_assembler::ShaderAssembler sAssembler;
    const std::vector<std::uint8_t> vertexCode = sAssembler.assemble(shader_assembler::ShaderAssembler::VERTEX,
                                                                     vertexShader);
    // Both texts are checked before the upload, so bad assembly leaves a program passed in without
    // new code, and one created here is released by the exception.
    if (!sAssembler.error().empty()) throw Error("Vertex shader: " + sAssembler.error());
    const std::vector<std::uint8_t> fragmentCode =
        sAssembler.assemble(shader_assembler::ShaderAssembler::FRAGMENT, fragmentShader);
    if (!sAssembler.error().empty()) throw Error("Fragment shader: " + sAssembler.error());
    program->upload(vertexCode, fragmentCode);
    return created;
}

std::string RenderSupport::getTextureLookupFlags(std::string_view format, bool mipMapping, bool repeat,
                                                 std::string_view smoothing) {
    std::string options = "<2d";
    options += repeat ? ",repeat" : ",clamp";
    // Other format names add no compression flag. A "compressed" texture with the default
    // arguments and no mipmaps gives "<2d,clamp,dxt1,linear,mipnone>".
    if (format == "compressed") options += ",dxt1";
    else if (format == "compressedAlpha") options += ",dxt5";
    // Any name other than "none" and "bilinear" takes the last branch. Without mipmaps that branch
    // and "bilinear" give the same flags.
    if (smoothing == "none") options += mipMapping ? ",nearest,mipnearest" : ",nearest,mipnone";
    else if (smoothing == "bilinear") options += mipMapping ? ",linear,mipnearest" : ",linear,mipnone";
    else options += mipMapping ? ",linear,miplinear" : ",linear,mipnone";
    return options + ">";
}

void RenderSupport::dispose() {
    // The batches stay in the pool after being disposed, so the current index remains in range.
    // The destructor does not call this; the owner has to.
    for (const std::shared_ptr<QuadBatch>& batch : mQuadBatches) batch->dispose();
}

}  // namespace engine
