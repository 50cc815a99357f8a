#include "platform/NativeStage.h"

#include "platform/gpu/Stage3D.h"

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/NativeApplication.h"
#include "platform/NativeEvent.h"
#include "platform/NativeKeyboardEvent.h"
#include "platform/PlatformError.h"
#include "platform/StageFit.h"
#include "platform/StageSize.h"
#include "platform/TimerQueue.h"
#include "platform/UncaughtErrors.h"
#include "platform/VideoDriverCheck.h"
#include "platform/WindowSystemWatch.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace platform {

namespace {

NativeStage* sCurrent = nullptr;

// SDL key to its key code in NativeKeyboardEvent's table; 0 for keys the
// table does not name.
std::uint32_t keyCodeOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint32_t>(key - SDLK_a + 'A');
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<std::uint32_t>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + static_cast<std::uint32_t>(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 97 + static_cast<std::uint32_t>(key - SDLK_KP_1);
    switch (key) {
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
        case SDLK_LGUI: case SDLK_RGUI: return 15;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
        case SDLK_LCTRL: case SDLK_RCTRL: return 17;
        case SDLK_LALT: case SDLK_RALT: return 18;
        case SDLK_PAUSE: return 19;
        case SDLK_CAPSLOCK: return 20;
        case SDLK_ESCAPE: return 27;
        case SDLK_SPACE: return 32;
        case SDLK_PAGEUP: return 33;
        case SDLK_PAGEDOWN: return 34;
        case SDLK_END: return 35;
        case SDLK_HOME: return 36;
        case SDLK_LEFT: return 37;
        case SDLK_UP: return 38;
        case SDLK_RIGHT: return 39;
        case SDLK_DOWN: return 40;
        case SDLK_INSERT: return 45;
        case SDLK_DELETE: return 46;
        case SDLK_KP_0: return 96;
        case SDLK_KP_MULTIPLY: return 106;
        case SDLK_KP_PLUS: return 107;
        case SDLK_KP_MINUS: return 109;
        case SDLK_KP_PERIOD: return 110;
        case SDLK_KP_DIVIDE: return 111;
        case SDLK_SEMICOLON: return 186;
        case SDLK_EQUALS: return 187;
        case SDLK_COMMA: return 188;
        case SDLK_MINUS: return 189;
        case SDLK_PERIOD: return 190;
        case SDLK_SLASH: return 191;
        case SDLK_BACKQUOTE: return 192;
        case SDLK_LEFTBRACKET: return 219;
        case SDLK_BACKSLASH: return 220;
        case SDLK_RIGHTBRACKET: return 221;
        case SDLK_QUOTE: return 222;
        default: return 0;
    }
}

std::uint32_t locationOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT: case SDLK_LCTRL: case SDLK_LALT: case SDLK_LGUI:
            return NativeKeyboardEvent::LOCATION_LEFT;
        case SDLK_RSHIFT: case SDLK_RCTRL: case SDLK_RALT: case SDLK_RGUI:
            return NativeKeyboardEvent::LOCATION_RIGHT;
        default: break;
    }
    if ((key >= SDLK_KP_DIVIDE && key <= SDLK_KP_PERIOD)) return NativeKeyboardEvent::LOCATION_NUM_PAD;
    return NativeKeyboardEvent::LOCATION_STANDARD;
}

// The character a key types on a US layout; 0 for keys that type none.
std::uint32_t charCodeOf(SDL_Keycode key, bool shift) {
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint32_t>(shift ? key - SDLK_a + 'A' : key);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return static_cast<std::uint32_t>('1' + (key - SDLK_KP_1));
    switch (key) {
        case SDLK_RETURN: case SDLK_KP_ENTER: return 13;
        case SDLK_BACKSPACE: return 8;
        case SDLK_TAB: return 9;
        case SDLK_ESCAPE: return 27;
        case SDLK_DELETE: return 127;
        case SDLK_KP_0: return '0';
        default: break;
    }
    if (key >= 32 && key < 127) return shift ? 0 : static_cast<std::uint32_t>(key);  // shifted symbols vary by layout
    return 0;
}

StageFit::Size drawableSize(SDL_Window* window) {
    StageFit::Size size;
    SDL_GL_GetDrawableSize(window, &size.width, &size.height);
    return size;
}

StageFit::Bounds displayBounds(SDL_Window* window) {
    const int index = SDL_GetWindowDisplayIndex(window);
    SDL_Rect rect{};
    if (index < 0 || SDL_GetDisplayBounds(index, &rect) != 0) return {};
    return {rect.x, rect.y, {rect.w, rect.h}};
}

// The window's GL surface as the window system sized it (pixels), or 0 × 0
// when no GL context can be made. A context's viewport starts as the size of
// the surface it is first made current on, and the driver asks the window
// system for that; SDL's own record of the window is not consulted. The
// context lives only for the measurement.
StageFit::Size measureSurface(SDL_Window* window) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) return {};
    GLint viewport[4] = {0, 0, 0, 0};
    if (SDL_GL_MakeCurrent(window, context) == 0) glGetIntegerv(GL_VIEWPORT, viewport);
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(context);
    return {viewport[2], viewport[3]};
}

}  // namespace

