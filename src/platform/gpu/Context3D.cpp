/*
 * Runs programs, constants, buffers, textures and draws on one OpenGL ES 2 context. The setters
 * check their arguments and record the wanted state; at a draw, the apply functions compare it
 * with the cache mGl and send GL what differs. Handles carry a GL name and the context's serial,
 * and the records behind them live in maps here. Shaders are translated at upload but compiled
 * when the program is first set or drawn. The back buffer must be configured before it is cleared
 * or drawn to, and present needs it to be the current target.
 */
#include "platform/gpu/Context3D.h"

#include "platform/BitmapData.h"
#include "platform/Log.h"
#include "platform/NativeStage.h"
#include "platform/geom/Matrix3D.h"
#include "platform/geom/Rectangle.h"
#include "platform/gpu/Context3DBlendFactor.h"
#include "platform/gpu/Context3DBufferUsage.h"
#include "platform/gpu/Context3DCompareMode.h"
#include "platform/gpu/Context3DProfile.h"
#include "platform/gpu/Context3DProgramType.h"
#include "platform/gpu/Context3DTextureFormat.h"
#include "platform/gpu/Context3DTriangleFace.h"
#include "platform/gpu/Context3DVertexBufferFormat.h"
#include "platform/gpu/GlCheck.h"
#include "platform/gpu/GpuError.h"
#include "platform/gpu/IndexBuffer3D.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/RectangleTexture.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/VertexBuffer3D.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <sstream>
#include <type_traits>

namespace platform {

// The release functions pass the address of an unsigned name straight to calls such as
// glDeleteBuffers, which take a pointer to GLuint, so the two types must be the same.
static_assert(std::is_same_v<GLuint, unsigned>, "GL names are kept as unsigned");
static_assert(std::is_same_v<GLenum, unsigned>, "GL enums are kept as unsigned");

namespace {

// One flag for all contexts. checkDraw reads it at each draw, so a change takes effect at the next
// one.
bool sStrict = false;
// GL numbers its objects separately in each context, so the same name can exist in two of them.
// The serial tells a handle of this context from one made by another.
std::uint64_t sNextSerial = 1;

// The most constant registers a program may read; uploadProgram refuses one that asks for more.
constexpr int VERTEX_FILE_REGISTERS = 256;
constexpr int FRAGMENT_FILE_REGISTERS = 64;

// Whole pixels from a coordinate, truncated towards zero; NaN and values
// beyond ±2^30 are clamped first, since converting those to int is undefined.
int toPixels(double value) {
    // NaN needs a test of its own: clamp finds it neither below nor above its bounds and would
    // hand it on to the cast.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -1073741824.0, 1073741824.0));
}

// value & (value - 1) clears the lowest set bit, which leaves 0 only for a single bit: 64 & 63 is
// 0, but 96 & 95 is 64. The first test keeps 0 and negative sizes out.
bool isPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

// Counts how often the value can be halved before it reaches 1: 2048 gives 11. Values of 1 or less
// give 0.
int log2Floor(int value) {
    int result = 0;
    while (value > 1) {
        value >>= 1;
        ++result;
    }
    return result;
}

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Finds a whole name in GL's space-separated extension list. A plain find would also accept a name
// that is merely part of a longer one, so a hit counts only between spaces or the ends of the
// list; after a partial hit the search goes on behind it. A null list holds no extensions.
bool hasExtension(const char* extensions, std::string_view name) {
    if (extensions == nullptr) return false;
    std::string_view all(extensions);
    std::size_t at = 0;
    while ((at = all.find(name, at)) != std::string_view::npos) {
        const bool startOk = at == 0 || all[at - 1] == ' ';
        const std::size_t end = at + name.size();
        if (startOk && (end == all.size() || all[end] == ' ')) return true;
        at = end;
    }
    return false;
}

// Numbers the source from 1, so that the line numbers a driver quotes in its log can be looked up
// in the message.
std::string withLineNumbers(const std::string& source) {
    std::istringstream in(source);
    std::ostringstream out;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) out << n << ": " << line << "\n";
    return out.str();
}

// Compares the text of the names, not their addresses, so a string built at run time matches as
// well as one of the constants.
GLenum blendFactorOf(std::string_view name) {
    struct Entry {
        const char* name;
        GLenum factor;
    };
    static constexpr Entry TABLE[] = {
        {Context3DBlendFactor::ONE, GL_ONE},
        {Context3DBlendFactor::ZERO, GL_ZERO},
        {Context3DBlendFactor::SOURCE_ALPHA, GL_SRC_ALPHA},
        {Context3DBlendFactor::SOURCE_COLOR, GL_SRC_COLOR},
        {Context3DBlendFactor::ONE_MINUS_SOURCE_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {Context3DBlendFactor::ONE_MINUS_SOURCE_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {Context3DBlendFactor::DESTINATION_ALPHA, GL_DST_ALPHA},
        {Context3DBlendFactor::DESTINATION_COLOR, GL_DST_COLOR},
        {Context3DBlendFactor::ONE_MINUS_DESTINATION_ALPHA, GL_ONE_MINUS_DST_ALPHA},
        {Context3DBlendFactor::ONE_MINUS_DESTINATION_COLOR, GL_ONE_MINUS_DST_COLOR},
    };
    for (const Entry& entry : TABLE) {
        if (name == entry.name) return entry.factor;
    }
    throw GpuError("setBlendFactors: unknown blend factor \"" + std::string(name) + "\"");
}

// Any profile name other than the extended one gets the smaller limit. The constructor lowers the
// result further if the driver allows less.
int profileTextureLimit(const std::string& profile) {
    return profile == Context3DProfile::BASELINE_EXTENDED ? 4096 : 2048;
}

// Returns a compiled shader that the caller must delete. On a compile error it deletes the shader
// itself, logs the driver's message with the numbered source and throws the same text.
GLuint compileShader(GLenum type, const std::string& source) {
    const GLuint shader = glCreateShader(type);
    LUMIVA_GL_CHECK("glCreateShader");
    const char* text = source.c_str();
    LUMIVA_GL(glShaderSource(shader, 1, &text, nullptr));
    LUMIVA_GL(glCompileShader(shader));
    GLint ok = GL_FALSE;
    LUMIVA_GL(glGetShaderiv(shader, GL_COMPILE_STATUS, &ok));
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one byte, since a driver may report a log of length 0 and the call below still
    // needs room for the terminator.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    // Cuts the buffer at the first zero byte, so neither the terminator nor unused space ends up
    // in the message.
    log.resize(std::strlen(log.c_str()));
    glDeleteShader(shader);
    const std::string message = std::string("Program3D.upload: the driver rejects the generated ") +
                                (type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log + "\n" +
                                withLineNumbers(source);
    Log::write(message);
    throw GpuError(message);
}

}  // namespace

// ---------------------------------------------------------------------------
// Life

void Context3D::setStrictMode(bool strict) { sStrict = strict; }

bool Context3D::strictMode() { return sStrict; }

namespace {

// The software rasteriser (and some drivers) take scratch memory for every
// draw, often hundreds of kilobytes for a full batch, and free it again. With
// the C library's default thresholds such blocks are mapped and unmapped, or
// the heap top is given back and taken again, every frame: the page faults
// then cost more main-thread time than the vertex work. Freed blocks of up to
// 32 MB stay in the heap instead; the process keeps at most that much more.
void keepDriverScratchInHeap() {
#if defined(__GLIBC__)
    // The initialiser of a static local runs once per process, so later contexts do not repeat the
    // calls. Without glibc the function does nothing.
    static const bool done = [] {
        // Requests below this size are served from the heap instead of getting a mapping of their
        // own: 32 << 20 is 33,554,432 bytes.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)done;
#endif
}

}  // namespace

// Returns null, without throwing, when SDL cannot make the GL context or make it current, so the
// caller must test the result. The context has to be current before the constructor runs, because
// that queries the driver.
std::shared_ptr<Context3D> Context3D::create(NativeStage& stage, const std::string& profile) {
    keepDriverScratchInHeap();
    SDL_GLContext gl = SDL_GL_CreateContext(stage.window());
    if (gl == nullptr) return nullptr;
    if (SDL_GL_MakeCurrent(stage.window(), gl) != 0) {
        // No Context3D owns the GL context yet, so this failure path has to free it.
        SDL_GL_DeleteContext(gl);
        return nullptr;
    }
    // The frame pacer decides when frames start; waiting for vertical sync as
    // well would make frames late by up to one refresh.
    SDL_GL_SetSwapInterval(0);
    // The object must live in a shared_ptr, since makeHandle uses weak_from_this. From here on it
    // owns the GL context and deletes it in lose.
    auto context = std::shared_ptr<Context3D>(new Context3D(stage, profile, gl));
    // Without a display nothing ever makes the swap wait, so the main thread
    // would queue frame after frame for the software rasteriser (memory grows
    // with each). Finishing each frame before its swap keeps one in flight.
    const char* driver = SDL_GetCurrentVideoDriver();
    // An unknown (null) driver name is treated as a real display, so frames are then not finished
    // before the swap.
    context->mFinishBeforeSwap =
        driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    return context;
}

// Needs the GL context to be current, as it reads the driver's names, extensions and limits. The
// initial blend factors one and zero mean "replace the target", for which applyBlend keeps
// blending off.
Context3D::Context3D(NativeStage& stage, std::string profile, void* glContext)
    : mStage(&stage),
      mWindow(stage.window()),
      mGlContext(glContext),
      mProfile(std::move(profile)),
      mSerial(sNextSerial++),
      mBlendSource(GL_ONE),
      mBlendDestination(GL_ZERO) {
    // glGetString may return null, and a std::string must not be built from that; "?" stands in
    // for it.
    const auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value != nullptr ? value : "?");
    };
    mDriverInfo = "OpenGL ES (" + text(GL_VERSION) + "; " + text(GL_RENDERER) + ")";
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The s3tc extension brings both DXT1 and DXT5. The two narrower extensions each bring one, so
    // either flag can be set without the other.
    const bool s3tc = hasExtension(extensions, "GL_EXT_texture_compression_s3tc");
    mHasDxt1 = s3tc || hasExtension(extensions, "GL_EXT_texture_compression_dxt1");
    mHasDxt5 = s3tc || hasExtension(extensions, "GL_ANGLE_texture_compression_dxt5");
    GLint maxTexture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    // The smaller of the profile's and the driver's limit: a driver with 16384 still gives 4096 in
    // the extended profile. If the query leaves 0, the floor of 64 keeps the limit usable.
    mMaxTextureSize = std::min(profileTextureLimit(mProfile), std::max(maxTexture, 64));
    GLint maxViewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
    // The driver reports width and height limits separately. Keeping the smaller one lets
    // configureBackBuffer test both sides against a single number.
    mMaxViewportSize = std::max(std::min(maxViewport[0], maxViewport[1]), 64);
    // Starts with a cache that knows nothing, so the first draw sets its state in GL whatever the
    // driver's defaults are.
    invalidateGlState();
    glGetError();  // nothing above is worth failing over
    refreshDrawableSize();
}

// After an earlier dispose or lose this does nothing, because mDisposed is already set.
Context3D::~Context3D() { dispose(); }

void Context3D::dispose(bool /*recreate*/) {
    if (mDisposed) return;
    lose();
}

// Ends the context's life; later calls return at once. The flag is set before the teardown, and
// handles that outlive the context can still be released, since the release functions return early
// once it is set.
void Context3D::lose() {
    if (mDisposed) return;
    mDisposed = true;
    // Deleting the GL context frees every object made on it.
    if (SDL_GL_GetCurrentContext() == mGlContext) SDL_GL_MakeCurrent(mWindow, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mGlContext));
    mGlContext = nullptr;
    // No glDelete calls are needed or possible here: the GL objects went with their context, and
    // what remains are the records.
    releaseAll();
}

// Drops the records together with the bindings that name them, so no attribute, sampler, program
// or target refers to an object that is gone. It makes no GL call, as lose runs it after the GL
// context was deleted.
void Context3D::releaseAll() {
    mPrograms.clear();
    mVertexBuffers.clear();
    mIndexBuffers.clear();
    mTextureRecords.clear();
    mAttributes = {};
    mTextures = {};
    mProgram = 0;
    mTargetTexture = 0;
}

std::string Context3D::driverInfo() const { return mDisposed ? "Disposed" : mDriverInfo; }

bool Context3D::supportsRectangleTextures() const { return mProfile != Context3DProfile::BASELINE_CONSTRAINED; }

// The uncompressed formats are available on any driver, while the two compressed ones depend on
// the extensions found by the constructor. An unknown name gives false rather than an error.
bool Context3D::supportsTextureFormat(std::string_view format) const {
    if (format == Context3DTextureFormat::BGRA || format == Context3DTextureFormat::BGR_PACKED ||
        format == Context3DTextureFormat::BGRA_PACKED) {
        return true;
    }
    if (format == Context3DTextureFormat::COMPRESSED) return mHasDxt1;
    if (format == Context3DTextureFormat::COMPRESSED_ALPHA) return mHasDxt5;
    return false;
}

// The gate in front of GL work: throws with the operation's name once the context is disposed, and
// otherwise makes this context current if another one is. That lets several contexts take turns on
// a thread without switching when none is needed.
void Context3D::requireLive(const char* operation) const {
    if (mDisposed) throw GpuError(std::string(operation) + ": the context is disposed");
    if (SDL_GL_GetCurrentContext() != mGlContext) SDL_GL_MakeCurrent(mWindow, static_cast<SDL_GLContext>(mGlContext));
}

// clear, drawTriangles and present ask this after their argument checks and then return quietly,
// so a lost display is not reported as an error by them.
bool Context3D::displayLost() const { return static_cast<bool>(mStage->displayLoss()); }

// The handle gets a weak pointer to the context, its serial and the GL name. setProgram,
// setTextureAt and the other users of handles compare the serial before they look the name up.
GpuHandle Context3D::makeHandle(unsigned id) { return GpuHandle(weak_from_this(), mSerial, id); }

// Places the back buffer inside the window, in pixels from the top left with y downwards. The
// values are merely stored; applyTarget and applyScissor convert them to GL's bottom-up rows at
// the next clear or draw.
void Context3D::setBackBufferOrigin(int x, int y) {
    mOriginX = x;
    mOriginY = y;
}

// The size in pixels, which on high-density displays differs from the window's size in points. It
// is read again after each swap because the window may have been resized, and the conversions to
// bottom-up rows depend on the height.
void Context3D::refreshDrawableSize() {
    if (mWindow != nullptr) SDL_GL_GetDrawableSize(mWindow, &mDrawableWidth, &mDrawableHeight);
}

// ---------------------------------------------------------------------------
// Back buffer, clear, present, read-back

void Context3D::configureBackBuffer(int width, int height, int /*antiAlias*/, bool /*enableDepthAndStencil*/,
                                    bool /*wantsBestResolution*/) {
    // Records a size and allocates nothing: the back buffer is an area of the window's own buffer,
    // which applyTarget selects with the viewport. A side of 0 is accepted.
    requireLive("configureBackBuffer");
    if (width < 0 || height < 0 || width > mMaxViewportSize || height > mMaxViewportSize) {
        throw GpuError("configureBackBuffer: " + sizeText(width, height) + " is outside 0 to " +
                       std::to_string(mMaxViewportSize) + " pixels per side");
    }
    mBackBufferWidth = width;
    mBackBufferHeight = height;
    mBackBufferConfigured = true;
    refreshDrawableSize();
}

void Context3D::setDepthTest(bool depthMask, std::string_view passCompareMode) {
    requireLive("setDepthTest");
    static constexpr const char* MODES[] = {
        Context3DCompareMode::ALWAYS, Context3DCompareMode::EQUAL,      Context3DCompareMode::GREATER,
        Context3DCompareMode::GREATER_EQUAL, Context3DCompareMode::LESS, Context3DCompareMode::LESS_EQUAL,
        Context3DCompareMode::NEVER, Context3DCompareMode::NOT_EQUAL,
    };
    // The name is checked before either field changes, so an unknown mode leaves the earlier
    // setting in force.
    if (std::none_of(std::begin(MODES), std::end(MODES), [&](const char* mode) { return passCompareMode == mode; })) {
        throw GpuError("setDepthTest: unknown compare mode \"" + std::string(passCompareMode) + "\"");
    }
    mDepthMask = depthMask;
    mDepthCompareMode = passCompareMode;
}

// Turns the name into the enum that applyCulling translates for GL at the next draw. An unknown
// name throws and keeps the previous setting.
void Context3D::setCulling(std::string_view triangleFaceToCull) {
    requireLive("setCulling");
    if (triangleFaceToCull == Context3DTriangleFace::NONE) mCulling = Cull::NONE;
    else if (triangleFaceToCull == Context3DTriangleFace::FRONT) mCulling = Cull::FRONT;
    else if (triangleFaceToCull == Context3DTriangleFace::BACK) mCulling = Cull::BACK;
    else if (triangleFaceToCull == Context3DTriangleFace::FRONT_AND_BACK) mCulling = Cull::FRONT_AND_BACK;
    else throw GpuError("setCulling: unknown triangle face \"" + std::string(triangleFaceToCull) + "\"");
}

void Context3D::clear(double red, double green, double blue, double alpha, double depth, std::uint32_t stencil,
                      std::uint32_t mask) {
    // The target must be bound and the scissor set before glClear, since GL clears the bound
    // framebuffer and obeys the scissor test. This changes the scissor state in GL, which the next
    // draw corrects through applyScissor(false).
    requireLive("clear");
    if (!renderingToTexture() && !mBackBufferConfigured) {
        throw GpuError("clear: the back buffer is not configured (configureBackBuffer)");
    }
    applyTarget();
    applyScissor(true);
    const auto channel = [](double value) {
        // NaN becomes 0 here because clamp would let it through.
        return static_cast<GLfloat>(std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0));
    };
    // Translates the caller's mask bits to GL's. A buffer whose bit is missing keeps its contents.
    GLbitfield bits = 0;
    if ((mask & Context3DClearMask::COLOR) != 0) bits |= GL_COLOR_BUFFER_BIT;
    if ((mask & Context3DClearMask::DEPTH) != 0) bits |= GL_DEPTH_BUFFER_BIT;
    if ((mask & Context3DClearMask::STENCIL) != 0) bits |= GL_STENCIL_BUFFER_BIT;
    LUMIVA_GL(glClearColor(channel(red), channel(green), channel(blue), channel(alpha)));
    LUMIVA_GL(glClearDepthf(channel(depth)));
    // Keeps the low 8 bits: 0x1FF clears to 0xFF.
    LUMIVA_GL(glClearStencil(static_cast<GLint>(stencil & 0xFF)));
    if (displayLost()) return;
    LUMIVA_GL(glClear(bits));
    if (renderingToTexture()) {
        // A cleared texture counts as having its level 0 uploaded. applySampler uses mipmaps only
        // once the bit of each level is set.
        if (auto found = mTextureRecords.find(mTargetTexture); found != mTextureRecords.end()) {
            found->second.levelsUploaded |= 1u;
        }
    }
}

