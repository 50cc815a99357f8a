/*
 * Draws a display object into an off-screen texture, runs it through one or more shader passes and
 * puts the result on the stage or into a cached quad batch. render picks the order of object and
 * output by mode and leaves the work to renderPasses, which measures the area, prepares buffers
 * and textures, draws the input and then alternates between two pass textures. Subclasses supply
 * the shaders through createPrograms and set them up in activate, which runs just before each pass
 * is drawn. The area rectangles are shared scratch, valid only for the render in progress. GPU
 * resources are made on demand, so a new context only requires forgetting the old ones and
 * fetching the programs again.
 */
#include "engine/filters/FragmentFilter.h"

#include "engine/core/Engine.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/BlendMode.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Image.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Stage.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/Error.h"
#include "engine/errors/IllegalOperationError.h"
#include "engine/errors/MissingContextError.h"
#include "engine/filters/FragmentFilterMode.h"
#include "engine/textures/Texture.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/RectangleUtil.h"
#include "engine/utils/appendStateBits.h"
#include "engine/utils/getNextPowerOfTwo.h"
#include "platform/Capabilities.h"
#include "platform/Log.h"
#include "platform/NativeEvent.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/IndexBuffer3D.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/Stage3D.h"
#include "platform/gpu/VertexBuffer3D.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <span>

