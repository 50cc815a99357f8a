#pragma once

#include "platform/gpu/Context3DClearMask.h"
#include "platform/gpu/Context3DProgramType.h"
#include "platform/gpu/Context3DVertexBufferFormat.h"
#include "platform/gpu/GpuHandle.h"
#include "platform/gpu/ShaderTranslator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct SDL_Window;

namespace platform {

class BitmapData;
class IndexBuffer3D;
class Matrix3D;
class NativeStage;
class Program3D;
class Rectangle;
class RectangleTexture;
class Texture;
class TextureBase;
class VertexBuffer3D;

// The GPU context the engine draws with, on OpenGL ES 2.0. Made by Stage3D
// and announced with its "context3DCreate" event.
//
// How the engine's model maps onto GL:
// - Setters only record what the next draw needs; drawTriangles and clear
//   bring GL up to date through a cache of the GL state, so state the engine
//   sets again and again (blend factors, the same program, the same buffers)
//   costs no GL call.
// - Program constants belong to the context (two register files) and keep
//   their values across program switches; a program receives them before a
//   draw when they changed since it last did.
// - Coordinates: the engine's targets have y growing downwards. The back
//   buffer is the window's framebuffer at the Stage3D's position; textures
//   store their top row first and are drawn into upside down (the "u_yflip"
//   uniform), so sampling and rendering agree. Scissor rectangles and
//   read-back are in target pixels from the top-left.
// - Strict mode (setStrictMode, on in tests) refuses what WebGL 1 refuses and
//   the desktop driver lets pass: draws with an attribute or sampler the
//   program reads but nothing is bound to, indices past the end of a vertex
//   buffer, textures whose size does not allow the sampling asked for, a
//   texture sampled while it is the render target, and a sampler format that
//   does not match the texture. Outside strict mode these are drawn safely
//   where GL allows (unbound inputs read as 0; sampling is clamped).
//
// All calls are for the main thread. After a loss or dispose, driverInfo()
// reads "Disposed" and every other operation raises GpuError.
class Context3D : public std::enable_shared_from_this<Context3D> {
public:
    static constexpr int MAX_ATTRIBUTES = 8;
    static constexpr int MAX_SAMPLERS = 8;
    static constexpr int MAX_VERTEX_CONSTANTS = 128;   // registers of 4 floats
    static constexpr int MAX_FRAGMENT_CONSTANTS = 28;  // registers of 4 floats
    static constexpr int MAX_VERTEX_COUNT = 65535;     // per vertex buffer
    static constexpr int MAX_INDEX_COUNT = 524287;     // per index buffer
    static constexpr int MAX_DATA32_PER_VERTEX = 64;

    // Counts of GL work, for tests of the state cache.
    struct Statistics {
        std::uint64_t drawCalls = 0;
        std::uint64_t stateChanges = 0;    // GL state calls issued by the cache
        std::uint64_t constantUploads = 0; // glUniform4fv calls for constants
    };

    ~Context3D();
    Context3D(const Context3D&) = delete;
    Context3D& operator=(const Context3D&) = delete;

    // Process-wide; applies to every context from now on.
    static void setStrictMode(bool strict);
    [[nodiscard]] static bool strictMode();

    // "Disposed" after a loss or dispose; otherwise the GL version and renderer.
    [[nodiscard]] std::string driverInfo() const;
    [[nodiscard]] bool isDisposed() const { return mDisposed; }
    [[nodiscard]] const std::string& profile() const { return mProfile; }
    // Largest texture side the profile and the GPU allow, in pixels.
    [[nodiscard]] int maxTextureSize() const { return mMaxTextureSize; }
    // Whether createRectangleTexture is available (not in "baselineConstrained").
    [[nodiscard]] bool supportsRectangleTextures() const;
    // Whether createTexture takes the format (the compressed ones need DXT).
    [[nodiscard]] bool supportsTextureFormat(std::string_view format) const;
    // Tells this context apart from earlier ones; never 0.
    [[nodiscard]] std::uint64_t serial() const { return mSerial; }
    [[nodiscard]] const Statistics& statistics() const { return mStatistics; }

