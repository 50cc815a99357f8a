#pragma once

#include "engine/utils/VertexData.h"
#include "platform/NativeListener.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Context3D;
class IndexBuffer3D;
class Program3D;
class VertexBuffer3D;
}  // namespace platform

namespace engine {

class DisplayObject;
class EventDispatcher;
class QuadBatch;
class RenderSupport;
class Stage;
class Texture;

// Base of the GPU filters kept in a display object's `filter`. The container
// that meets a filtered child calls the filter's render() instead of the
// child's own.
//
// How a filter draws (all sizes in stage points unless said otherwise):
// 1. The object's stage bounds, grown by the margins, are rounded up to a
//    power-of-two texture size in pixels (at least MIN_TEXTURE_SIZE) at the
//    filter's resolution. The texture extends right and down from the
//    bounds' top-left corner. An area that would need a texture side beyond
//    the GPU context's largest is drawn at the highest resolution that fits
//    (Texture::fittingScale) and scaled up on output.
// 2. The object is drawn into pass texture 0 with a projection onto that
//    area.
// 3. Each shader pass draws one quad over the area, reading pass texture
//    i % 2 and writing texture (i + 1) % 2; the last pass writes to the
//    screen (shifted by the offset) or into the cache texture. At most two
//    pass textures exist, however many passes run.
//    A one-pass filter keeps pass texture 0 from the last render when the
//    object would draw it the same (the same area, alpha, placement and
//    state, DisplayObject::appendRenderState): the object is then not drawn
//    again, and the frame does not leave the back buffer for it.
// 4. The mode decides whether the object itself is drawn below ("above"),
//    above ("below") or not at all ("replace" and any other name).
//
// Filters cannot be stacked: they need the back buffer as the final target.
//
// When a pass texture (or the cache texture) cannot be made, the filter
// holds no pass textures, says so once on the log, and draws the object
// unfiltered in mode "replace" (nothing more in the other modes); the next
// render tries again. compile() raises an Error instead.
//
// GPU objects (buffers, pass textures, the cache) belong to the filter and
// are released by dispose(). After a context loss the filter forgets its
// buffers and pass textures (they died with the context) and registers its
// programs again; the cache is kept.
//
// Subclasses supply the programs and per-pass constants through
// createPrograms() and activate(). C++ cannot reach a subclass override from
// the base constructor, so each concrete filter calls createPrograms() at the
// end of its own constructor.
class FragmentFilter {
public:
    static constexpr int MIN_TEXTURE_SIZE = 64;  // pixels, smallest pass texture side

    // Direct construction of this abstract class: refused with
    // AbstractClassError in a debug build or with LUMIVA_DEBUGGER=1
    // (Capabilities::isDebugger). ArgumentError "At least one pass is
    // required." for numPasses < 1.
    explicit FragmentFilter(int numPasses = 1, double resolution = 1.0);
    FragmentFilter(const FragmentFilter&) = delete;
    FragmentFilter& operator=(const FragmentFilter&) = delete;
    virtual ~FragmentFilter();

    // Stops listening for new contexts and releases buffers, pass textures
    // and the cache. Safe to call twice.
    virtual void dispose();
    // Draws `object` (whose transformation is already in the support's
    // model-view matrix, and whose blend mode is set) through the filter.
    // Error "Filtered object must be on the stage." off the stage;
    // MissingContextError without a GPU context; IllegalOperationError when
    // the support already draws into a texture.
    virtual void render(DisplayObject& object, RenderSupport& support, double parentAlpha);

    // The next render builds a cached output and later renders draw only it.
    virtual void cache();
    virtual void clearCache();
    // engine-internal: the cache, or a freshly rendered batch with the
    // filtered object in the object's own space (not stored). Used when a
    // sprite holding the object is flattened.
    virtual std::shared_ptr<QuadBatch> compile(DisplayObject& object);

    [[nodiscard]] bool isCached() const { return mCache != nullptr || mCacheRequested; }
    // Pass-texture resolution relative to the content scale factor.
    // ArgumentError "Resolution must be > 0" for a value ≤ 0.
    [[nodiscard]] double resolution() const { return mResolution; }
    void setResolution(double value);
    // "replace", "above" or "below"; any other name acts as "replace".
    [[nodiscard]] const std::string& mode() const { return mMode; }
    void setMode(std::string_view value) { mMode.assign(value); }
    // Shift of the output on screen, stage points.
    [[nodiscard]] double offsetX() const { return mOffsetX; }
    void setOffsetX(double value) { mOffsetX = value; }
    [[nodiscard]] double offsetY() const { return mOffsetY; }
    void setOffsetY(double value) { mOffsetY = value; }

    // Read-only views for tests and tools: the pass textures currently held (0, 1 or 2).
    [[nodiscard]] int numPassTextures() const { return static_cast<int>(mPassTextures.size()); }
    [[nodiscard]] const std::shared_ptr<Texture>& passTexture(int index) const {
        return mPassTextures[static_cast<std::size_t>(index)];
    }
    [[nodiscard]] const std::shared_ptr<QuadBatch>& cachedOutput() const { return mCache; }

    // The standard pass programs' assembly texts (also read by the GPU layer's tests).
    static constexpr const char* STD_VERTEX_SHADER =
        "m44 op, va0, vc0 \n"  // position times the matrix in vc0..vc3
        "mov v0, va1      \n";  // texture coordinates passed on
    static constexpr const char* STD_FRAGMENT_SHADER = "tex oc, v0, fs0 <2d, clamp, linear, mipnone>";

protected:
    static constexpr bool PMA = true;  // pass textures hold premultiplied alpha