void Context3D::present() {
    requireLive("present");
    if (renderingToTexture()) {
        // Refused before the callbacks run, so they are not called for a frame that is not shown.
        throw GpuError("present: the render target is a texture; call setRenderToBackBuffer first");
    }
    // The callbacks run on the finished frame, before the swap.
    mStage->runBeforePresent();
    // The callbacks may have used GL themselves.
    invalidateGlState();
    // Checked a second time, because a callback may have disposed of this context or made another
    // one current.
    requireLive("present");
    if (displayLost()) return;
    if (mFinishBeforeSwap) glFinish();
    SDL_GL_SwapWindow(mWindow);
    // Picks up a resize of the window before the next frame computes its viewport.
    refreshDrawableSize();
}

// Copies the top left part of the back buffer that fits the bitmap, turning the rows top-down and,
// for transparent bitmaps, dividing the colours by alpha. Pixels of the bitmap beyond the back
// buffer stay as they are. It has to run before the swap to read the frame just drawn, since the
// contents after a swap are not defined.
void Context3D::drawToBitmapData(BitmapData& destination) {
    requireLive("drawToBitmapData");
    if (!mBackBufferConfigured) throw GpuError("drawToBitmapData: the back buffer is not configured");
    const int width = std::min(destination.width(), mBackBufferWidth);
    const int height = std::min(destination.height(), mBackBufferHeight);
    if (width <= 0 || height <= 0) return;
    // Reads from the window even while a texture is the render target. The next draw binds its own
    // target again through applyTarget.
    bindFramebuffer(0);
    // The scratch buffer is shared with the texture uploads and keeps its memory between calls,
    // but nothing may rely on its old contents.
    mScratch.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // The top `height` rows of the back buffer; GL counts rows from the bottom.
    LUMIVA_GL(glReadPixels(mOriginX, mDrawableHeight - mOriginY - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                           mScratch.data()));
    std::vector<std::uint8_t>& out = destination.pixels();
    const bool transparent = destination.transparent();
    for (int row = 0; row < height; ++row) {
        // GL delivers the bottom row first: with height 100, row 0 of the bitmap comes from row 99
        // of the data.
        const std::uint8_t* from = mScratch.data() + static_cast<std::size_t>(height - 1 - row) * width * 4;
        // Steps by the bitmap's full width, which can be larger than the width copied.
        std::uint8_t* to = out.data() + (static_cast<std::size_t>(row) * destination.width()) * 4;
        for (int x = 0; x < width; ++x, from += 4, to += 4) {
            const int a = from[3];
            if (!transparent) {
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
                to[3] = 0xFF;
            } else if (a == 0) {
                // Handled separately, as the division below needs a non-zero alpha.
                to[0] = to[1] = to[2] = to[3] = 0;
            } else {
                // Undoes the premultiplied alpha, rounding to nearest: colour 64 at alpha 128
                // gives (64·255 + 64) / 128 = 128. The cap catches colours larger than their
                // alpha: 200 at alpha 100 would give 510.
                for (int c = 0; c < 3; ++c) to[c] = static_cast<std::uint8_t>(std::min(255, (from[c] * 255 + a / 2) / a));
                to[3] = static_cast<std::uint8_t>(a);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Programs and constants

Program3D Context3D::createProgram() {
    requireLive("createProgram");
    const GLuint id = glCreateProgram();
    LUMIVA_GL_CHECK("glCreateProgram");
    if (id == 0) throw GpuError("createProgram: the driver made no program");
    // An empty record is neither linked nor pending, so a draw with this program is refused until
    // code has been uploaded.
    mPrograms[id] = ProgramRecord{};
    return Program3D(makeHandle(id));
}

void Context3D::uploadProgram(unsigned id, std::span<const std::uint8_t> vertexProgram,
                              std::span<const std::uint8_t> fragmentProgram) {
    // Translates both programs, checks the registers they use and keeps the resulting GLSL.
    // linkProgram, run by setProgram or drawTriangles, hands it to the driver, so errors of the
    // driver's compiler surface there and not here.
    requireLive("Program3D.upload");
    const auto found = mPrograms.find(id);
    if (found == mPrograms.end()) throw GpuError("Program3D.upload: unknown program");
    ProgramRecord& record = found->second;
    // Cleared before the translation, which may throw. A program that was linked earlier is then
    // not drawn with its old code after a failed upload.
    record.linked = false;

    const TranslatedProgram translated = ShaderTranslator::translate(vertexProgram, fragmentProgram);
    const ShaderLayout& layout = translated.layout;
    if (layout.vertexConstantCount > VERTEX_FILE_REGISTERS || layout.fragmentConstantCount > FRAGMENT_FILE_REGISTERS) {
        throw GpuError("Program3D.upload: the program reads more constant registers than the context holds");
    }
    // checkDraw uses these numbers as indices into mAttributes without testing them again, so one
    // that is too large must be stopped here.
    for (const std::uint32_t attribute : layout.attributes) {
        if (attribute >= MAX_ATTRIBUTES) throw GpuError("Program3D.upload: attribute va" + std::to_string(attribute) + " is out of range");
    }
    // The same holds for sampler numbers, which index mTextures and the cached texture units.
    for (const SamplerState& sampler : layout.samplers) {
        if (sampler.index >= MAX_SAMPLERS) throw GpuError("Program3D.upload: sampler fs" + std::to_string(sampler.index) + " is out of range");
    }

    // The driver compiles the GLSL the first time the program is set: an
    // engine registers whole families of programs of which a scene uses few,
    // and the driver's compiler is the slow part of making one.
    record.layout = layout;
    record.vertexShader = translated.vertexShader;
    record.fragmentShader = translated.fragmentShader;
    record.pending = true;
}

// Compiles and links the GLSL kept by uploadProgram, then sets the uniforms that stay fixed.
// Attributes and samplers get the numbers they have in the program, so the apply functions can use
// a register number directly as attribute location or texture unit.
void Context3D::linkProgram(unsigned id, ProgramRecord& record) {
    // Cleared first, so a failure is not tried again at each draw. linked is still false then, and
    // drawTriangles reports a program without code until the next upload.
    record.pending = false;
    const ShaderLayout& layout = record.layout;
    const GLuint vertexShader = compileShader(GL_VERTEX_SHADER, record.vertexShader);
    GLuint fragmentShader = 0;
    // If the second shader fails, the first has no other owner and would stay allocated in the
    // driver.
    try {
        fragmentShader = compileShader(GL_FRAGMENT_SHADER, record.fragmentShader);
    } catch (...) {
        glDeleteShader(vertexShader);
        throw;
    }
    LUMIVA_GL(glAttachShader(id, vertexShader));
    LUMIVA_GL(glAttachShader(id, fragmentShader));
    // Locations take effect at link time, so they must be bound before glLinkProgram. Register va2
    // then sits at location 2.
    for (const std::uint32_t attribute : layout.attributes) {
        LUMIVA_GL(glBindAttribLocation(id, attribute, ShaderTranslator::attributeName(attribute).c_str()));
    }
    LUMIVA_GL(glLinkProgram(id));
    // The linked program keeps its own executable, so the shaders can go. Detaching them lets a
    // later upload attach a new pair to the same program name. This happens before the status
    // check, so a failed link leaves no shaders behind either.
    glDetachShader(id, vertexShader);
    glDetachShader(id, fragmentShader);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    LUMIVA_GL(glGetProgramiv(id, GL_LINK_STATUS, &linked));
    if (linked != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(id, static_cast<GLsizei>(log.size()), nullptr, log.data());
        log.resize(std::strlen(log.c_str()));
        const std::string message = "Program3D.upload: the driver does not link the generated shaders: " + log +
                                    "\nvertex shader:\n" + withLineNumbers(record.vertexShader) +
                                    "fragment shader:\n" + withLineNumbers(record.fragmentShader);
        Log::write(message);
        throw GpuError(message);
    }

    // A location is -1 when the driver dropped the uniform as unused; the code that sets uniforms
    // skips those.
    record.vertexConstantsLocation = glGetUniformLocation(id, std::string(ShaderTranslator::VERTEX_CONSTANTS).c_str());
    record.fragmentConstantsLocation =
        glGetUniformLocation(id, std::string(ShaderTranslator::FRAGMENT_CONSTANTS).c_str());
    record.yFlipLocation = glGetUniformLocation(id, std::string(ShaderTranslator::Y_FLIP_UNIFORM).c_str());
    // Linking resets the uniforms to 0, so whatever was sent to the program before is gone. A seen
    // version of 0 makes applyProgram send the constants again as soon as the context's version is
    // another number.
    record.vertexConstantsSeen = 0;
    record.fragmentConstantsSeen = 0;
    // Sampler uniforms name their texture unit once; u_yflip must not stay 0.
    if (mGl.program != id) {
        LUMIVA_GL(glUseProgram(id));
        mGl.program = id;
        ++mStatistics.stateChanges;
    }
    for (const SamplerState& sampler : layout.samplers) {
        const GLint location = glGetUniformLocation(id, ShaderTranslator::samplerName(sampler.index).c_str());
        if (location >= 0) LUMIVA_GL(glUniform1i(location, static_cast<GLint>(sampler.index)));
    }
    // Starts with the sign for the current target; applyProgram changes it when the program is
    // used on the other kind. A texture is drawn mirrored, with its first row at GL's bottom,
    // where uploads put it too.
    record.yFlip = renderingToTexture() ? -1.0f : 1.0f;
    if (record.yFlipLocation >= 0) LUMIVA_GL(glUniform1f(record.yFlipLocation, record.yFlip));
    record.linked = true;
    // clear alone would keep the capacity, so shrink_to_fit asks for the memory of both sources
    // back. They are not needed again, as a new upload brings new ones.
    record.vertexShader.clear();
    record.vertexShader.shrink_to_fit();
    record.fragmentShader.clear();
    record.fragmentShader.shrink_to_fit();
}

// Does nothing for an unknown name or after the context has ended. The record goes first, then the
// references to it, then the GL object.
void Context3D::releaseProgram(unsigned id) {
    if (mDisposed || mPrograms.erase(id) == 0) return;
    requireLive("Program3D.dispose");
    if (mProgram == id) mProgram = 0;
    // GL may give a deleted name to the next program. If the cache still held it, applyProgram
    // would take the new program for the current one and skip glUseProgram.
    if (mGl.program == id) mGl.program = UNKNOWN;
    glDeleteProgram(id);
}

// Selects the program for later draws and, if its code is still pending, compiles it now, which
// makes the first call after an upload the slow one. Null selects none, and drawTriangles then
// throws.
void Context3D::setProgram(const Program3D* program) {
    requireLive("setProgram");
    if (program == nullptr) {
        mProgram = 0;
        return;
    }
    // A handle with name 0 or another context's serial is sent to end(), so it meets the same
    // error as a program that is no longer in the map.
    const auto found = program->id() == 0 || program->mHandle.serial() != mSerial ? mPrograms.end()
                                                                                  : mPrograms.find(program->id());
    if (found == mPrograms.end()) throw GpuError("setProgram: the program is disposed or belongs to another context");
    if (found->second.pending) linkProgram(found->first, found->second);
    // Stored after linking, so if that throws, the previous program stays selected.
    mProgram = program->id();
}

Context3DProgramType::Type Context3D::programTypeOf(std::string_view programType) {
    const std::optional<Context3DProgramType::Type> type = Context3DProgramType::parse(programType);
    if (!type) throw GpuError("setProgramConstants: unknown program type \"" + std::string(programType) + "\"");
    return *type;
}

// Shared checks of the constant setters. Returns the address of the first register to write and
// puts the number of registers in count; the caller must then write count · 4 floats. Register 3
// begins at float 12. Checks come before any change, so a refused call leaves the constants as
// they were.
float* Context3D::constantRegisters(Context3DProgramType::Type programType, int firstRegister, int numRegisters,
                                    std::size_t available, int& count) {
    requireLive("setProgramConstants");
    const bool vertex = programType == Context3DProgramType::Type::VERTEX;
    // A negative count means as many whole registers as the data fill: 10 numbers give 2
    // registers, and the last 2 numbers are ignored. The cap keeps the conversion to int in range
    // for very large spans.
    count = numRegisters < 0 ? static_cast<int>(std::min<std::size_t>(available / 4, 1u << 20)) : numRegisters;
    if (static_cast<std::size_t>(count) * 4 > available) {
        throw GpuError("setProgramConstants: " + std::to_string(count) + " registers asked for, " +
                       std::to_string(available) + " numbers given");
    }
    const int limit = vertex ? MAX_VERTEX_CONSTANTS : MAX_FRAGMENT_CONSTANTS;
    // Compares with limit - firstRegister, as the sum of two large ints could overflow. A start
    // equal to the limit passes with a count of 0.
    if (firstRegister < 0 || firstRegister > limit || count > limit - firstRegister) {
        throw GpuError("setProgramConstants: registers " + std::to_string(firstRegister) + " to " +
                       std::to_string(static_cast<long long>(firstRegister) + count - 1) + " are outside the " +
                       Context3DProgramType::nameOf(programType) + " constants 0 to " + std::to_string(limit - 1));
    }
    if (vertex) {
        // The constants belong to the context, the uniforms to each program. The version tells
        // applyProgram whether a program has seen the latest values, so many changes between two
        // draws cost one upload.
        ++mVertexConstantsVersion;
        return mVertexConstants.data() + static_cast<std::size_t>(firstRegister) * 4;
    }
    ++mFragmentConstantsVersion;
    return mFragmentConstants.data() + static_cast<std::size_t>(firstRegister) * 4;
}

void Context3D::setProgramConstantsFromVector(std::string_view programType, int firstRegister,
                                              std::span<const double> data, int numRegisters) {
    // Called before the name is parsed, so a disposed context is reported as such even when the
    // type name is wrong as well.
    requireLive("setProgramConstants");
    setProgramConstantsFromVector(programTypeOf(programType), firstRegister, data, numRegisters);
}

void Context3D::setProgramConstantsFromVector(std::string_view programType, int firstRegister,
                                              std::span<const float> data, int numRegisters) {
    requireLive("setProgramConstants");
    setProgramConstantsFromVector(programTypeOf(programType), firstRegister, data, numRegisters);
}

void Context3D::setProgramConstantsFromMatrix(std::string_view programType, int firstRegister,
                                              const Matrix3D& matrix, bool transposedMatrix) {
    requireLive("setProgramConstants");
    setProgramConstantsFromMatrix(programTypeOf(programType), firstRegister, matrix, transposedMatrix);
}

void Context3D::setProgramConstantsFromVector(Context3DProgramType::Type programType, int firstRegister,
                                              std::span<const double> data, int numRegisters) {
    int count = 0;
    float* to = constantRegisters(programType, firstRegister, numRegisters, data.size(), count);
    // The registers hold floats, so the doubles are rounded to single precision.
    for (std::size_t i = 0; i < static_cast<std::size_t>(count) * 4; ++i) to[i] = static_cast<float>(data[i]);
}

void Context3D::setProgramConstantsFromVector(Context3DProgramType::Type programType, int firstRegister,
                                              std::span<const float> data, int numRegisters) {
    int count = 0;
    float* to = constantRegisters(programType, firstRegister, numRegisters, data.size(), count);
    std::copy_n(data.begin(), static_cast<std::size_t>(count) * 4, to);
}

void Context3D::setProgramConstantsFromMatrix(Context3DProgramType::Type programType, int firstRegister,
                                              const Matrix3D& matrix, bool transposedMatrix) {
    // Fills four consecutive registers. Without transposing, register r holds column r: the x
    // translation at row 0, column 3 lands in values[12]. Transposed, it is lane 3 of register 0,
    // values[3].
    std::array<float, 16> values{};
    for (int reg = 0; reg < 4; ++reg) {
        for (int lane = 0; lane < 4; ++lane) {
            // Transposed: register r holds row r, so "m44" computes matrix × vector.
            values[static_cast<std::size_t>(reg * 4 + lane)] =
                static_cast<float>(transposedMatrix ? matrix.get(reg, lane) : matrix.get(lane, reg));
        }
    }
    setProgramConstantsFromVector(programType, firstRegister, std::span<const float>(values), 4);
}

// ---------------------------------------------------------------------------
// Buffers

VertexBuffer3D Context3D::createVertexBuffer(int numVertices, int data32PerVertex, std::string_view bufferUsage) {
    // Sizes and usage name are checked before GL makes a name, so a refused call leaves nothing to
    // clean up. A "value" is 32 bits wide, so a vertex of 8 values takes 32 bytes.
    requireLive("createVertexBuffer");
    if (numVertices < 1 || numVertices > MAX_VERTEX_COUNT || data32PerVertex < 1 ||
        data32PerVertex > MAX_DATA32_PER_VERTEX) {
        throw GpuError("createVertexBuffer: " + std::to_string(numVertices) + " vertices of " +
                       std::to_string(data32PerVertex) + " values; allowed are 1 to " +
                       std::to_string(MAX_VERTEX_COUNT) + " vertices of 1 to " +
                       std::to_string(MAX_DATA32_PER_VERTEX) + " values");
    }
    const bool dynamic = bufferUsage == Context3DBufferUsage::DYNAMIC_DRAW;
    if (!dynamic && bufferUsage != Context3DBufferUsage::STATIC_DRAW) {
        throw GpuError("createVertexBuffer: unknown buffer usage \"" + std::string(bufferUsage) + "\"");
    }
    GLuint id = 0;
    LUMIVA_GL(glGenBuffers(1, &id));
    bindArrayBuffer(id);
    // Zeroed, so a draw before the first upload reads defined values.
    const std::vector<float> zeros(static_cast<std::size_t>(numVertices) * data32PerVertex, 0.0f);
    LUMIVA_GL(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(zeros.size() * sizeof(float)), zeros.data(),
                           dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW));
    // Keeps the size for the range checks in uploadVertexData, which works from the GL name alone.
    mVertexBuffers[id] = {numVertices, data32PerVertex};
    return VertexBuffer3D(makeHandle(id), numVertices, data32PerVertex);
}

void Context3D::uploadVertexData(unsigned id, std::span<const float> data, int startVertex, int numVertices) {
    // Replaces part of a buffer's contents; its size stays what createVertexBuffer made it.
    requireLive("VertexBuffer3D.uploadFromVector");
    const auto found = mVertexBuffers.find(id);
    if (found == mVertexBuffers.end()) throw GpuError("VertexBuffer3D.uploadFromVector: unknown buffer");
    const VertexBufferRecord& record = found->second;
    // The second test subtracts, so it cannot overflow: 20 vertices from vertex 90 of a 100-vertex
    // buffer fail, as 20 is more than the 10 left.
    if (startVertex < 0 || numVertices < 0 || startVertex > record.numVertices ||
        numVertices > record.numVertices - startVertex) {
        throw GpuError("VertexBuffer3D.uploadFromVector: vertices " + std::to_string(startVertex) + " to " +
                       std::to_string(static_cast<long long>(startVertex) + numVertices) + " leave the buffer of " +
                       std::to_string(record.numVertices));
    }
    const std::size_t values = static_cast<std::size_t>(numVertices) * record.data32PerVertex;
    // Surplus data are allowed and ignored; too few would make GL read past the end of the span.
    if (data.size() < values) {
        throw GpuError("VertexBuffer3D.uploadFromVector: " + std::to_string(values) + " values needed, " +
                       std::to_string(data.size()) + " given");
    }
    if (values == 0) return;
    bindArrayBuffer(id);
    // The offset is in bytes: vertex 10 with 8 values each starts at 10 · 8 · 4 = 320.
    LUMIVA_GL(glBufferSubData(GL_ARRAY_BUFFER,
                              static_cast<GLintptr>(static_cast<std::size_t>(startVertex) * record.data32PerVertex *
                                                    sizeof(float)),
                              static_cast<GLsizeiptr>(values * sizeof(float)), data.data()));
}

// Besides the record, the wanted bindings and the cached GL state that name the buffer have to be
// cleared. The wanted binding goes back to "no buffer", while the cache is set to "unknown".
void Context3D::releaseVertexBuffer(unsigned id) {
    if (mDisposed || mVertexBuffers.erase(id) == 0) return;
    requireLive("VertexBuffer3D.dispose");
    for (int i = 0; i < MAX_ATTRIBUTES; ++i) {
        if (mAttributes[i].buffer == id) mAttributes[i] = {};
        // GL drops the attribute's buffer with it; the pointer must be set again.
        if (mGl.pointers[i].buffer == id) mGl.pointers[i].buffer = UNKNOWN;
    }
    // A new buffer can get the same name; a stale entry would make bindArrayBuffer skip the bind
    // it needs.
    if (mGl.arrayBuffer == id) mGl.arrayBuffer = UNKNOWN;
    glDeleteBuffers(1, &id);
}

// Indices are 16 bits wide. The buffer starts filled with 0, so triangles drawn before the first
// upload use vertex 0 for all three corners and cover no area.
IndexBuffer3D Context3D::createIndexBuffer(int numIndices, std::string_view bufferUsage) {
    requireLive("createIndexBuffer");
    if (numIndices < 1 || numIndices > MAX_INDEX_COUNT) {
        throw GpuError("createIndexBuffer: " + std::to_string(numIndices) + " indices; allowed are 1 to " +
                       std::to_string(MAX_INDEX_COUNT));
    }
    const bool dynamic = bufferUsage == Context3DBufferUsage::DYNAMIC_DRAW;
    if (!dynamic && bufferUsage != Context3DBufferUsage::STATIC_DRAW) {
        throw GpuError("createIndexBuffer: unknown buffer usage \"" + std::string(bufferUsage) + "\"");
    }
    GLuint id = 0;
    LUMIVA_GL(glGenBuffers(1, &id));
    bindElementBuffer(id);
    const std::vector<std::uint16_t> zeros(static_cast<std::size_t>(numIndices), 0);
    LUMIVA_GL(glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(zeros.size() * sizeof(std::uint16_t)),
                           zeros.data(), dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW));
    mIndexBuffers[id] = numIndices;
    return IndexBuffer3D(makeHandle(id), numIndices);
}

void Context3D::uploadIndexData(unsigned id, std::span<const std::uint16_t> data, int startOffset) {
    requireLive("IndexBuffer3D.uploadFromVector");
    if (!mIndexBuffers.contains(id)) throw GpuError("IndexBuffer3D.uploadFromVector: unknown buffer");
    if (data.empty()) return;
    bindElementBuffer(id);
    // startOffset counts indices of two bytes: offset 6 starts at byte 12.
    LUMIVA_GL(glBufferSubData(GL_ELEMENT_ARRAY_BUFFER,
                              static_cast<GLintptr>(static_cast<std::size_t>(startOffset) * sizeof(std::uint16_t)),
                              static_cast<GLsizeiptr>(data.size() * sizeof(std::uint16_t)), data.data()));
}

void Context3D::releaseIndexBuffer(unsigned id) {
    if (mDisposed || mIndexBuffers.erase(id) == 0) return;
    requireLive("IndexBuffer3D.dispose");
    // Forgotten for the same reason as a vertex buffer's name: GL may hand it out again.
    if (mGl.elementBuffer == id) mGl.elementBuffer = UNKNOWN;
    glDeleteBuffers(1, &id);
}

void Context3D::setVertexBufferAt(int index, const VertexBuffer3D* buffer, int bufferOffset,
                                  std::string_view format) {
    // Parses the format name and leaves the work to the overload below.
    requireLive("setVertexBufferAt");
    const std::optional<Context3DVertexBufferFormat::Format> parsed = Context3DVertexBufferFormat::parse(format);
    // An unbinding ignores the format; a bad name is reported after the
    // attribute and the buffer were checked.
    if (!parsed && buffer != nullptr) {
        if (index < 0 || index >= MAX_ATTRIBUTES) {
            throw GpuError("setVertexBufferAt: attribute " + std::to_string(index) + " is outside 0 to " +
                           std::to_string(MAX_ATTRIBUTES - 1));
        }
        if (buffer->id() == 0 || buffer->mHandle.serial() != mSerial || !mVertexBuffers.contains(buffer->id())) {
            throw GpuError("setVertexBufferAt: the buffer is disposed or belongs to another context");
        }
        throw GpuError("setVertexBufferAt: unknown format \"" + std::string(format) + "\"");
    }
    // The fallback format is reached only when unbinding, where the other overload returns before
    // it looks at the format.
    setVertexBufferAt(index, buffer, bufferOffset, parsed.value_or(Context3DVertexBufferFormat::Format::FLOAT_4));
}

void Context3D::setVertexBufferAt(int index, const VertexBuffer3D* buffer, int bufferOffset,
                                  Context3DVertexBufferFormat::Format format) {
    // Stores what the attribute shall read, and applyAttributes passes it to GL at the next draw.
    // Binding and vertex count are taken from the handle now, so a later draw needs the buffer's
    // name but not the handle.
    requireLive("setVertexBufferAt");
    if (index < 0 || index >= MAX_ATTRIBUTES) {
        throw GpuError("setVertexBufferAt: attribute " + std::to_string(index) + " is outside 0 to " +
                       std::to_string(MAX_ATTRIBUTES - 1));
    }
    if (buffer == nullptr) {
        // An empty binding has buffer 0, on which applyAttributes switches the attribute array
        // off.
        mAttributes[static_cast<std::size_t>(index)] = {};
        return;
    }
    if (buffer->id() == 0 || buffer->mHandle.serial() != mSerial || !mVertexBuffers.contains(buffer->id())) {
        throw GpuError("setVertexBufferAt: the buffer is disposed or belongs to another context");
    }
    using Format = Context3DVertexBufferFormat::Format;
    // 32-bit values each format reads, indexed by Format.
    static constexpr std::array<int, 5> kValues = {1, 2, 3, 4, 1};
    // Ties the table to the enum, so a format added there without an entry here does not compile
    // instead of reading past the table.
    static_assert(std::size(kValues) == static_cast<std::size_t>(Format::COUNT));
    const int values = kValues[static_cast<std::size_t>(format)];
    AttributeBinding binding;
    binding.bytes = format == Format::BYTES_4;
    // The byte format packs 4 components into one 32-bit value, so for it the number of components
    // differs from the number of values.
    binding.components = binding.bytes ? 4 : values;
    // The last value read must still lie inside the vertex: with 8 values per vertex, a format of
    // 3 may start at 5 but not at 6. For a format larger than the vertex the right side is
    // negative, and no offset passes.
    if (bufferOffset < 0 || bufferOffset > buffer->data32PerVertex() - values) {
        throw GpuError("setVertexBufferAt: values " + std::to_string(bufferOffset) + " to " +
                       std::to_string(static_cast<long long>(bufferOffset) + values - 1) +
                       " are outside a vertex of " + std::to_string(buffer->data32PerVertex()) + " values");
    }
    binding.buffer = buffer->id();
    binding.numVertices = buffer->numVertices();
    binding.offset = bufferOffset;
    // The stride is in bytes, whereas the offset stays in 32-bit values until applyAttributes
    // multiplies it by 4.
    binding.stride = buffer->data32PerVertex() * 4;
    mAttributes[static_cast<std::size_t>(index)] = binding;
}

// ---------------------------------------------------------------------------
// Textures

Texture Context3D::createTexture(int width, int height, std::string_view format, bool optimizeForRenderToTexture,
                                 int /*streamingLevels*/) {
    // Runs all checks before GL makes a name: format name, largest side, powers of two, then
    // driver support. An unknown format is thus told apart from one that this GPU lacks.
    requireLive("createTexture");
    TextureRecord record;
    if (format == Context3DTextureFormat::BGRA) record.format = Format::BGRA;
    else if (format == Context3DTextureFormat::BGR_PACKED) record.format = Format::BGR_PACKED;
    else if (format == Context3DTextureFormat::BGRA_PACKED) record.format = Format::BGRA_PACKED;
    else if (format == Context3DTextureFormat::COMPRESSED) record.format = Format::COMPRESSED;
    else if (format == Context3DTextureFormat::COMPRESSED_ALPHA) record.format = Format::COMPRESSED_ALPHA;
    else throw GpuError("createTexture: unknown texture format \"" + std::string(format) + "\"");
    if (width > mMaxTextureSize || height > mMaxTextureSize) {
        throw GpuError("createTexture: " + sizeText(width, height) + " exceeds the largest texture side of " +
                       std::to_string(mMaxTextureSize) + " pixels in the \"" + mProfile + "\" profile");
    }
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        throw GpuError("createTexture: " + sizeText(width, height) +
                       " is not a power of two on each side, which textures need in the \"" + mProfile +
                       "\" profile");
    }
    if (!supportsTextureFormat(format)) {
        throw GpuError("createTexture: this GPU has no \"" + std::string(format) + "\" (DXT) textures");
    }
    record.width = width;
    record.height = height;
    // The full chain down to 1 x 1, ruled by the longer side: 256 x 64 has log2 8 and so 9 levels.
    record.levelCount = log2Floor(std::max(width, height)) + 1;
    GLuint id = 0;
    LUMIVA_GL(glGenTextures(1, &id));
    bindTextureForEdit(id);
    // Compressed textures get their storage with the ATF upload, since GL takes compressed levels
    // together with their data.
    if (record.format != Format::COMPRESSED && record.format != Format::COMPRESSED_ALPHA) {
        if (!optimizeForRenderToTexture && record.levelCount > 1) {
            // A texture meant for uploads usually gets its mip levels. With a
            // mipmapping filter set before the first level is specified, the
            // driver lays out storage for the whole chain at once; otherwise
            // Mesa sizes it for level 0 alone and moves all of it when level
            // 1 arrives (tens of milliseconds for a 2048 x 2048 atlas). The
            // draw path still sets its own filter: the record keeps "unknown".
            LUMIVA_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR));
        }
        allocateLevelZero(id, record.format, width, height);
        // Allocated is not uploaded: level 0 has storage, which a framebuffer can be attached to,
        // but no defined contents yet.
        record.levelsAllocated = 1u;
    }
    // Recorded after the allocation, which deletes the GL name itself when it throws, so the map
    // holds no entry for a texture that was not made.
    mTextureRecords[id] = record;
    return Texture(makeHandle(id), width, height, std::string(format), optimizeForRenderToTexture);
}