    // Checks GL for errors after every draw as well (GL calls are always
    // checked in builds without NDEBUG).
    [[nodiscard]] bool enableErrorChecking() const { return mEnableErrorChecking; }
    void setEnableErrorChecking(bool enable) { mEnableErrorChecking = enable; }

    // Size of the back buffer in pixels (0 to maxTextureSize per side). The
    // window has no depth or stencil buffer, so depth and stencil are accepted
    // and have no effect; anti-aliasing likewise.
    void configureBackBuffer(int width, int height, int antiAlias, bool enableDepthAndStencil = true,
                             bool wantsBestResolution = false);
    [[nodiscard]] int backBufferWidth() const { return mBackBufferWidth; }
    [[nodiscard]] int backBufferHeight() const { return mBackBufferHeight; }

    // Recorded for completeness: neither the back buffer nor render textures
    // have a depth buffer here. Unknown mode names raise GpuError.
    void setDepthTest(bool depthMask, std::string_view passCompareMode);
    // "none", "front", "back", "frontAndBack" (Context3DTriangleFace).
    void setCulling(std::string_view triangleFaceToCull);

    // Fills the current render target (channels 0..1); ignores the scissor
    // rectangle and covers exactly the back buffer or the texture. The
    // back buffer must be configured.
    void clear(double red = 0.0, double green = 0.0, double blue = 0.0, double alpha = 1.0, double depth = 1.0,
               std::uint32_t stencil = 0, std::uint32_t mask = Context3DClearMask::ALL);
    // Runs the stage's before-present callbacks (the native overlay), then
    // shows the back buffer. The render target must be the back buffer.
    void present();
    // Copies the back buffer into the top-left of the bitmap (the overlapping
    // part), top row first. A transparent bitmap receives straight-alpha
    // colours (the back buffer holds premultiplied ones); an opaque one alpha
    // 0xFF. Call it before present: presenting leaves the back buffer undefined.
    void drawToBitmapData(BitmapData& destination);
    // Releases every GPU object of this context and the GL context itself.
    // The flag (whether a lost context may be re-created; the engine passes
    // false) changes nothing: a disposed context is never re-created by
    // itself. Safe to call twice.
    void dispose(bool recreate = true);

    [[nodiscard]] Program3D createProgram();
    // The program of the next draws; null for none.
    void setProgram(const Program3D* program);
    // Sets registers firstRegister .. firstRegister + numRegisters - 1 of the
    // "vertex" or "fragment" file from data (4 numbers per register;
    // numRegisters -1: as many as data holds). The values stay until set again.
    void setProgramConstantsFromVector(std::string_view programType, int firstRegister, std::span<const double> data,
                                       int numRegisters = -1);
    void setProgramConstantsFromVector(std::string_view programType, int firstRegister, std::span<const float> data,
                                       int numRegisters = -1);
    // Four registers from a 4×4 matrix: its columns, or its rows when
    // transposedMatrix (what "m44" needs to compute matrix × vector).
    void setProgramConstantsFromMatrix(std::string_view programType, int firstRegister, const Matrix3D& matrix,
                                       bool transposedMatrix = false);
    // The same with the register file as an enum: no name is parsed per call.
    void setProgramConstantsFromVector(Context3DProgramType::Type programType, int firstRegister,
                                       std::span<const double> data, int numRegisters = -1);
    void setProgramConstantsFromVector(Context3DProgramType::Type programType, int firstRegister,
                                       std::span<const float> data, int numRegisters = -1);
    void setProgramConstantsFromMatrix(Context3DProgramType::Type programType, int firstRegister,
                                       const Matrix3D& matrix, bool transposedMatrix = false);

