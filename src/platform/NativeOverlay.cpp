/*
 * Blends the child bitmaps into one pixel buffer on the CPU, then shows that buffer over the
 * engine's picture. The before-present callback sets mPresentedThisFrame and draws with GL; the
 * late enterFrame listener reads and clears the flag, and falls back to its own present when it
 * was not set. Both paths share compose(), so the picture is placed and blended alike in each. GL
 * objects are made lazily on whichever context is current and made again when that context
 * changes. The stage is held by plain pointer, so it must stay alive until removeFromStage() has
 * run.
 */
#include "platform/NativeOverlay.h"

#include "platform/Log.h"
#include "platform/NativeEvent.h"
#include "platform/NativeDisplayObject.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

// Runs after every other "enterFrame" listener (the engine's frame step).
constexpr int FRAME_END_PRIORITY = -1000000;

// The quad's corners run from 0 to 1 and are stretched to clip space, -1 to 1. The v coordinate is
// flipped because the picture's first row is its top: corner y = 1 lands at the top of the window
// and samples v = 0.
const char* const VERTEX_SHADER =
    "attribute vec2 a_position;\n"
    "varying vec2 v_uv;\n"
    "void main() {\n"
    "    v_uv = vec2(a_position.x, 1.0 - a_position.y);\n"
    "    gl_Position = vec4(a_position * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";
const char* const FRAGMENT_SHADER =
    "precision mediump float;\n"
    "varying vec2 v_uv;\n"
    "uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";

// Returns 0 when the source does not compile; the failed shader object is deleted first.
GLuint compile(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Whether SDL's video driver can show a window surface from plain memory. On
// a GL window SDL otherwise backs the surface with an accelerated renderer of
// its own: a second GL context with its own shaders, made to show one picture
// (the better part of the first frame's time) beside the GL context the
// engine makes a frame later. Drivers without a memory framebuffer (Wayland,
// for one) keep SDL's default.
bool hasMemoryFramebuffer() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    for (const char* name : {"x11", "windows", "offscreen", "dummy"}) {
        if (std::strcmp(driver, name) == 0) return true;
    }
    return false;
}

// Source-over for straight (not premultiplied) RGBA in integer arithmetic, hence the division by
// outA. White at alpha 128 over opaque black gives outA = 128 + 127 = 255 and a colour of 255 *
// 128 / 255 = 128. An opaque destination stays opaque.
void blendOver(std::uint8_t* d, const std::uint8_t* s) {
    const int a = s[3];
    if (a == 0) return;
    const int da = d[3];
    const int outA = a + da * (255 - a) / 255;
    for (int c = 0; c < 3; ++c)
        d[c] = outA == 0 ? 0 : static_cast<std::uint8_t>((s[c] * a + d[c] * da * (255 - a) / 255) / outA);
    d[3] = static_cast<std::uint8_t>(outA);
}

}  // namespace

// GL objects of the overlay on one GL context.
struct NativeOverlay::GlResources {
    void* context = nullptr;  // SDL_GLContext they were made on
    GLuint program = 0;
    GLuint texture = 0;
    GLuint buffer = 0;
    GLint positionLocation = -1;
    GLint samplerLocation = -1;
    BitmapData picture{0, 0};  // the composed overlay, window-sized
};

NativeOverlay::NativeOverlay(NativeStage& stage) : mStage(&stage), mGl(std::make_unique<GlResources>()) {
    // Both callbacks capture this, so they have to be unregistered before the overlay is
    // destroyed; the destructor sees to that.
    mBeforePresent = stage.addBeforePresent([this] {
        mPresentedThisFrame = true;
        drawWithGl();
    });
    mFrameListener = stage.addEventListener(NativeEvent::ENTER_FRAME, [this](NativeEvent&) { onFrameEnd(); },
                                            FRAME_END_PRIORITY);
}

NativeOverlay::~NativeOverlay() {
    removeFromStage();
}

void NativeOverlay::removeFromStage() {
    if (!mStage) return;
    mStage->removeBeforePresent(mBeforePresent);
    mStage->removeEventListener(NativeEvent::ENTER_FRAME, mFrameListener);
    mStage = nullptr;
}

void NativeOverlay::addChild(std::shared_ptr<NativeDisplayObject> child) {
    if (!child) throw std::invalid_argument("NativeOverlay::addChild: the child is null");
    // Adding a child again moves it to the top instead of listing it twice.
    removeChild(child.get());
    mChildren.push_back(std::move(child));
}

void NativeOverlay::removeChild(const NativeDisplayObject* child) {
    std::erase_if(mChildren, [child](const std::shared_ptr<NativeDisplayObject>& c) { return c.get() == child; });
}

const std::shared_ptr<NativeDisplayObject>& NativeOverlay::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) throw std::out_of_range("NativeOverlay::getChildAt: invalid child index");
    return mChildren[static_cast<std::size_t>(index)];
}

void NativeOverlay::compose(BitmapData& target) const {
    std::vector<std::uint8_t>& out = target.pixels();
    for (const std::shared_ptr<NativeDisplayObject>& child : mChildren) {
        const BitmapData& image = child->bitmap();
        // A zero scale would divide by zero below, and a NaN or infinite edge cannot be converted
        // to int.
        if (scaleX == 0.0 || scaleY == 0.0 || !std::isfinite(scaleX) || !std::isfinite(scaleY)) continue;
        // Target pixels covered by the child, sampled nearest from its image.
        const double left = x + (child->x - child->originX()) * scaleX;
        const double top = y + (child->y - child->originY()) * scaleY;
        const double right = left + image.width() * scaleX;
        const double bottom = top + image.height() * scaleY;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(left, right))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(top, bottom))));
        const int x1 = std::min(target.width(), static_cast<int>(std::ceil(std::max(left, right))));
        const int y1 = std::min(target.height(), static_cast<int>(std::ceil(std::max(top, bottom))));
        for (int py = y0; py < y1; ++py) {
            const int sy = static_cast<int>(std::floor((py + 0.5 - top) / scaleY));
            // Rounding the edges outwards can include a pixel whose centre lies outside the image:
            // with top 0.6 and scale 1, row 0 gives floor(-0.1) = -1.
            if (sy < 0 || sy >= image.height()) continue;
            for (int px = x0; px < x1; ++px) {
                const int sx = static_cast<int>(std::floor((px + 0.5 - left) / scaleX));
                if (sx < 0 || sx >= image.width()) continue;
                blendOver(&out[(static_cast<std::size_t>(py) * target.width() + px) * 4],
                          &image.pixels()[(static_cast<std::size_t>(sy) * image.width() + sx) * 4]);
            }
        }
    }
}