RectangleTexture Context3D::createRectangleTexture(int width, int height, std::string_view format,
                                                   bool optimizeForRenderToTexture) {
    // Makes a texture with free side lengths and a single level. It takes no compressed formats
    // and depends on the profile.
    requireLive("createRectangleTexture");
    if (!supportsRectangleTextures()) {
        throw GpuError("createRectangleTexture: not available in the \"" + mProfile + "\" profile");
    }
    TextureRecord record;
    if (format == Context3DTextureFormat::BGRA) record.format = Format::BGRA;
    else if (format == Context3DTextureFormat::BGR_PACKED) record.format = Format::BGR_PACKED;
    else if (format == Context3DTextureFormat::BGRA_PACKED) record.format = Format::BGRA_PACKED;
    else throw GpuError("createRectangleTexture: unsupported texture format \"" + std::string(format) + "\"");
    if (width < 1 || height < 1 || width > mMaxTextureSize || height > mMaxTextureSize) {
        throw GpuError("createRectangleTexture: " + sizeText(width, height) + " is outside 1 to " +
                       std::to_string(mMaxTextureSize) + " pixels per side in the \"" + mProfile + "\" profile");
    }
    record.width = width;
    record.height = height;
    // Tells applySampler to clamp and to leave mipmaps out, as GLES2 requires for sides that are
    // not powers of two.
    record.rectangle = true;
    record.levelCount = 1;
    GLuint id = 0;
    LUMIVA_GL(glGenTextures(1, &id));
    bindTextureForEdit(id);
    allocateLevelZero(id, record.format, width, height);
    mTextureRecords[id] = record;
    return RectangleTexture(makeHandle(id), width, height, std::string(format), optimizeForRenderToTexture);
}