    [[nodiscard]] VertexBuffer3D createVertexBuffer(int numVertices, int data32PerVertex,
                                                    std::string_view bufferUsage = "staticDraw");
    [[nodiscard]] IndexBuffer3D createIndexBuffer(int numIndices, std::string_view bufferUsage = "staticDraw");
    // Attribute `index` (va<index>) reads the buffer from `bufferOffset`
    // values into each vertex in the given format (Context3DVertexBufferFormat);
    // a null buffer unbinds it. A two-value attribute reaches the shader as
    // (x, y, 0, 1).
    void setVertexBufferAt(int index, const VertexBuffer3D* buffer, int bufferOffset = 0,
                           std::string_view format = "float4");
    // The same with the format as an enum: no name is parsed per call.
    void setVertexBufferAt(int index, const VertexBuffer3D* buffer, int bufferOffset,
                           Context3DVertexBufferFormat::Format format);

    // A power-of-two texture (sides 1..maxTextureSize) in one of the
    // Context3DTextureFormat formats. GpuError, which reaches the caller, for
    // another size or a format the GPU lacks.
    [[nodiscard]] Texture createTexture(int width, int height, std::string_view format, bool optimizeForRenderToTexture,
                                        int streamingLevels = 0);
    // A texture of any size up to maxTextureSize, "bgra" or the packed formats.
    [[nodiscard]] RectangleTexture createRectangleTexture(int width, int height, std::string_view format,
                                                          bool optimizeForRenderToTexture);
    // The texture sampler fs<sampler> reads; null unbinds. Its filtering,
    // mipmapping and wrapping come from the program's lookup options.
    void setTextureAt(int sampler, const TextureBase* texture);

    // Context3DBlendFactor names; GpuError for others.
    void setBlendFactors(std::string_view sourceFactor, std::string_view destinationFactor);
    // In target pixels from the top-left (truncated to whole pixels); null for none.
    void setScissorRectangle(const Rectangle* rectangle);
    // Later draws and clears go into the texture (level 0), or back to the
    // back buffer. Depth, stencil, anti-aliasing and cube faces are not
    // available; compressed textures cannot be drawn into.
    void setRenderToTexture(const TextureBase& texture, bool enableDepthAndStencil = false, int antiAlias = 0,
                            int surfaceSelector = 0);
    void setRenderToBackBuffer();

    // Draws numTriangles triangles (-1: to the end of the buffer) of the index
    // buffer from firstIndex on, with everything set above.
    void drawTriangles(const IndexBuffer3D& indexBuffer, int firstIndex = 0, int numTriangles = -1);

private:
    friend class Stage3D;
    friend class Program3D;
    friend class VertexBuffer3D;
    friend class IndexBuffer3D;
    friend class TextureBase;
    friend class Texture;
    friend class RectangleTexture;

    enum class Format : std::uint8_t { BGRA, BGR_PACKED, BGRA_PACKED, COMPRESSED, COMPRESSED_ALPHA };
    enum class Cull : std::uint8_t { NONE, FRONT, BACK, FRONT_AND_BACK };

    struct ProgramRecord {
        bool linked = false;
        bool pending = false;      // uploaded; compiled and linked when first set
        std::string vertexShader;  // GLSL waiting for the driver, while pending
        std::string fragmentShader;
        ShaderLayout layout;
        int vertexConstantsLocation = -1;
        int fragmentConstantsLocation = -1;
        int yFlipLocation = -1;
        float yFlip = 0.0f;  // what the program's uniform holds
        std::uint64_t vertexConstantsSeen = 0;    // register file version last received
        std::uint64_t fragmentConstantsSeen = 0;
    };
    struct VertexBufferRecord {
        int numVertices = 0;
        int data32PerVertex = 0;
    };
    struct TextureRecord {
        int width = 0;
        int height = 0;
        Format format = Format::BGRA;
        bool rectangle = false;
        int levelCount = 1;                // levels a complete mip chain has
        std::uint32_t levelsUploaded = 0;  // bit L: level L has content
        std::uint32_t levelsAllocated = 0;  // bit L: GL holds storage for level L
        unsigned framebuffer = 0;          // made on first setRenderToTexture
        // Sampling parameters GL holds for this texture; 0: unknown.
        unsigned minFilter = 0;
        unsigned magFilter = 0;
        unsigned wrap = 0;
    };
    struct AttributeBinding {
        unsigned buffer = 0;  // 0: unbound
        int numVertices = 0;
        int offset = 0;       // values into each vertex
        int stride = 0;       // bytes per vertex
        int components = 4;
        bool bytes = false;   // "bytes4": four normalised bytes