void NativeOverlay::drawWithGl() {
    if (mChildren.empty() || !mStage) return;
    void* context = SDL_GL_GetCurrentContext();
    if (!context) return;
    GlResources& gl = *mGl;
    // A new context may reuse the address of a destroyed one, so the pointer alone proves nothing;
    // glIsProgram also asks whether the program exists there. The old names are dropped without
    // glDelete calls, which would act on the current context instead.
    if (gl.context != context || !glIsProgram(gl.program)) {
        gl = GlResources{};
        gl.context = context;
        const GLuint vs = compile(GL_VERTEX_SHADER, VERTEX_SHADER);
        const GLuint fs = compile(GL_FRAGMENT_SHADER, FRAGMENT_SHADER);
        if (!vs || !fs) {
            Log::write("Native overlay: the GL program cannot be built");
            return;
        }
        gl.program = glCreateProgram();
        glAttachShader(gl.program, vs);
        glAttachShader(gl.program, fs);
        glLinkProgram(gl.program);
        // An attached shader is only marked for deletion here and lives as long as the program
        // needs it.
        glDeleteShader(vs);
        glDeleteShader(fs);
        gl.positionLocation = glGetAttribLocation(gl.program, "a_position");
        gl.samplerLocation = glGetUniformLocation(gl.program, "u_texture");
        glGenTextures(1, &gl.texture);
        glGenBuffers(1, &gl.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, gl.buffer);
        const float quad[] = {0, 0, 1, 0, 0, 1, 1, 1};
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    }

    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(mStage->window(), &width, &height);
    if (width <= 0 || height <= 0) return;
    if (gl.picture.width() != width || gl.picture.height() != height) gl.picture = BitmapData(width, height, true, 0);
    // compose() blends over what is already there, so the previous frame must be wiped first.
    std::fill(gl.picture.pixels().begin(), gl.picture.pixels().end(), std::uint8_t{0});
    compose(gl.picture);

    // The engine may have left any GL state behind, so what this draw depends on is set anew each
    // time.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that coverage adds up: 0.5 over 1.0 gives 0.5 + 0.5 =
    // 1.0, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(gl.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gl.texture);
    // The default minifying filter expects mipmaps, which this texture lacks, and GLES2 requires
    // clamping for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, gl.picture.pixels().data());
    glUniform1i(gl.samplerLocation, 0);
    glBindBuffer(GL_ARRAY_BUFFER, gl.buffer);
    // Arrays left enabled by the engine could still point at its own buffers, and the draw call
    // would read them.
    for (GLint i = 0; i < 8; ++i) glDisableVertexAttribArray(static_cast<GLuint>(i));
    glEnableVertexAttribArray(static_cast<GLuint>(gl.positionLocation));
    // The null pointer means offset 0 in the buffer bound above.
    glVertexAttribPointer(static_cast<GLuint>(gl.positionLocation), 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(static_cast<GLuint>(gl.positionLocation));
}

void NativeOverlay::onFrameEnd() {
    const bool presented = mPresentedThisFrame;
    // Cleared before the fallback, so each frame starts unmarked. The fallback calls drawWithGl()
    // directly, not through the hook, and leaves the flag alone.
    mPresentedThisFrame = false;
    if (!presented && !mChildren.empty()) fallbackPresent();
}

void NativeOverlay::fallbackPresent() {
    if (!mStage) return;
    const int width = mStage->stageWidth();
    const int height = mStage->stageHeight();
    if (width <= 0 || height <= 0) return;
    // Composed even if GL does the drawing below, since lastFallbackFrame() returns this bitmap.
    // The OR forces the stage colour opaque.
    mFallbackFrame = BitmapData(width, height, false, 0xFF000000u | mStage->color());
    compose(mFallbackFrame);
    ++mFallbackPresents;

    SDL_Window* window = mStage->window();
    if (SDL_GL_GetCurrentContext() && SDL_GL_GetCurrentWindow() == window) {
        const std::uint32_t c = mStage->color();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // glClear obeys the scissor box, so a leftover one would keep part of the window
        // uncleared.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        drawWithGl();
        SDL_GL_SwapWindow(window);
        return;
    }
    // Default priority: the environment variable of the same hint still wins.
    if (hasMemoryFramebuffer()) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    // Fetched after the hint is set, because SDL reads the hint when it creates the window's
    // framebuffer.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;  // nothing to show the picture on; it is still kept for inspection
    // This surface borrows mFallbackFrame's memory, so freeing it leaves the pixels intact. On a
    // little-endian machine ABGR8888 means the bytes R, G, B, A in that order.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(mFallbackFrame.pixels().data(), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (picture) {
        // The blit does not scale; whatever exceeds the window surface is clipped.
        SDL_BlitSurface(picture, nullptr, surface, nullptr);
        SDL_FreeSurface(picture);
        SDL_UpdateWindowSurface(window);
    }
}

}  // namespace platform