// Gives the texture storage without contents. GLES2 wants the internal format to equal the pixel
// layout, hence the same value twice in the call. The "bgra" format is kept as RGBA bytes, and the
// upload functions put the channels in that order.
void Context3D::allocateLevelZero(unsigned id, Format format, int width, int height) {
    const GLenum layout = format == Format::BGR_PACKED ? GL_RGB : GL_RGBA;
    const GLenum type = format == Format::BGRA         ? GL_UNSIGNED_BYTE
                        : format == Format::BGR_PACKED ? GL_UNSIGNED_SHORT_5_6_5
                                                       : GL_UNSIGNED_SHORT_4_4_4_4;
    try {
        LUMIVA_GL(glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout), width, height, 0, layout, type, nullptr));
    } catch (...) {
        const GLuint name = id;
        glDeleteTextures(1, &name);
        // The texture just deleted was bound on the active unit, so the cached entry would be
        // wrong for a later texture with the same name.
        mGl.unitTextures[static_cast<std::size_t>(mGl.activeUnit)] = UNKNOWN;
        throw;
    }
}

Context3D::TextureRecord& Context3D::textureRecord(unsigned id, const char* operation) {
    const auto found = mTextureRecords.find(id);
    if (found == mTextureRecords.end()) throw GpuError(std::string(operation) + ": unknown texture");
    return found->second;
}