        bool operator==(const AttributeBinding&) const = default;
    };
    // What GL currently holds, as far as this context set it. UNKNOWN (or
    // -1) marks state to be set again: after creation and after the
    // before-present callbacks, which may draw with GL themselves.
    static constexpr unsigned UNKNOWN = ~0u;
    struct GlState {
        unsigned program = UNKNOWN;
        unsigned arrayBuffer = UNKNOWN;
        unsigned elementBuffer = UNKNOWN;
        unsigned framebuffer = UNKNOWN;
        int activeUnit = -1;
        std::array<unsigned, MAX_SAMPLERS> unitTextures{};
        std::array<AttributeBinding, MAX_ATTRIBUTES> pointers{};
        std::array<std::int8_t, MAX_ATTRIBUTES> enabled{};
        std::int8_t blend = -1;
        std::int8_t scissor = -1;
        std::int8_t cull = -1;
        unsigned blendSource = UNKNOWN;
        unsigned blendDestination = UNKNOWN;
        unsigned cullFace = UNKNOWN;
        unsigned frontFace = UNKNOWN;
        std::array<int, 4> scissorBox{-1, -1, -1, -1};
        std::array<int, 4> viewport{-1, -1, -1, -1};
    };

    Context3D(NativeStage& stage, std::string profile, void* glContext);
    static std::shared_ptr<Context3D> create(NativeStage& stage, const std::string& profile);
    // A device loss: GL objects and the GL context are gone; "Disposed".
    void lose();
    // Where the back buffer sits in the window (the Stage3D's x and y).
    void setBackBufferOrigin(int x, int y);

    void requireLive(const char* operation) const;
    // The stage's display or window is gone (NativeStage::displayLoss): the
    // rest of the frame's clears, draws and its present are skipped, since
    // the GL driver would ask the window system for a surface it no longer
    // has.
    [[nodiscard]] bool displayLost() const;
    [[nodiscard]] GpuHandle makeHandle(unsigned id);
    void releaseAll();

    // For the wrappers.
    void uploadProgram(unsigned id, std::span<const std::uint8_t> vertexProgram,
                       std::span<const std::uint8_t> fragmentProgram);
    void releaseProgram(unsigned id);
    // Compiles and links an uploaded program; GpuError with the driver's log.
    void linkProgram(unsigned id, ProgramRecord& record);
    void uploadVertexData(unsigned id, std::span<const float> data, int startVertex, int numVertices);
    void releaseVertexBuffer(unsigned id);
    void uploadIndexData(unsigned id, std::span<const std::uint16_t> data, int startOffset);
    void releaseIndexBuffer(unsigned id);
    void uploadTextureFromBitmap(unsigned id, const BitmapData& source, int level);
    void uploadTextureFromBytes(unsigned id, std::span<const std::uint8_t> data, std::size_t byteOffset, int level);
    void uploadTextureRows(unsigned id, std::span<const std::uint8_t> rgba, int level, int firstRow);
    void uploadTextureFromAtf(unsigned id, std::span<const std::uint8_t> data, std::size_t byteOffset);
    void releaseTexture(unsigned id);