    struct SubclassTag {};
    FragmentFilter(SubclassTag, int numPasses, double resolution);

    // Makes (or looks up) the subclass's programs; called by the concrete
    // filter's constructor and again after a new GPU context. The base
    // raises Error "Method has to be implemented in subclass!".
    virtual void createPrograms();
    // Before each pass's draw: sets the program and the constants, textures
    // and attributes it needs besides those the base binds (positions at
    // vertexPosAtID, texture coordinates at texCoordsAtID, the input at
    // baseTextureID, the transposed MVP matrix at mvpConstantID..+3).
    // The base raises Error "Method has to be implemented in subclass!".
    virtual void activate(int pass, platform::Context3D& context, Texture& texture);
    // After each pass's draw; the base does nothing.
    virtual void deactivate(int pass, platform::Context3D& context, Texture& texture);
    // Makes one pass texture of width x height points at `scale` pixels per
    // point (premultiplied, no mipmaps, a render target); an error it raises
    // leaves the filter without pass textures for this render.
    [[nodiscard]] virtual std::shared_ptr<Texture> createPassTexture(double width, double height, double scale);
    // Assembles the texts into a new program of the current context; a
    // missing text is replaced by the standard one (an empty text is not).
    [[nodiscard]] static std::unique_ptr<platform::Program3D> assembleShader(
        std::optional<std::string_view> fragmentShader = std::nullopt,
        std::optional<std::string_view> vertexShader = std::nullopt);

    [[nodiscard]] int numPasses() const { return mNumPasses; }
    void setNumPasses(int value) { mNumPasses = value; }
    [[nodiscard]] double marginX() const { return mMarginX; }
    void setMarginX(double value) { mMarginX = value; }
    [[nodiscard]] double marginY() const { return mMarginY; }
    void setMarginY(double value) { mMarginY = value; }
    [[nodiscard]] int vertexPosAtID() const { return mVertexPosAtID; }
    void setVertexPosAtID(int value) { mVertexPosAtID = value; }
    [[nodiscard]] int texCoordsAtID() const { return mTexCoordsAtID; }
    void setTexCoordsAtID(int value) { mTexCoordsAtID = value; }
    [[nodiscard]] int baseTextureID() const { return mBaseTextureID; }
    void setBaseTextureID(int value) { mBaseTextureID = value; }
    [[nodiscard]] int mvpConstantID() const { return mMvpConstantID; }
    void setMvpConstantID(int value) { mMvpConstantID = value; }

private:
    void initialize(int numPasses, double resolution);
    void onContextCreated();
    void stopListening();
    // Whether pass texture 0 already holds the object as this render would
    // draw it; records what it will hold otherwise.
    bool keepsInput(const DisplayObject& object, const RenderSupport& support, double parentAlpha, double scale,
                    bool intoCache, const platform::Context3D& context);
    // Runs the passes; when intoCache, `cache` receives the cache batch.
    // False when a texture could not be made: then nothing is drawn and the
    // support is as it was.
    bool renderPasses(DisplayObject& object, RenderSupport& support, double parentAlpha, bool intoCache,
                      std::shared_ptr<QuadBatch>* cache = nullptr);
    void updateBuffers(platform::Context3D& context, const platform::Rectangle& rect);
    // False when the textures could not be made; the list is then empty.
    bool updatePassTextures(int width, int height, double scale);
    [[nodiscard]] const std::shared_ptr<Texture>& getPassTexture(int pass) const;
    // `scale` comes back lowered when the area needs a texture side beyond
    // the GPU context's largest.
    void calculateBounds(DisplayObject& object, const Stage& stage, double& scale, bool intersectWithStage,
                         platform::Rectangle& resultRect, platform::Rectangle& resultPotRect) const;
    // Logs a texture that could not be made, once until a render succeeds.
    void reportTextureFailure(const char* what, double width, double height, const std::exception& error);
    void disposePassTextures();
    void disposeCache();

    int mVertexPosAtID = 0;
    int mTexCoordsAtID = 1;
    int mBaseTextureID = 0;
    int mMvpConstantID = 0;
    int mNumPasses = 1;
    std::vector<std::shared_ptr<Texture>> mPassTextures;  // empty: none
    std::vector<std::uint64_t> mInputState;      // what pass texture 0 holds, as appendRenderState put it; empty: unknown
    std::vector<std::uint64_t> mNextInputState;  // scratch of renderPasses
    std::string mMode;
    double mResolution = 1.0;
    double mMarginX = 0.0;
    double mMarginY = 0.0;
    double mOffsetX = 0.0;
    double mOffsetY = 0.0;
    VertexData mVertexData{4, false};  // the filter quad; positions set before each use
    std::unique_ptr<platform::VertexBuffer3D> mVertexBuffer;
    std::array<std::uint16_t, 6> mIndexData{0, 1, 2, 1, 3, 2};
    std::unique_ptr<platform::IndexBuffer3D> mIndexBuffer;
    bool mCacheRequested = false;
    bool mTextureFailureReported = false;
    std::shared_ptr<QuadBatch> mCache;
    platform::Matrix mProjMatrix;  // the support's projection, saved during a render

    // The engine whose Stage3D announces new contexts; weak so that a filter
    // never keeps the engine alive and can tell whether it may unregister.
    std::weak_ptr<EventDispatcher> mContextSource;
    platform::NativeListenerPtr mContextListener;
};

}  // namespace engine