// Sends one complete level, whose pixels must already have GL's channel order and the record's
// format. The size has to come from levelSize, or the levels will not form a valid chain.
void Context3D::uploadLevel(unsigned id, TextureRecord& record, int level, const std::uint8_t* pixels, int width,
                            int height) {
    const GLenum layout = record.format == Format::BGR_PACKED ? GL_RGB : GL_RGBA;
    const GLenum type = record.format == Format::BGRA ? GL_UNSIGNED_BYTE
                        : record.format == Format::BGR_PACKED ? GL_UNSIGNED_SHORT_5_6_5
                                                              : GL_UNSIGNED_SHORT_4_4_4_4;
    bindTextureForEdit(id);
    LUMIVA_GL(glTexImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(layout), width, height, 0, layout, type, pixels));
    // One bit per level: level 3 sets 8. The upload both creates the storage and fills it, so both
    // masks get the bit.
    record.levelsUploaded |= 1u << level;
    record.levelsAllocated |= 1u << level;
}

// Returns the size of one level and refuses numbers outside the chain, which also keeps the shifts
// by level in range.
std::pair<int, int> Context3D::levelSize(const TextureRecord& record, int level, const char* operation) {
    if (level < 0 || level >= record.levelCount) {
        throw GpuError(std::string(operation) + ": mip level " + std::to_string(level) + " is outside 0 to " +
                       std::to_string(record.levelCount - 1) + " of a " + sizeText(record.width, record.height) +
                       " texture");
    }
    // Each level halves the sides but none falls below 1: a 256 x 64 texture has 2 x 1 at level 7,
    // where 64 >> 7 alone would give 0.
    return {std::max(1, record.width >> level), std::max(1, record.height >> level)};
}

// Converts straight-alpha pixels to premultiplied ones in the texture's format, in the shared
// scratch buffer, and uploads a whole level. A bitmap larger than the level is cropped to its top
// left part, not scaled.
void Context3D::uploadTextureFromBitmap(unsigned id, const BitmapData& source, int level) {
    const char* operation = "uploadFromBitmapData";
    requireLive(operation);
    TextureRecord& record = textureRecord(id, operation);
    if (record.format == Format::COMPRESSED || record.format == Format::COMPRESSED_ALPHA) {
        throw GpuError("uploadFromBitmapData: a compressed texture takes ATF data "
                       "(uploadCompressedTextureFromByteArray)");
    }
    const auto [width, height] = levelSize(record, level, operation);
    if (source.width() < width || source.height() < height) {
        throw GpuError("uploadFromBitmapData: the bitmap is " + sizeText(source.width(), source.height()) +
                       "; mip level " + std::to_string(level) + " needs " + sizeText(width, height));
    }
    const bool packed = record.format != Format::BGRA;
    // The packed formats take 2 bytes per pixel, the other 4.
    mScratch.resize(static_cast<std::size_t>(width) * height * (packed ? 2 : 4));
    const std::vector<std::uint8_t>& from = source.pixels();
    const bool transparent = source.transparent();
    std::uint8_t* to = mScratch.data();
    for (int y = 0; y < height; ++y) {
        // Rows are found by the bitmap's own width, which may exceed the level's.
        const std::uint8_t* pixel = from.data() + static_cast<std::size_t>(y) * source.width() * 4;
        for (int x = 0; x < width; ++x, pixel += 4) {
            // The engine draws bitmap textures as premultiplied alpha.
            const int a = transparent ? pixel[3] : 255;
            // Multiplies by alpha and rounds to nearest: 200 at alpha 128 gives (25600 + 127) /
            // 255 = 100. With alpha 255 the value is unchanged. For an opaque bitmap the stored
            // alpha byte is not looked at.
            const int r = (pixel[0] * a + 127) / 255;
            const int g = (pixel[1] * a + 127) / 255;
            const int b = (pixel[2] * a + 127) / 255;
            if (record.format == Format::BGRA) {
                *to++ = static_cast<std::uint8_t>(r);
                *to++ = static_cast<std::uint8_t>(g);
                *to++ = static_cast<std::uint8_t>(b);
                *to++ = static_cast<std::uint8_t>(a);
                continue;
            }
            std::uint16_t value = 0;
            if (record.format == Format::BGRA_PACKED) {
                // Scales 0..255 to 0..15 with rounding: 128 gives (1920 + 127) / 255 = 8, and 255
                // gives exactly 15.
                const auto four = [](int c) { return static_cast<std::uint16_t>((c * 15 + 127) / 255); };
                // Four bits per channel with red on top and alpha lowest, the order of GL's
                // 4_4_4_4 type.
                value = static_cast<std::uint16_t>(four(r) << 12 | four(g) << 8 | four(b) << 4 | four(a));
            } else {
                // Five bits of red, six of green, five of blue. Alpha has no place in this format,
                // so what remains of it is the darkening from premultiplying.
                value = static_cast<std::uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 |
                                                   ((b * 31 + 127) / 255));
            }
            // GL reads these pixels as 16-bit numbers in the machine's own byte order, which
            // copying the value keeps. memcpy also avoids writing through a cast pointer.
            std::memcpy(to, &value, 2);
            to += 2;
        }
    }
    uploadLevel(id, record, level, mScratch.data(), width, height);
}

// Takes raw pixels in the byte order blue, green, red, alpha and uploads one level. Unlike the
// bitmap upload it does not multiply by alpha, so the colours must already be as the draw expects
// them.
void Context3D::uploadTextureFromBytes(unsigned id, std::span<const std::uint8_t> data, std::size_t byteOffset,
                                       int level) {
    const char* operation = "uploadFromByteArray";
    requireLive(operation);
    TextureRecord& record = textureRecord(id, operation);
    if (record.format != Format::BGRA) throw GpuError("uploadFromByteArray: only \"bgra\" textures take raw bytes");
    const auto [width, height] = levelSize(record, level, operation);
    const std::size_t needed = static_cast<std::size_t>(width) * height * 4;
    // Tests the offset first, so the subtraction cannot wrap below zero. Bytes after the level are
    // ignored.
    if (byteOffset > data.size() || data.size() - byteOffset < needed) {
        throw GpuError("uploadFromByteArray: mip level " + std::to_string(level) + " needs " + std::to_string(needed) +
                       " bytes from offset " + std::to_string(byteOffset) + ", " + std::to_string(data.size()) +
                       " given");
    }
    mScratch.resize(needed);
    const std::uint8_t* from = data.data() + byteOffset;
    for (std::size_t i = 0; i < needed; i += 4) {
        // Swaps blue and red, as the storage is RGBA: the bytes 10, 20, 30, 255 become 30, 20, 10,
        // 255.
        mScratch[i] = from[i + 2];
        mScratch[i + 1] = from[i + 1];
        mScratch[i + 2] = from[i];
        mScratch[i + 3] = from[i + 3];
    }
    uploadLevel(id, record, level, mScratch.data(), width, height);
}