    // Storage for level 0 of a new uncompressed texture bound for editing;
    // deletes the texture and rethrows when GL refuses.
    void allocateLevelZero(unsigned id, Format format, int width, int height);
    [[nodiscard]] TextureRecord& textureRecord(unsigned id, const char* operation);
    // The size of one mip level of the texture; GpuError naming the operation
    // for a level outside its chain.
    [[nodiscard]] static std::pair<int, int> levelSize(const TextureRecord& record, int level, const char* operation);
    void uploadLevel(unsigned id, TextureRecord& record, int level, const std::uint8_t* pixels, int width,
                     int height);
    // Checks a constant upload and returns where its first value goes; the
    // file's version moves on so programs receive the change.
    [[nodiscard]] float* constantRegisters(Context3DProgramType::Type programType, int firstRegister,
                                           int numRegisters, std::size_t available, int& count);
    // GpuError for a name that is not a program type.
    [[nodiscard]] static Context3DProgramType::Type programTypeOf(std::string_view programType);

    // The GL state cache: each brings one piece of GL state to what the next
    // draw or clear needs, issuing calls only for differences.
    void invalidateGlState();
    void bindArrayBuffer(unsigned buffer);
    void bindElementBuffer(unsigned buffer);
    void bindFramebuffer(unsigned framebuffer);
    void bindTextureForEdit(unsigned texture);
    void applyTarget();
    void applyScissor(bool forClear);
    void applyBlend();
    void applyCulling();
    void applyProgram(ProgramRecord& record, unsigned id);
    void applyAttributes();
    void applyTextures(const ProgramRecord& record);
    void applySampler(TextureRecord& record, const SamplerState& sampler);
    void checkDraw(const ProgramRecord& record, const IndexBuffer3D& indexBuffer, int firstIndex, int count) const;
    void refreshDrawableSize();
    [[nodiscard]] bool renderingToTexture() const { return mTargetTexture != 0; }

    NativeStage* mStage;
    SDL_Window* mWindow;
    void* mGlContext;  // SDL_GLContext
    std::string mProfile;
    std::uint64_t mSerial;
    bool mDisposed = false;
    bool mEnableErrorChecking = false;
    bool mFinishBeforeSwap = false;  // headless video drivers: see create()
    std::string mDriverInfo;
    int mMaxTextureSize = 2048;
    int mMaxViewportSize = 2048;
    bool mHasDxt1 = false;
    bool mHasDxt5 = false;
    Statistics mStatistics;

    int mBackBufferWidth = 0;
    int mBackBufferHeight = 0;
    bool mBackBufferConfigured = false;
    int mOriginX = 0;  // back buffer position in the window, pixels from the top-left
    int mOriginY = 0;
    int mDrawableWidth = 0;
    int mDrawableHeight = 0;

    unsigned mTargetTexture = 0;  // 0: the back buffer
    int mTargetWidth = 0;
    int mTargetHeight = 0;
    bool mScissorEnabled = false;
    std::array<int, 4> mScissor{};  // x, y, width, height in target pixels from the top-left
    unsigned mBlendSource;
    unsigned mBlendDestination;
    Cull mCulling = Cull::NONE;
    bool mDepthMask = true;
    std::string mDepthCompareMode = "less";

    unsigned mProgram = 0;
    std::array<float, 4 * 256> mVertexConstants{};  // room for version-2 programs' registers
    std::array<float, 4 * 64> mFragmentConstants{};
    std::uint64_t mVertexConstantsVersion = 1;
    std::uint64_t mFragmentConstantsVersion = 1;
    std::array<AttributeBinding, MAX_ATTRIBUTES> mAttributes{};
    std::array<unsigned, MAX_SAMPLERS> mTextures{};

    std::unordered_map<unsigned, ProgramRecord> mPrograms;
    std::unordered_map<unsigned, VertexBufferRecord> mVertexBuffers;
    std::unordered_map<unsigned, int> mIndexBuffers;  // id -> index count
    std::unordered_map<unsigned, TextureRecord> mTextureRecords;
    GlState mGl;
    std::vector<std::uint8_t> mScratch;  // pixel conversion; keeps its capacity
};

}  // namespace platform