namespace engine {

namespace {

// Scratch of the render in progress, shared by all filters; main thread only.
platform::Rectangle sBounds;               // the object's area on the stage, grown by the margins
platform::Rectangle sBoundsPot;            // the same corner, power-of-two texture size
platform::Rectangle sStageBounds;          // (0, 0, stage width, stage height)
platform::Matrix sTransformationMatrix;    // stage to object space, for the cache image

// Truncates towards zero into the 32-bit range; a value past it (or NaN)
// saturates, and getNextPowerOfTwo then refuses it with its clear error
// instead of the conversion being undefined.
std::int32_t truncateToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

// Refuses direct use only under a debugger; subclasses come in through the SubclassTag
// constructor, which skips the check.
FragmentFilter::FragmentFilter(int numPasses, double resolution) {
    if (platform::Capabilities::isDebugger()) throw AbstractClassError();
    initialize(numPasses, resolution);
}

FragmentFilter::FragmentFilter(SubclassTag, int numPasses, double resolution) {
    initialize(numPasses, resolution);
}

void FragmentFilter::initialize(int numPasses, double resolution) {
    if (numPasses < 1) throw ArgumentError("At least one pass is required.");
    mNumPasses = numPasses;
    mResolution = resolution;
    mMode = FragmentFilterMode::REPLACE;
    // Corner order is top left, top right, bottom left, bottom right; updateBuffers sets the
    // positions in the same order.
    mVertexData.setTexCoords(0, 0.0, 0.0);
    mVertexData.setTexCoords(1, 1.0, 0.0);
    mVertexData.setTexCoords(2, 0.0, 1.0);
    mVertexData.setTexCoords(3, 1.0, 1.0);

    // Without an engine (a filter made for a test of the display tree) there
    // is no context to follow.
    if (Engine* engine = Engine::current()) {
        // Held weakly, so a filter does not keep its engine alive.
        mContextSource = engine->weak_from_this();
        // The listener captures this as a raw pointer, so it must be removed before the filter
        // goes away; the destructor sees to that.
        mContextListener = engine->stage3D().addEventListener(
            platform::NativeEvent::CONTEXT3D_CREATE, [this](platform::NativeEvent&) { onContextCreated(); }, 0);
    }
}

FragmentFilter::~FragmentFilter() {
    stopListening();
}

// Can be called repeatedly: dispose and the destructor both do so. If the engine is already gone
// there is nothing to remove from, and only the handles are dropped.
void FragmentFilter::stopListening() {
    if (!mContextListener) return;
    if (const std::shared_ptr<EventDispatcher> source = mContextSource.lock())
        static_cast<Engine&>(*source).stage3D().removeEventListener(platform::NativeEvent::CONTEXT3D_CREATE,
                                                                    mContextListener);
    mContextListener.reset();
    mContextSource.reset();
}

// A later render makes the buffers and textures afresh, because updateBuffers and
// updatePassTextures create what is missing.
void FragmentFilter::dispose() {
    stopListening();
    if (mVertexBuffer) mVertexBuffer->dispose();
    if (mIndexBuffer) mIndexBuffer->dispose();
    mVertexBuffer.reset();
    mIndexBuffer.reset();
    disposePassTextures();
    disposeCache();
}

void FragmentFilter::onContextCreated() {
    // The old buffers and textures died with the old context; their wrappers
    // only forget them.
    mVertexBuffer.reset();
    mIndexBuffer.reset();
    mPassTextures.clear();
    // The recorded input described a drawing in a texture that no longer exists; keeping it could
    // make keepsInput skip a needed redraw.
    mInputState.clear();
    createPrograms();
}

// In ABOVE the object is drawn before the filter output, in BELOW after it; in any other mode the
// output takes the object's place.
void FragmentFilter::render(DisplayObject& object, RenderSupport& support, double parentAlpha) {
    if (mMode == FragmentFilterMode::ABOVE) object.render(support, parentAlpha);

    if (mCacheRequested) {
        mCacheRequested = false;
        std::shared_ptr<QuadBatch> cache;
        // Drawn at full alpha, because the parent's alpha is applied each time the cache itself is
        // rendered.
        if (renderPasses(object, support, 1.0, true, &cache)) {
            mCache = std::move(cache);
            // The cache has its own texture, so the pass textures are no longer needed.
            disposePassTextures();
        } else {
            mCacheRequested = true;  // tried again at the next render
        }
    }

    // Without its textures the filter shows its input: the object unfiltered
    // where only the output would have been drawn.
    const bool replaces = mMode != FragmentFilterMode::ABOVE && mMode != FragmentFilterMode::BELOW;
    if (mCache) mCache->render(support, parentAlpha);
    else if (!renderPasses(object, support, parentAlpha, false) && replaces) object.render(support, parentAlpha);

    if (mMode == FragmentFilterMode::BELOW) object.render(support, parentAlpha);
}

// Returns false only when a texture could not be made; an empty area counts as success. With
// intoCache the result goes to a new texture and a batch is stored through cache, which must then
// not be null.
bool FragmentFilter::renderPasses(DisplayObject& object, RenderSupport& support, double parentAlpha, bool intoCache,
                                  std::shared_ptr<QuadBatch>* cache) {
    Stage* stage = object.stage();
    platform::Context3D* context = Engine::currentContext();
    if (!stage) throw Error("Filtered object must be on the stage.");
    if (!context) throw MissingContextError();

    double scale = mResolution * Engine::currentContentScaleFactor();
    // May lower scale, so the textures below must use the value it leaves. A cache is not clipped
    // to the stage, since the object may later move and show parts that are now outside.
    calculateBounds(object, *stage, scale, !intoCache, sBounds, sBoundsPot);

    if (sBounds.isEmpty()) {
        disposePassTextures();
        // An empty batch still counts as a cache, so later renders draw it instead of measuring
        // the object again.
        if (intoCache) *cache = std::make_shared<QuadBatch>();
        return true;
    }

    updateBuffers(*context, sBoundsPot);
    if (!updatePassTextures(truncateToInt(sBoundsPot.width), truncateToInt(sBoundsPot.height), scale)) return false;

    // Quads still waiting belong to the current target; drawn any later they would land in a pass
    // texture.
    support.finishQuadBatch();
    support.raiseDrawCount(mNumPasses);  // each pass is one draw call

    // Checked before the matrix is pushed, so that the caller's pushes and
    // pops still pair up when the error leaves the render.
    if (support.renderTarget() != nullptr)
        throw IllegalOperationError(std::string("It's currently not possible to stack filters! ") +
                                    "This limitation will be removed in a future Stage3D version.");

    // Made before anything is pushed, so that a failure leaves the support as it was.
    std::shared_ptr<Texture> cacheTexture;
    if (intoCache) {
        try {
            cacheTexture = Texture::empty(sBoundsPot.width, sBoundsPot.height, PMA, false, true, scale, "bgra");
        } catch (const std::exception& error) {
            reportTextureFailure("the cache texture", sBoundsPot.width, sBoundsPot.height, error);
            return false;
        }
    }
    // Paired with the popMatrix after the passes; in between, loadIdentity overwrites the
    // model-view.
    support.pushMatrix();
    // Kept because the off-screen projection replaces it; the last pass to the screen, or the end
    // of a cache render, puts it back.
    mProjMatrix = support.projectionMatrix();

    // The object into pass texture 0, in stage coordinates, unless it holds
    // that drawing already.
    if (keepsInput(object, support, parentAlpha, scale, intoCache, *context)) {
        // The passes need this projection even when the object itself is not drawn again.
        support.setOrthographicProjection(sBounds.x, sBounds.y, sBoundsPot.width, sBoundsPot.height);
    } else {
        support.setRenderTarget(getPassTexture(0));
        RenderSupport::clear(0, 0.0);
        support.setBlendMode(BlendMode::NORMAL);
        support.setOrthographicProjection(sBounds.x, sBounds.y, sBoundsPot.width, sBoundsPot.height);
        object.render(support, parentAlpha);
        // Flushes the object's quads while pass texture 0 is still the target.
        support.finishQuadBatch();
    }

    // The passes: one quad over the area each, the model-view being the identity.
    RenderSupport::setBlendFactors(PMA);
    // The quad's corners are already in stage coordinates, so the object's own matrix must not be
    // applied to them.
    support.loadIdentity();
    // Limits drawing to the real area, leaving out the padding that rounds the texture up to a
    // power of two.
    support.pushClipRect(sBounds);
    context->setVertexBufferAt(mVertexPosAtID, mVertexBuffer.get(), VertexData::POSITION_OFFSET, "float2");
    context->setVertexBufferAt(mTexCoordsAtID, mVertexBuffer.get(), VertexData::TEXCOORD_OFFSET, "float2");

    // Pass i reads texture i % 2 and writes the other one, so no pass samples its own target.
    // Three passes go 0 to 1, 1 to 0, then 0 to the final target.
    for (int i = 0; i < mNumPasses; ++i) {
        if (i < mNumPasses - 1) {
            support.setRenderTarget(getPassTexture(i + 1));
            RenderSupport::clear(0, 0.0);
        } else if (intoCache) {
            support.setRenderTarget(cacheTexture);
            RenderSupport::clear(0, 0.0);
        } else {
            // The last pass goes to the screen, not cleared. An object in
            // "auto" keeps the "normal" set above rather than the parent's mode.
            support.setProjectionMatrix(mProjMatrix);
            support.setRenderTarget(nullptr);
            // The offset moves only the final output; a cached result gets the same offset in its
            // image matrix instead.
            support.translateMatrix(mOffsetX, mOffsetY);
            support.setBlendMode(object.blendMode());
            support.applyBlendMode(PMA);
        }

        Texture& input = *getPassTexture(i);
        // Fetched anew in each pass, because the last one to the screen changes both projection
        // and model-view.
        context->setProgramConstantsFromMatrix("vertex", mMvpConstantID, support.mvpMatrix3D(), true);
        context->setTextureAt(mBaseTextureID, input.base());
        // Has to set the program and its constants, as the draw call follows directly.
        activate(i, *context, input);
        context->drawTriangles(*mIndexBuffer, 0, 2);
        deactivate(i, *context, input);
    }

    // Bindings stay in the context until changed, so they are cleared before other code draws.
    context->setVertexBufferAt(mVertexPosAtID, nullptr);
    context->setVertexBufferAt(mTexCoordsAtID, nullptr);
    context->setTextureAt(mBaseTextureID, nullptr);
    support.popMatrix();
    support.popClipRect();

    if (!intoCache) return true;

    // The last cached pass left the cache texture as target and the off-screen projection in
    // place.
    support.setRenderTarget(nullptr);
    support.setProjectionMatrix(mProjMatrix);
    auto quadBatch = std::make_shared<QuadBatch>();
    auto image = std::make_shared<Image>(cacheTexture);
    sTransformationMatrix = stage->getTransformationMatrix(&object);
    // The translation acts first: the image's corner goes from (0, 0) to its place on the stage,
    // then into object space. With sBounds.x = 90 and an offset of 4 it lands at stage x 94. Being
    // in object space, the batch follows the object when it moves.
    MatrixUtil::prependTranslation(sTransformationMatrix, sBounds.x + mOffsetX, sBounds.y + mOffsetY);
    quadBatch->addImage(*image, 1.0, &sTransformationMatrix);
    *cache = std::move(quadBatch);
    return true;
}

// The quad spans the whole power-of-two texture, matching texture coordinates of 0 to 1. Positions
// are uploaded on each call, the indices only when the buffers are made.
void FragmentFilter::updateBuffers(platform::Context3D& context, const platform::Rectangle& rect) {
    mVertexData.setPosition(0, rect.x, rect.y);
    mVertexData.setPosition(1, rect.right(), rect.y);
    mVertexData.setPosition(2, rect.x, rect.bottom());
    mVertexData.setPosition(3, rect.right(), rect.bottom());

    if (!mVertexBuffer) {
        mVertexBuffer = std::make_unique<platform::VertexBuffer3D>(
            context.createVertexBuffer(4, VertexData::ELEMENTS_PER_VERTEX, "staticDraw"));
        mIndexBuffer = std::make_unique<platform::IndexBuffer3D>(context.createIndexBuffer(6, "staticDraw"));
        mIndexBuffer->uploadFromVector(std::span<const std::uint16_t>(mIndexData), 0, 6);
    }
    mVertexBuffer->uploadFromVector(std::span<const double>(mVertexData.rawData()), 0, 4);
}

bool FragmentFilter::updatePassTextures(int width, int height, double scale) {
    // Two textures are enough for any number of passes, since the passes alternate between them.
    const std::size_t numPassTextures = mNumPasses > 1 ? 2 : 1;
    // The size test comes first and guards the access to element 0 while the list is empty. The
    // textures are made alike, so checking one is enough.
    const bool needsUpdate = mPassTextures.size() != numPassTextures || mPassTextures[0]->width() != width ||
                             mPassTextures[0]->height() != height || mPassTextures[0]->scale() != scale;
    if (!needsUpdate) return true;
    disposePassTextures();  // and what pass texture 0 held is forgotten

    // Made aside: the list holds either every texture or none.
    std::vector<std::shared_ptr<Texture>> textures;
    textures.reserve(numPassTextures);
    try {
        while (textures.size() < numPassTextures) {
            std::shared_ptr<Texture> texture = createPassTexture(width, height, scale);
            // A null result is turned into an error so that it takes the same cleanup path as a
            // throw.
            if (!texture) throw Error("no texture was made");
            textures.push_back(std::move(texture));
        }
    } catch (const std::exception& error) {
        for (const std::shared_ptr<Texture>& texture : textures) texture->dispose();
        reportTextureFailure("the pass textures", width, height, error);
        return false;
    }
    mPassTextures = std::move(textures);
    // Success re-arms the message, so a later failure is logged again.
    mTextureFailureReported = false;
    return true;
}

std::shared_ptr<Texture> FragmentFilter::createPassTexture(double width, double height, double scale) {
    return Texture::empty(width, height, PMA, false, true, scale, "bgra");
}

// Logs once per run of failures; otherwise a texture that cannot be made would fill the log at
// each render.
void FragmentFilter::reportTextureFailure(const char* what, double width, double height,
                                          const std::exception& error) {
    if (mTextureFailureReported) return;
    mTextureFailureReported = true;
    platform::trace("FragmentFilter:", what, "of", width, "x", height, "points could not be made (", error.what(),
                    "); the filter shows its input until they can");
}

// Needs a successful updatePassTextures first. With a single pass only index 0 exists, and the
// pass loop then asks for no other.
const std::shared_ptr<Texture>& FragmentFilter::getPassTexture(int pass) const {
    return mPassTextures[static_cast<std::size_t>(pass % 2)];
}

// Yields the drawn area in stage coordinates and the same corner with texture-sized sides. For an
// empty area it returns early, leaving scale and resultPotRect unset by this call, so the caller
// must test for that first.
void FragmentFilter::calculateBounds(DisplayObject& object, const Stage& stage, double& scale,
                                     bool intersectWithStage, platform::Rectangle& resultRect,
                                     platform::Rectangle& resultPotRect) const {
    double marginX = mMarginX;
    double marginY = mMarginY;
    const Engine* engine = Engine::current();
    const bool coversStage = &object == &stage || (engine && engine->root().get() == &object);
    sStageBounds.setTo(0.0, 0.0, stage.stageWidth(), stage.stageHeight());

    if (coversStage) {
        marginX = marginY = 0.0;
        resultRect = sStageBounds;
    } else {
        (void)object.getBounds(&stage, &resultRect);
    }

    // Clipped before the margins are added, so an object at the stage edge keeps its full margin:
    // x = 0 with a margin of 4 becomes -4.
    if (intersectWithStage) RectangleUtil::intersect(resultRect, sStageBounds, &resultRect);
    if (resultRect.isEmpty()) return;

    resultRect.x -= marginX;
    resultRect.width += 2.0 * marginX;
    resultRect.y -= marginY;
    resultRect.height += 2.0 * marginY;

    // A side no shorter than the smallest texture, at the scale as it stands.
    const auto padded = [&scale](double side) {
        // The smallest side in points. The lambda holds scale by reference, so the calls further
        // down use the lowered value.
        const int minSize = truncateToInt(MIN_TEXTURE_SIZE / scale);
        return side > minSize ? side : double(minSize);
    };
    // Too large for one texture at this scale: the highest resolution that fits.
    scale = std::min(scale, Texture::fittingScale(padded(resultRect.width), padded(resultRect.height), scale));
    // Sides are rounded up in pixels and turned back into points: a side of 100 at scale 2, if
    // above the minimum, is 200 pixels, rounded to 256, thus 128 points. The surplus lies to the
    // right and below.
    resultPotRect.setTo(resultRect.x, resultRect.y,
                        getNextPowerOfTwo(truncateToInt(padded(resultRect.width) * scale)) / scale,
                        getNextPowerOfTwo(truncateToInt(padded(resultRect.height) * scale)) / scale);
}

// Collects what the input drawing depends on as a list of bits and compares it with the list from
// the last render. True means pass texture 0 can be used as it is. It also records the new state,
// so on false the caller has to draw the object.
bool FragmentFilter::keepsInput(const DisplayObject& object, const RenderSupport& support, double parentAlpha,
                                double scale, bool intoCache, const platform::Context3D& context) {
    // Later passes write pass texture 0 again; the cache is drawn once anyway.
    if (intoCache || mNumPasses != 1) {
        mInputState.clear();
        return false;
    }
    std::vector<std::uint64_t>& state = mNextInputState;
    state.clear();
    state.push_back(context.serial());
    appendStateBits(state, mPassTextures[0].get());
    for (const platform::Rectangle* r : {&sBounds, &sBoundsPot}) {
        for (const double v : {r->x, r->y, r->width, r->height}) appendStateBits(state, v);
    }
    appendStateBits(state, scale);
    appendStateBits(state, parentAlpha);
    appendStateBits(state, support.modelViewMatrix());
    // An object that cannot describe its state is drawn each time, and the old record is dropped
    // so that it cannot match later.
    if (!object.appendRenderState(state)) {
        mInputState.clear();
        return false;
    }
    const bool same = state == mInputState;
    // Swapping keeps the storage of both lists for the next render.
    mInputState.swap(state);
    return same;
}

void FragmentFilter::disposePassTextures() {
    // A new texture might get the address of an old one, so the record must not outlive the
    // textures.
    mInputState.clear();
    for (const std::shared_ptr<Texture>& texture : mPassTextures) texture->dispose();
    mPassTextures.clear();
}

void FragmentFilter::disposeCache() {
    if (!mCache) return;
    // An empty cache batch may have no texture. It is fetched before the batch is disposed.
    if (Texture* texture = mCache->texture()) texture->dispose();
    mCache->dispose();
    mCache.reset();
}

// Subclasses must override this; it is also called for each new context.
void FragmentFilter::createPrograms() {
    throw Error("Method has to be implemented in subclass!");
}

void FragmentFilter::activate(int, platform::Context3D&, Texture&) {
    throw Error("Method has to be implemented in subclass!");
}

// A hook for subclasses to undo what activate set; nothing is needed by default.
void FragmentFilter::deactivate(int, platform::Context3D&, Texture&) {}

std::unique_ptr<platform::Program3D> FragmentFilter::assembleShader(std::optional<std::string_view> fragmentShader,
                                                                    std::optional<std::string_view> vertexShader) {
    // The arguments change places here: RenderSupport takes the vertex program first.
    return RenderSupport::assembleShader(vertexShader.value_or(STD_VERTEX_SHADER),
                                         fragmentShader.value_or(STD_FRAGMENT_SHADER));
}

// Only places the request; the drawing happens at the next render. Calling it again drops the old
// cache and so refreshes it.
void FragmentFilter::cache() {
    mCacheRequested = true;
    disposeCache();
}

void FragmentFilter::clearCache() {
    mCacheRequested = false;
    disposeCache();
}

// Hands out the existing cache if there is one. Otherwise it draws the result once, without
// storing it in mCache.
std::shared_ptr<QuadBatch> FragmentFilter::compile(DisplayObject& object) {
    if (mCache) return mCache;
    Stage* stage = object.stage();
    if (!stage) throw Error("Filtered object must be on the stage.");
    RenderSupport support;
    // Gives the fresh support the object's matrix up to the stage, because renderPasses draws the
    // input in stage coordinates.
    support.prependMatrix(object.getTransformationMatrix(stage));
    std::shared_ptr<QuadBatch> result;
    bool drawn = false;
    try {
        drawn = renderPasses(object, support, 1.0, true, &result);
    } catch (...) {
        support.dispose();
        throw;
    }
    support.dispose();
    if (!drawn) throw Error("The filter's textures could not be made.");
    return result;
}

void FragmentFilter::setResolution(double value) {
    // Zero must be refused because calculateBounds divides by the scale derived from it. A cache
    // already drawn keeps its old resolution until cache is called again.
    if (!(value > 0.0)) throw ArgumentError("Resolution must be > 0");  // NaN too
    mResolution = value;
}

}  // namespace engine