void Context3D::uploadTextureRows(unsigned id, std::span<const std::uint8_t> rgba, int level, int firstRow) {
    const char* operation = "uploadPremultipliedRows";
    // Uploads a level in slices, for instance spread over several frames. The bytes go to GL
    // unchanged, so they must already be premultiplied RGBA.
    requireLive(operation);
    TextureRecord& record = textureRecord(id, operation);
    if (record.format != Format::BGRA) throw GpuError("uploadPremultipliedRows: only \"bgra\" textures take rows");
    const auto [width, height] = levelSize(record, level, operation);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // levelSize returns at least 1 for the width, so the divisor is never 0.
    const std::size_t rows = rgba.size() / rowBytes;
    if (rgba.size() % rowBytes != 0 || firstRow < 0 || static_cast<std::size_t>(firstRow) + rows >
                                                             static_cast<std::size_t>(height)) {
        throw GpuError("uploadPremultipliedRows: " + std::to_string(rgba.size()) + " bytes from row " +
                       std::to_string(firstRow) + " are not whole rows of mip level " + std::to_string(level) +
                       " (" + sizeText(width, height) + ")");
    }
    // An empty slice changes nothing, not even the level's storage.
    if (rows == 0) return;
    bindTextureForEdit(id);
    const std::uint32_t bit = 1u << level;
    if ((record.levelsAllocated & bit) == 0) {
        // Storage for the level first: rows go into a level that exists.
        LUMIVA_GL(glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
        record.levelsAllocated |= bit;
    }
    LUMIVA_GL(glTexSubImage2D(GL_TEXTURE_2D, level, 0, firstRow, width, static_cast<GLsizei>(rows), GL_RGBA,
                              GL_UNSIGNED_BYTE, rgba.data()));
    // The level counts as uploaded when the slice that ends at its last row arrives, so slices
    // belong in order from the top. For 1024 rows sent in halves, rows 512 to 1023 set the bit.
    if (static_cast<std::size_t>(firstRow) + rows == static_cast<std::size_t>(height)) record.levelsUploaded |= bit;
}

// ATF container, as read here: "ATF"; then either bytes 3..5 a big-endian
// 24-bit length and the fields from byte 6, or byte 6 = 0xFF, byte 7 the
// version, bytes 8..11 a 32-bit length and the fields from byte 12. Fields:
// cube-map bit and format code (low 7 bits), log2 width, log2 height, level
// count. Then per level, length-prefixed blocks (24-bit lengths in the short
// header, 32-bit in the extended one): first the DXT block, then the blocks
// for other GPU families (PVRTC, ETC...), skipped here. Only the raw block
// encodings (codes 3: DXT1, 5: DXT5) are read; each DXT block must have
// exactly the size its level needs, so data laid out otherwise is refused
// rather than drawn wrongly.
void Context3D::uploadTextureFromAtf(unsigned id, std::span<const std::uint8_t> data, std::size_t byteOffset) {
    // Checks the whole container first and collects the position of each DXT block; GL is called
    // after the last check. Data that are refused therefore leave the texture as it was.
    const char* operation = "uploadCompressedTextureFromByteArray";
    requireLive(operation);
    TextureRecord& record = textureRecord(id, operation);
    // Throws on each call, so the code after a failed test may rely on that test.
    const auto fail = [&](const std::string& reason) -> void {
        throw GpuError(std::string(operation) + ": " + reason);
    };
    if (record.format != Format::COMPRESSED && record.format != Format::COMPRESSED_ALPHA) {
        fail("the texture is not compressed");
    }
    if (byteOffset > data.size()) fail("the offset lies past the end of the data");
    // Positions from here on count from the start of the ATF data, not of the caller's buffer.
    const std::span<const std::uint8_t> atf = data.subspan(byteOffset);
    if (atf.size() < 3 || atf[0] != 'A' || atf[1] != 'T' || atf[2] != 'F') fail("the data is not ATF");
    // In the short header byte 6 holds the cube bit and the format code. 0xFF there would mean
    // code 127, which is above the highest valid code 5, so the value can mark the extended header
    // without confusion.
    const bool extended = atf.size() > 6 && atf[6] == 0xFF;
    const int version = extended && atf.size() > 7 ? atf[7] : 0;
    std::size_t at = extended ? 12 : 6;
    // Makes sure that the four field bytes read next exist.
    if (atf.size() < at + 4) fail("the ATF header is cut short");
    const int code = atf[at] & 0x7F;
    const bool cube = (atf[at] & 0x80) != 0;
    const int log2Width = atf[at + 1];
    const int log2Height = atf[at + 2];
    const int count = atf[at + 3];
    at += 4;
    if (cube) fail("cube-map ATF data is not supported");
    if (code > 5) fail("invalid ATF format " + std::to_string(code));
    if (code != 3 && code != 5) {
        fail("ATF format " + std::to_string(code) +
             " is stored in an encoding this layer does not read; use raw block data (ATF formats 3 and 5)");
    }
    const bool dxt5 = code == 5;
    // The format code must agree with the format the texture was created with, because checkDraw
    // compares the program's lookup options with the record and not with the data.
    if (dxt5 != (record.format == Format::COMPRESSED_ALPHA)) {
        fail(std::string("the ATF data holds ") + (dxt5 ? "DXT5" : "DXT1") + " blocks, the texture is \"" +
             (record.format == Format::COMPRESSED_ALPHA ? "compressedAlpha" : "compressed") + "\"");
    }
    // The logs are limited before they are used as shift counts, since shifting an int by its
    // width or more is undefined.
    if (log2Width > 15 || log2Height > 15 || (1 << log2Width) != record.width || (1 << log2Height) != record.height) {
        fail("the ATF data is not " + sizeText(record.width, record.height));
    }
    if (count < 1 || count > record.levelCount) fail("the ATF data holds " + std::to_string(count) + " levels");
    const std::size_t lengthBytes = extended ? 4 : 3;
    // Blocks after the DXT one in each level: PVRTC and ETC1 (and ETC1 alpha
    // for the alpha format), plus ETC2 from version 3 on.
    const int otherBlocks = (dxt5 ? 3 : 2) + (version >= 3 ? 1 : 0);
    // Reads a big-endian length, moves the position behind it and makes sure that many bytes
    // follow. The three bytes 0, 1, 0 mean 256. As the position never passes the end, the
    // subtractions cannot wrap.
    const auto readLength = [&](std::size_t& position) {
        if (atf.size() - position < lengthBytes) fail("the ATF data is cut short");
        std::size_t length = 0;
        for (std::size_t i = 0; i < lengthBytes; ++i) length = (length << 8) | atf[position + i];
        position += lengthBytes;
        if (atf.size() - position < length) fail("the ATF data is cut short");
        return length;
    };
    struct Level {
        const std::uint8_t* bytes;
        std::size_t length;
    };
    // Pointers into the caller's data; nothing is copied, so the data must stay in place until the
    // uploads below are done.
    std::vector<Level> levels;
    for (int level = 0; level < count; ++level) {
        const std::size_t length = readLength(at);
        // DXT stores blocks of 4 x 4 pixels and rounds partial ones up: a width of 2 takes (2 + 3)
        // / 4 = 1 block. A 256 x 256 level has 64 · 64 blocks, which is 32768 bytes in DXT1 and
        // 65536 in DXT5.
        const std::size_t blocksWide = static_cast<std::size_t>(std::max(1, ((record.width >> level) + 3) / 4));
        const std::size_t blocksHigh = static_cast<std::size_t>(std::max(1, ((record.height >> level) + 3) / 4));
        const std::size_t expected = blocksWide * blocksHigh * (dxt5 ? 16 : 8);
        if (length != expected) {
            fail("ATF level " + std::to_string(level) + " holds " + std::to_string(length) +
                 " bytes of DXT data; it needs " + std::to_string(expected));
        }
        levels.push_back({atf.data() + at, length});
        at += length;
        // The blocks behind the last DXT block are not needed, so data that end right after it are
        // accepted.
        if (level + 1 < count) {
            // The right side runs first and moves at past the length prefix; then the returned
            // length is added, which skips the block itself. This order is guaranteed since C++17.
            for (int block = 0; block < otherBlocks; ++block) at += readLength(at);
        }
    }
    const GLenum glFormat = dxt5 ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : GL_COMPRESSED_RGB_S3TC_DXT1_EXT;
    bindTextureForEdit(id);
    for (int level = 0; level < count; ++level) {
        // The sides stop at 1, as in levelSize.
        LUMIVA_GL(glCompressedTexImage2D(GL_TEXTURE_2D, level, glFormat, std::max(1, record.width >> level),
                                         std::max(1, record.height >> level), 0,
                                         static_cast<GLsizei>(levels[static_cast<std::size_t>(level)].length),
                                         levels[static_cast<std::size_t>(level)].bytes));
        record.levelsUploaded |= 1u << level;
    }
}

// Frees the texture and the framebuffer that setRenderToTexture may have made for it. The
// framebuffer's name is read before the record is erased.
void Context3D::releaseTexture(unsigned id) {
    if (mDisposed) return;
    const auto found = mTextureRecords.find(id);
    if (found == mTextureRecords.end()) return;
    requireLive("Texture.dispose");
    const unsigned framebuffer = found->second.framebuffer;
    mTextureRecords.erase(found);
    for (unsigned& texture : mTextures) {
        if (texture == id) texture = 0;
    }
    for (unsigned& texture : mGl.unitTextures) {
        if (texture == id) texture = UNKNOWN;
    }
    // If the texture was the render target, drawing falls back to the back buffer.
    if (mTargetTexture == id) mTargetTexture = 0;
    if (framebuffer != 0) {
        // Forgetting the name makes the next applyTarget bind its framebuffer for certain, even if
        // a new one gets the same number.
        if (mGl.framebuffer == framebuffer) mGl.framebuffer = UNKNOWN;
        glDeleteFramebuffers(1, &framebuffer);
    }
    glDeleteTextures(1, &id);
}

void Context3D::setTextureAt(int sampler, const TextureBase* texture) {
    // Stores the texture for a sampler; null or a later release leaves 0. applyTextures binds it
    // at the draw, and for those samplers alone that the program reads.
    requireLive("setTextureAt");
    if (sampler < 0 || sampler >= MAX_SAMPLERS) {
        throw GpuError("setTextureAt: sampler " + std::to_string(sampler) + " is outside 0 to " +
                       std::to_string(MAX_SAMPLERS - 1));
    }
    if (texture == nullptr) {
        mTextures[static_cast<std::size_t>(sampler)] = 0;
        return;
    }
    if (texture->id() == 0 || texture->mHandle.serial() != mSerial || !mTextureRecords.contains(texture->id())) {
        throw GpuError("setTextureAt: the texture is disposed or belongs to another context");
    }
    mTextures[static_cast<std::size_t>(sampler)] = texture->id();
}

// ---------------------------------------------------------------------------
// Blending, scissor, render targets

void Context3D::setBlendFactors(std::string_view sourceFactor, std::string_view destinationFactor) {
    requireLive("setBlendFactors");
    // Both names are looked up before either is stored, so an unknown second name does not leave
    // half a change behind.
    const GLenum source = blendFactorOf(sourceFactor);
    const GLenum destination = blendFactorOf(destinationFactor);
    mBlendSource = source;
    mBlendDestination = destination;
}

void Context3D::setScissorRectangle(const Rectangle* rectangle) {
    // Copies the rectangle, so the caller may change or free it afterwards. Null switches the
    // scissor off.
    requireLive("setScissorRectangle");
    if (rectangle == nullptr) {
        mScissorEnabled = false;
        return;
    }
    mScissorEnabled = true;
    // A negative size becomes 0, because glScissor rejects negative ones; an empty box then hides
    // everything drawn. Position and size are truncated separately: x 10.6 with width 5.6 covers
    // pixels 10 to 14.
    mScissor = {toPixels(rectangle->x), toPixels(rectangle->y), std::max(0, toPixels(rectangle->width)),
                std::max(0, toPixels(rectangle->height))};
}

void Context3D::setRenderToTexture(const TextureBase& texture, bool /*enableDepthAndStencil*/, int /*antiAlias*/,
                                   int surfaceSelector) {
    // Makes a texture the target of later clears and draws. The framebuffer is made at the first
    // use and kept in the record, so switching back and forth between targets is cheap.
    requireLive("setRenderToTexture");
    if (texture.id() == 0 || texture.mHandle.serial() != mSerial || !mTextureRecords.contains(texture.id())) {
        throw GpuError("setRenderToTexture: the texture is disposed or belongs to another context");
    }
    TextureRecord& record = mTextureRecords[texture.id()];
    if (record.format == Format::COMPRESSED || record.format == Format::COMPRESSED_ALPHA) {
        throw GpuError("setRenderToTexture: a compressed texture cannot be drawn into");
    }
    if (surfaceSelector != 0) throw GpuError("setRenderToTexture: cube faces are not available");
    if (record.framebuffer == 0) {
        GLuint framebuffer = 0;
        LUMIVA_GL(glGenFramebuffers(1, &framebuffer));
        bindFramebuffer(framebuffer);
        LUMIVA_GL(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.id(), 0));
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            // The incomplete framebuffer is bound at this point. Deleting it makes GL fall back to
            // the default one, so the cached name no longer holds.
            mGl.framebuffer = UNKNOWN;
            glDeleteFramebuffers(1, &framebuffer);
            throw GpuError("setRenderToTexture: the GPU cannot draw into a \"" + texture.format() + "\" texture (status " +
                           std::to_string(status) + ")");
        }
        record.framebuffer = framebuffer;
    }
    // Set after everything that can fail, so an error leaves the former target in place.
    mTargetTexture = texture.id();
    mTargetWidth = record.width;
    mTargetHeight = record.height;
}