NativeStage::NativeStage(const Options& options)
    : mStageWidth(options.width), mStageHeight(options.height), mPacer(FramePacer::Clock::now()) {
    if (sCurrent != nullptr) throw PlatformError("A native stage already exists");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw PlatformError(std::string("Cannot start the video system: ") + SDL_GetError());
    }
    if (!options.hidden) {
        const std::string problem =
            VideoDriverCheck::problem(SDL_GetCurrentVideoDriver(), SDL_GetHint(SDL_HINT_VIDEODRIVER),
                                      std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
        if (!problem.empty()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            throw PlatformError(problem);
        }
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // Made hidden and shown once the watch watches: from the moment the
    // window can be seen, another program can destroy it, and that is a
    // loss from the start. The watch is armed once the window is open (see
    // WindowSystemWatch): a server that ends before then ends the process in
    // Xlib, before the game has read or written anything.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    mWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (mWindow == nullptr) {
        const std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw PlatformError("Cannot open the window: " + error);
    }
    sCurrent = this;
    mWatch = std::make_unique<WindowSystemWatch>(mWindow, [this](DisplayLoss loss) { displayLost(std::move(loss)); });
    if (!options.hidden) SDL_ShowWindow(mWindow);
    fitWindow(options);
    mWatch->arm();
}

void NativeStage::fitWindow(const Options& options) {
    // The window system answers the window's creation first (mapping, a window
    // manager's full-screen placement); the events stay queued for the first step.
    SDL_PumpEvents();
    const StageFit::Size requested{options.width, options.height};
    StageFit::Bounds display;
    StageFit::Size measured;
    if (options.fullscreen) {
        display = displayBounds(mWindow);
        measured = measureSurface(mWindow);
    }
    const StageFit::Decision decision =
        StageFit::afterCreation(requested, options.fullscreen, display, drawableSize(mWindow), measured);
    StageFit::Size stage = decision.stage;
    if (decision.action == StageFit::Action::CoverDisplay) {
        trace("[Stage] Full screen was not applied (window " + std::to_string(stage.width) + "x" +
              std::to_string(stage.height) + "): a borderless window covers the display");
        // SDL keeps a full-screen window's size to itself: the window leaves
        // full-screen mode before it is placed.
        SDL_SetWindowFullscreen(mWindow, 0);
        SDL_SetWindowBordered(mWindow, SDL_FALSE);
        SDL_SetWindowPosition(mWindow, display.x, display.y);
        SDL_SetWindowSize(mWindow, display.size.width, display.size.height);
        SDL_PumpEvents();
        stage = StageFit::realSize(stage, drawableSize(mWindow), measureSurface(mWindow));
    }
    mStageWidth = stage.width;
    mStageHeight = stage.height;
}

void NativeStage::takeDrawableSize() {
    const StageFit::Size size = StageFit::realSize({mStageWidth, mStageHeight}, drawableSize(mWindow), {});
    if (size.width == mStageWidth && size.height == mStageHeight) return;
    mStageWidth = size.width;
    mStageHeight = size.height;
    NativeEvent resize(NativeEvent::RESIZE);
    dispatchEvent(resize);
}