void Context3D::setRenderToBackBuffer() {
    // No GL call is made here; the next clear or draw binds the window's framebuffer through
    // applyTarget.
    requireLive("setRenderToBackBuffer");
    mTargetTexture = 0;
}

// ---------------------------------------------------------------------------
// Drawing

void Context3D::drawTriangles(const IndexBuffer3D& indexBuffer, int firstIndex, int numTriangles) {
    // The one place where the recorded state reaches GL for a draw. The arguments and the program
    // are checked first, then checkDraw looks at the bindings, then the apply functions bring GL
    // up to date, and the draw comes last. A refused draw thus leaves the target untouched.
    requireLive("drawTriangles");
    if (indexBuffer.id() == 0 || indexBuffer.mHandle.serial() != mSerial || !mIndexBuffers.contains(indexBuffer.id())) {
        throw GpuError("drawTriangles: the index buffer is disposed or belongs to another context");
    }
    const int numIndices = indexBuffer.numIndices();
    if (firstIndex < 0 || firstIndex > numIndices) {
        throw GpuError("drawTriangles: first index " + std::to_string(firstIndex) + " is outside the buffer of " +
                       std::to_string(numIndices) + " indices");
    }
    // A negative count draws all whole triangles that are left: 100 indices from index 10 make 90
    // / 3 = 30.
    if (numTriangles < 0) numTriangles = (numIndices - firstIndex) / 3;
    // Compares triangles instead of multiplying by 3, which could overflow for a huge count; the
    // product below is in range after this test.
    if (numTriangles > (numIndices - firstIndex) / 3) {
        throw GpuError("drawTriangles: " + std::to_string(numTriangles) + " triangles from index " +
                       std::to_string(firstIndex) + " need more than the buffer's " + std::to_string(numIndices) +
                       " indices");
    }
    if (mProgram == 0) throw GpuError("drawTriangles: no program is set");
    // at() finds the record, since releaseProgram resets mProgram when it erases the program that
    // is set.
    ProgramRecord& program = mPrograms.at(mProgram);
    if (program.pending) linkProgram(mProgram, program);  // uploaded again since it was set
    if (!program.linked) throw GpuError("drawTriangles: the program has no code (upload failed or was not done)");
    if (!renderingToTexture() && !mBackBufferConfigured) {
        throw GpuError("drawTriangles: the back buffer is not configured (configureBackBuffer)");
    }
    const int count = numTriangles * 3;
    checkDraw(program, indexBuffer, firstIndex, count);
    // Tested after the checks, so a wrong binding is reported even for a draw of no triangles or
    // on a lost display.
    if (count == 0 || displayLost()) return;

    applyTarget();
    applyScissor(false);
    applyBlend();
    applyCulling();
    // Must come before the texture and draw calls that depend on the program, and its uniforms
    // depend on the target chosen above.
    applyProgram(program, mProgram);
    applyAttributes();
    applyTextures(program);
    // Uploads to other index buffers may have changed this binding, so it is set for each draw if
    // needed.
    bindElementBuffer(indexBuffer.id());
    // With an element buffer bound, the pointer argument is a byte offset into it: index 6 is byte
    // 12.
    LUMIVA_GL(glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<std::uintptr_t>(firstIndex) * 2)));
    ++mStatistics.drawCalls;
    if (mEnableErrorChecking) checkGlError("glDrawElements", __FILE__, __LINE__);
    // Drawing counts as filling level 0, just as a clear does.
    if (renderingToTexture()) mTextureRecords[mTargetTexture].levelsUploaded |= 1u;
}

// Finds the smallest vertex count among the buffers the program reads, because the highest index
// must fit them all. With buffers of 100 and 40 vertices the limit is 40. Outside strict mode the
// remaining texture tests are left out and the draw goes ahead with the fallbacks of applySampler.
void Context3D::checkDraw(const ProgramRecord& record, const IndexBuffer3D& indexBuffer, int firstIndex,
                          int count) const {
    // Indices past a vertex buffer make GLES2 read outside it: refused always.
    int limit = MAX_VERTEX_COUNT + 1;
    int limitingAttribute = -1;
    for (const std::uint32_t attribute : record.layout.attributes) {
        const AttributeBinding& binding = mAttributes[attribute];
        if (binding.buffer == 0) {
            if (sStrict) {
                throw GpuError("drawTriangles: the program reads va" + std::to_string(attribute) +
                               " but no vertex buffer is set there");
            }
            // Outside strict mode an attribute without a buffer sets no limit; its array is
            // switched off, and GL uses the attribute's constant value.
            continue;
        }
        if (binding.numVertices < limit) {
            limit = binding.numVertices;
            limitingAttribute = static_cast<int>(attribute);
        }
    }
    // mMaxIndex serves as a cheap first test. Only when it reaches the limit are the indices of
    // this draw scanned, so a high index elsewhere in the buffer does not refuse a draw that
    // avoids it.
    if (count > 0 && limitingAttribute >= 0 && indexBuffer.mMaxIndex >= limit) {
        const auto begin = indexBuffer.mIndices.begin() + firstIndex;
        const std::uint16_t highest = *std::max_element(begin, begin + count);
        // Indices count from 0, so with 4 vertices the index 4 is already one too many.
        if (highest >= limit) {
            throw GpuError("drawTriangles: index " + std::to_string(highest) + " is past the " +
                           std::to_string(limit) + " vertices of the buffer at va" +
                           std::to_string(limitingAttribute));
        }
    }
    for (const SamplerState& sampler : record.layout.samplers) {
        if (sampler.dimension == TextureDimension::CUBE) {
            throw GpuError("drawTriangles: sampler fs" + std::to_string(sampler.index) +
                           " reads a cube texture; cube textures are not available");
        }
        if (!sStrict) continue;
        const unsigned id = mTextures[sampler.index];
        const std::string name = "fs" + std::to_string(sampler.index);
        if (id == 0) throw GpuError("drawTriangles: the program samples " + name + " but no texture is set there");
        const TextureRecord& texture = mTextureRecords.at(id);
        // applySampler would clamp and skip the mip levels here without a word; strict mode
        // reports the difference between what the program asks for and what it would get.
        if (texture.rectangle && (sampler.wrap == TextureWrap::REPEAT || sampler.mipFilter != MipFilter::NONE)) {
            throw GpuError("drawTriangles: " + name + " samples a " + sizeText(texture.width, texture.height) +
                           " rectangle texture with repeat or mipmaps, which needs power-of-two sides");
        }
        // Reading a texture while drawing into it gives undefined results in GL.
        if (id == mTargetTexture) {
            throw GpuError("drawTriangles: " + name + " samples the texture that is being drawn into");
        }
        // The packed 16-bit formats count as RGBA too, since GL expands them when sampling; only
        // the DXT formats have options of their own.
        const TextureFormat expected = texture.format == Format::COMPRESSED         ? TextureFormat::DXT1
                                       : texture.format == Format::COMPRESSED_ALPHA ? TextureFormat::DXT5
                                                                                    : TextureFormat::RGBA;
        if (sampler.format != expected) {
            throw GpuError("drawTriangles: the lookup options of " + name +
                           " name another texture format than the bound texture's");
        }
    }
}

// ---------------------------------------------------------------------------
// The GL state cache

void Context3D::invalidateGlState() {
    // Makes the cache forget what GL holds, so the next use of each state sends it again. Needed
    // whenever other code may have used GL, as after the callbacks in present. The enabled flags
    // become -1, which equals neither 0 nor 1, so the first comparison always differs.
    mGl = GlState{};
    mGl.unitTextures.fill(UNKNOWN);
    for (AttributeBinding& pointer : mGl.pointers) pointer.buffer = UNKNOWN;
    mGl.enabled.fill(-1);
    // GL's default alignment of 4 would expect padding: a row of three 16-bit pixels has 6 bytes,
    // and GL would step 8. It is set again here because foreign GL code may have changed it.
    if (!mDisposed) {
        // Rows of the 16-bit formats and of read-back are tightly packed.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
    }
}

// The pattern of all cached binds: skip the call if GL already has the value, and write the cache
// after the call, so that an exception does not leave an entry GL never took. The statistics count
// real changes alone.
void Context3D::bindArrayBuffer(unsigned buffer) {
    if (mGl.arrayBuffer == buffer) return;
    LUMIVA_GL(glBindBuffer(GL_ARRAY_BUFFER, buffer));
    mGl.arrayBuffer = buffer;
    ++mStatistics.stateChanges;
}

void Context3D::bindElementBuffer(unsigned buffer) {
    if (mGl.elementBuffer == buffer) return;
    LUMIVA_GL(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer));
    mGl.elementBuffer = buffer;
    ++mStatistics.stateChanges;
}

// Name 0 is the window's own framebuffer.
void Context3D::bindFramebuffer(unsigned framebuffer) {
    if (mGl.framebuffer == framebuffer) return;
    LUMIVA_GL(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer));
    mGl.framebuffer = framebuffer;
    ++mStatistics.stateChanges;
}

// Binds a texture for an upload or allocation on whichever unit is active, to save a unit switch.
// This may push out a texture a sampler needs, but the cache notes it, and applyTextures binds the
// right one again before the draw. With the unit unknown, unit 0 is chosen.
void Context3D::bindTextureForEdit(unsigned texture) {
    if (mGl.activeUnit < 0) {
        LUMIVA_GL(glActiveTexture(GL_TEXTURE0));
        mGl.activeUnit = 0;
        ++mStatistics.stateChanges;
    }
    auto& bound = mGl.unitTextures[static_cast<std::size_t>(mGl.activeUnit)];
    if (bound == texture) return;
    LUMIVA_GL(glBindTexture(GL_TEXTURE_2D, texture));
    bound = texture;
    ++mStatistics.stateChanges;
}

// Binds the framebuffer and sets the viewport for the current target. Later steps rely on the same
// choice between texture and window: the scissor, the winding and the sign of the vertical flip.
void Context3D::applyTarget() {
    std::array<int, 4> viewport{};
    if (renderingToTexture()) {
        bindFramebuffer(mTextureRecords.at(mTargetTexture).framebuffer);
        viewport = {0, 0, mTargetWidth, mTargetHeight};
    } else {
        bindFramebuffer(0);
        // GL measures from the bottom left: in a window 600 pixels high, a back buffer of height
        // 400 placed 10 from the top starts at 600 - 10 - 400 = 190.
        viewport = {mOriginX, mDrawableHeight - mOriginY - mBackBufferHeight, mBackBufferWidth, mBackBufferHeight};
    }
    if (mGl.viewport != viewport) {
        LUMIVA_GL(glViewport(viewport[0], viewport[1], viewport[2], viewport[3]));
        mGl.viewport = viewport;
        ++mStatistics.stateChanges;
    }
}

// Works out whether the scissor test is on and with which box, then sends what differs from the
// cache.
void Context3D::applyScissor(bool forClear) {
    bool enable = false;
    std::array<int, 4> box{};
    if (forClear) {
        // A clear covers the whole target, whatever the scissor; the back
        // buffer may be smaller than the window, so it is fenced in.
        const bool coversWindow = mOriginX == 0 && mOriginY == 0 && mBackBufferWidth == mDrawableWidth &&
                                  mBackBufferHeight == mDrawableHeight;
        // A texture has a framebuffer of exactly its size, so a clear there needs no fence. In the
        // window, GL would otherwise clear beyond the back buffer, as glClear ignores the
        // viewport.
        if (!renderingToTexture() && !coversWindow) {
            enable = true;
            box = {mOriginX, mDrawableHeight - mOriginY - mBackBufferHeight, mBackBufferWidth, mBackBufferHeight};
        }
    } else if (mScissorEnabled) {
        enable = true;
        if (renderingToTexture()) {
            // Textures are drawn upside down, so target rows count from GL's bottom.
            box = mScissor;
        } else {
            // Turns the box over for GL's bottom-up rows: with a window 600 high and origin 0, a
            // box at y 50 of height 100 starts at 600 - 150 = 450.
            box = {mOriginX + mScissor[0], mDrawableHeight - mOriginY - (mScissor[1] + mScissor[3]), mScissor[2],
                   mScissor[3]};
        }
    }
    if (mGl.scissor != static_cast<std::int8_t>(enable)) {
        if (enable) LUMIVA_GL(glEnable(GL_SCISSOR_TEST));
        else LUMIVA_GL(glDisable(GL_SCISSOR_TEST));
        mGl.scissor = static_cast<std::int8_t>(enable);
        ++mStatistics.stateChanges;
    }
    // The box is sent only while the test is on. Otherwise both GL and the cache keep the last
    // one, which is compared again when the test is next enabled.
    if (enable && mGl.scissorBox != box) {
        LUMIVA_GL(glScissor(box[0], box[1], box[2], box[3]));
        mGl.scissorBox = box;
        ++mStatistics.stateChanges;
    }
}

void Context3D::applyBlend() {
    // One and zero write the source unchanged, which is the same as no blending, so the stage can
    // be switched off.
    const bool enable = !(mBlendSource == GL_ONE && mBlendDestination == GL_ZERO);
    if (mGl.blend != static_cast<std::int8_t>(enable)) {
        if (enable) LUMIVA_GL(glEnable(GL_BLEND));
        else LUMIVA_GL(glDisable(GL_BLEND));
        mGl.blend = static_cast<std::int8_t>(enable);
        ++mStatistics.stateChanges;
    }
    // With blending off the factors have no effect, so they are left alone and compared at the
    // next draw that blends.
    if (enable && (mGl.blendSource != mBlendSource || mGl.blendDestination != mBlendDestination)) {
        LUMIVA_GL(glBlendFunc(mBlendSource, mBlendDestination));
        mGl.blendSource = mBlendSource;
        mGl.blendDestination = mBlendDestination;
        ++mStatistics.stateChanges;
    }
}

void Context3D::applyCulling() {
    const bool enable = mCulling != Cull::NONE;
    if (mGl.cull != static_cast<std::int8_t>(enable)) {
        if (enable) LUMIVA_GL(glEnable(GL_CULL_FACE));
        else LUMIVA_GL(glDisable(GL_CULL_FACE));
        mGl.cull = static_cast<std::int8_t>(enable);
        ++mStatistics.stateChanges;
    }
    // Face and winding do not matter without culling; both are brought up to date when it is next
    // on.
    if (!enable) return;
    const GLenum face = mCulling == Cull::FRONT ? GL_FRONT : mCulling == Cull::BACK ? GL_BACK : GL_FRONT_AND_BACK;
    // Front faces wind clockwise as the engine sees its target; drawing into a
    // texture is mirrored vertically, which reverses the winding GL sees.
    const GLenum front = renderingToTexture() ? GL_CCW : GL_CW;
    if (mGl.cullFace != face) {
        LUMIVA_GL(glCullFace(face));
        mGl.cullFace = face;
        ++mStatistics.stateChanges;
    }
    if (mGl.frontFace != front) {
        LUMIVA_GL(glFrontFace(front));
        mGl.frontFace = front;
        ++mStatistics.stateChanges;
    }
}

// Makes the program current and then updates the uniforms that changed, in that order because
// glUniform writes to the program in use.
void Context3D::applyProgram(ProgramRecord& record, unsigned id) {
    if (mGl.program != id) {
        LUMIVA_GL(glUseProgram(id));
        mGl.program = id;
        ++mStatistics.stateChanges;
    }
    const float yFlip = renderingToTexture() ? -1.0f : 1.0f;
    // The sign is kept per program, since uniforms belong to programs. A program used for both
    // kinds of target sends it at each change between them.
    if (record.yFlip != yFlip && record.yFlipLocation >= 0) {
        LUMIVA_GL(glUniform1f(record.yFlipLocation, yFlip));
        record.yFlip = yFlip;
        ++mStatistics.stateChanges;
    }
    const auto& layout = record.layout;
    // Sends the constants if the program reads any, the driver kept the uniform and the values
    // changed since this program last got them. Two programs that share the same constants each
    // send them once. The upload covers registers 0 up to the count the program reads, whichever
    // of them changed.
    if (layout.vertexConstantCount > 0 && record.vertexConstantsLocation >= 0 &&
        record.vertexConstantsSeen != mVertexConstantsVersion) {
        LUMIVA_GL(glUniform4fv(record.vertexConstantsLocation, static_cast<GLsizei>(layout.vertexConstantCount),
                               mVertexConstants.data()));
        record.vertexConstantsSeen = mVertexConstantsVersion;
        ++mStatistics.constantUploads;
    }
    if (layout.fragmentConstantCount > 0 && record.fragmentConstantsLocation >= 0 &&
        record.fragmentConstantsSeen != mFragmentConstantsVersion) {
        LUMIVA_GL(glUniform4fv(record.fragmentConstantsLocation, static_cast<GLsizei>(layout.fragmentConstantCount),
                               mFragmentConstants.data()));
        record.fragmentConstantsSeen = mFragmentConstantsVersion;
        ++mStatistics.constantUploads;
    }
}

// Goes through all attributes and not only those the program reads, so arrays left on by an
// earlier draw are switched off once their buffer is unset.
void Context3D::applyAttributes() {
    for (int i = 0; i < MAX_ATTRIBUTES; ++i) {
        const AttributeBinding& binding = mAttributes[static_cast<std::size_t>(i)];
        std::int8_t& enabled = mGl.enabled[static_cast<std::size_t>(i)];
        if (binding.buffer == 0) {
            // True for 1 and also for the unknown state -1, so after invalidateGlState each unused
            // array is switched off once.
            if (enabled != 0) {
                LUMIVA_GL(glDisableVertexAttribArray(static_cast<GLuint>(i)));
                enabled = 0;
                ++mStatistics.stateChanges;
            }
            continue;
        }
        AttributeBinding& pointer = mGl.pointers[static_cast<std::size_t>(i)];
        if (!(pointer == binding)) {
            // glVertexAttribPointer remembers the array buffer that is bound at the time of the
            // call, so the buffer must be bound first.
            bindArrayBuffer(binding.buffer);
            // Byte components are normalised, so 255 reads as 1.0 in the shader; floats pass
            // unchanged. The last argument is the offset in bytes.
            LUMIVA_GL(glVertexAttribPointer(static_cast<GLuint>(i), binding.components,
                                            binding.bytes ? GL_UNSIGNED_BYTE : GL_FLOAT,
                                            binding.bytes ? GL_TRUE : GL_FALSE, binding.stride,
                                            reinterpret_cast<const void*>(static_cast<std::uintptr_t>(binding.offset) * 4)));
            pointer = binding;
            ++mStatistics.stateChanges;
        }
        if (enabled != 1) {
            LUMIVA_GL(glEnableVertexAttribArray(static_cast<GLuint>(i)));
            enabled = 1;
            ++mStatistics.stateChanges;
        }
    }
}

void Context3D::applyTextures(const ProgramRecord& record) {
    for (const SamplerState& sampler : record.layout.samplers) {
        const int unit = static_cast<int>(sampler.index);
        const unsigned id = mTextures[sampler.index];
        // The unit is made active even when the right texture is already bound there, because
        // applySampler sets parameters through the active unit. For an empty sampler there is
        // nothing to set, so a matching 0 needs no switch.
        if (mGl.unitTextures[sampler.index] != id || (id != 0 && mGl.activeUnit != unit)) {
            if (mGl.activeUnit != unit) {
                LUMIVA_GL(glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit)));
                mGl.activeUnit = unit;
                ++mStatistics.stateChanges;
            }
            if (mGl.unitTextures[sampler.index] != id) {
                LUMIVA_GL(glBindTexture(GL_TEXTURE_2D, id));
                mGl.unitTextures[sampler.index] = id;
                ++mStatistics.stateChanges;
            }
        }
        // The parameters are checked at each draw, as the lookup options come from the program and
        // may differ from those of the last draw with this texture.
        if (id != 0) applySampler(mTextureRecords.at(id), sampler);
    }
}

// Texture parameters for one lookup; the texture is bound on the active unit.
void Context3D::applySampler(TextureRecord& record, const SamplerState& sampler) {
    // Sizes that are not powers of two sample clamped and without mip levels
    // on GLES2; an incomplete mip chain samples its first level, so neither
    // turns into a black picture.
    const bool complete = record.levelsUploaded == (record.levelCount >= 32 ? ~0u : (1u << record.levelCount) - 1);
    // complete means that the bit of each level is set: 9 levels need the mask (1 << 9) - 1 = 511.
    // Until then a mipmap lookup falls back to level 0.
    const bool mip = sampler.mipFilter != MipFilter::NONE && !record.rectangle && complete;
    const bool linear = sampler.filter == TextureFilter::LINEAR;
    GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
    if (mip) {
        const bool between = sampler.mipFilter == MipFilter::LINEAR;
        // In GL's names the first word is the filter within a level and the last one the choice
        // between levels, so the two options combine to four values.
        minFilter = linear ? (between ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                           : (between ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    }
    const GLenum magFilter = linear ? GL_LINEAR : GL_NEAREST;
    // Repeating needs power-of-two sides in GLES2, so a rectangle texture is clamped whatever the
    // program asks.
    const GLenum wrap = sampler.wrap == TextureWrap::REPEAT && !record.rectangle ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // Filters and wrapping belong to the texture object, so the last values are cached in its
    // record and not in mGl. They stay valid when the texture is bound to another unit. Two
    // samplers that read one texture share them, and the options applied last count for both.
    if (record.minFilter != minFilter) {
        LUMIVA_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter)));
        record.minFilter = minFilter;
        ++mStatistics.stateChanges;
    }
    if (record.magFilter != magFilter) {
        LUMIVA_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter)));
        record.magFilter = magFilter;
        ++mStatistics.stateChanges;
    }
    // Both directions share one mode, so one cached value stands for the pair of calls.
    if (record.wrap != wrap) {
        LUMIVA_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap)));
        LUMIVA_GL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap)));
        record.wrap = wrap;
        ++mStatistics.stateChanges;
    }
}

}  // namespace platform