void NativeStage::resize(int width, int height) {
    if (width < 1 || height < 1 || width > StageSize::MAX_SIDE || height > StageSize::MAX_SIDE) {
        throw std::invalid_argument("NativeStage::resize: " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is outside 1 to " + std::to_string(StageSize::MAX_SIDE) + " pixels per side");
    }
    SDL_SetWindowSize(mWindow, width, height);
    takeDrawableSize();
}

NativeStage::~NativeStage() {
    mStage3Ds.clear();
    if (sCurrent == this) sCurrent = nullptr;
    // After a broken connection the window and the video system are left as
    // they are: closing them speaks to a server that is gone, and SDL keeps a
    // second connection that Xlib has not yet found broken, where its
    // default is exit(1). Nothing more can be shown there anyway.
    const bool connectionBroken =
        mWatch->watching() && mDisplayLoss.cause() == DisplayLoss::Cause::ConnectionBroken;
    if (connectionBroken) {
        mWatch.reset();
        return;
    }
    // The watch meets the errors of closing a window already lost, then puts
    // back the handlers it took from SDL before SDL puts back the ones it
    // took from Xlib, when its video system quits: Xlib's handlers are
    // restored in the reverse order they were taken, so the next stage
    // starts from Xlib's own, as the first did.
    SDL_DestroyWindow(mWindow);
    mWatch->sync();
    mWatch.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

NativeStage* NativeStage::current() { return sCurrent; }

Stage3D& NativeStage::stage3D(int index) {
    if (index < 0 || index > 3) throw std::out_of_range("NativeStage::stage3D: index must be 0..3");
    if (mStage3Ds.size() <= static_cast<std::size_t>(index)) mStage3Ds.resize(static_cast<std::size_t>(index) + 1);
    auto& slot = mStage3Ds[static_cast<std::size_t>(index)];
    if (!slot) slot = std::make_unique<Stage3D>(*this);
    return *slot;
}

int NativeStage::frameRate() const { return Clock::FRAME_RATE; }

bool NativeStage::step() {
    NativeApplication& application = NativeApplication::nativeApplication();
    if (endIfDisplayLost() || application.exitRequested()) return false;
    pumpEvents();
    if (endIfDisplayLost() || application.exitRequested()) return false;

    if (Clock::mode() == ClockMode::Virtual) {
        Clock::advanceFrame();
    } else {
        mPacer.waitForNextFrame();
    }
    // The timers run next (the GPU context is made in one), then the frame
    // draws: a server that ended since the events were read is found before
    // each, not by the GL driver's first request, which may not survive it.
    mWatch->check();
    if (endIfDisplayLost() || application.exitRequested()) return false;
    TimerQueue::runDue();
    Audio::dispatchCompletions();
    mWatch->check();
    if (endIfDisplayLost() || application.exitRequested()) return false;

    ++mFrameCount;
    NativeEvent enterFrame(NativeEvent::ENTER_FRAME);
    dispatchEvent(enterFrame);
    return !endIfDisplayLost() && !application.exitRequested();
}

int NativeStage::run() {
    while (step()) {
    }
    return mDisplayLoss ? DisplayLoss::EXIT_CODE : 0;
}

void NativeStage::displayLost(DisplayLoss loss) {
    if (mDisplayLoss || !loss) return;
    mDisplayLoss = std::move(loss);
}

bool NativeStage::endIfDisplayLost() {
    if (!mDisplayLoss) return false;
    NativeApplication& application = NativeApplication::nativeApplication();
    if (!application.exitRequested()) application.exit();
    return true;
}

void NativeStage::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handleEvent(event);
        if (mSdlEventHandlers.empty()) continue;
        // A copy of the list (reused scratch): handlers may add or remove handlers.
        mSdlHandlerScratch.assign(mSdlEventHandlers.begin(), mSdlEventHandlers.end());
        for (const SdlEventHandlerPtr& handler : mSdlHandlerScratch) {
            if (std::find(mSdlEventHandlers.begin(), mSdlEventHandlers.end(), handler) == mSdlEventHandlers.end()) {
                continue;  // removed by an earlier handler
            }
            UncaughtErrors::guard("SDL event handler", [&] { (*handler)(event); });
        }
        mSdlHandlerScratch.clear();
    }
}

void NativeStage::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            NativeApplication::nativeApplication().exit();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keycode key = event.key.keysym.sym;
            const Uint16 mods = event.key.keysym.mod;
            const bool shift = (mods & KMOD_SHIFT) != 0;
            NativeKeyboardEvent keyEvent(event.type == SDL_KEYDOWN ? NativeEvent::KEY_DOWN : NativeEvent::KEY_UP,
                                         charCodeOf(key, shift), keyCodeOf(key), locationOf(key),
                                         (mods & KMOD_CTRL) != 0, (mods & KMOD_ALT) != 0, shift);
            dispatchEvent(keyEvent);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    mFocused = true;
                    setActive(mFocused && !mMinimized);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    mFocused = false;
                    setActive(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    mMinimized = true;
                    setActive(false);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    mMinimized = false;
                    setActive(mFocused);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    // The event's numbers are what SDL recorded, which need not
                    // be what the window system did: the drawable says.
                    takeDrawableSize();
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

void NativeStage::setActive(bool active) {
    if (active == mActive) return;
    mActive = active;
    const char* type = active ? NativeEvent::ACTIVATE : NativeEvent::DEACTIVATE;
    NativeEvent onStage(type);
    dispatchEvent(onStage);
    NativeEvent onApplication(type);
    NativeApplication::nativeApplication().dispatchEvent(onApplication);
}

NativeStage::SdlEventHandlerPtr NativeStage::addSdlEventHandler(SdlEventHandler handler) {
    auto pointer = std::make_shared<SdlEventHandler>(std::move(handler));
    mSdlEventHandlers.push_back(pointer);
    return pointer;
}

void NativeStage::removeSdlEventHandler(const SdlEventHandlerPtr& handler) {
    std::erase(mSdlEventHandlers, handler);
}

NativeStage::BeforePresentPtr NativeStage::addBeforePresent(BeforePresent callback) {
    auto pointer = std::make_shared<BeforePresent>(std::move(callback));
    mBeforePresent.push_back(pointer);
    return pointer;
}

void NativeStage::removeBeforePresent(const BeforePresentPtr& callback) { std::erase(mBeforePresent, callback); }

void NativeStage::runBeforePresent() {
    if (mBeforePresent.empty()) return;
    mBeforePresentScratch.assign(mBeforePresent.begin(), mBeforePresent.end());
    for (const BeforePresentPtr& callback : mBeforePresentScratch) {
        if (std::find(mBeforePresent.begin(), mBeforePresent.end(), callback) == mBeforePresent.end()) continue;
        UncaughtErrors::guard("before-present callback", [&] { (*callback)(); });
    }
    mBeforePresentScratch.clear();
}

}  // namespace platform
