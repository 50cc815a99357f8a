#include "platform/WindowSystemWatch.h"

#include "platform/PlatformError.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <csignal>
#include <utility>

namespace platform {

struct WindowSystemWatch::State {
    static State* sCurrent;  // the watch's state while it is watching

    Display* display = nullptr;  // SDL's connection; open until SDL's video system quits
    std::uint32_t window = 0;    // the stage's window
    int glxFirstError = 0;       // 0: no GLX on the display
    Report report;
    bool reported = false;
    bool armed = false;  // a broken connection returns to the caller
    XErrorHandler previousOnRequestFailed = nullptr;
    XIOErrorHandler previousOnConnectionBroken = nullptr;
    struct sigaction previousOnBrokenPipe = {};

    void lose(DisplayLoss loss) {
        if (reported) return;
        reported = true;
        report(std::move(loss));
    }

    // Xlib calls these from inside the call that met the error; they make no
    // request of their own.
    static int onRequestFailed(Display* display, XErrorEvent* event) {
        State* state = sCurrent;
        if (state == nullptr || display != state->display) {
            return state != nullptr && state->previousOnRequestFailed != nullptr
                       ? state->previousOnRequestFailed(display, event)
                       : 0;
        }
        DisplayLoss::XError error;
        error.resource = static_cast<std::uint32_t>(event->resourceid);
        error.errorCode = event->error_code;
        error.requestCode = event->request_code;
        error.minorCode = event->minor_code;
        char text[128] = {};
        XGetErrorText(display, event->error_code, text, sizeof text);
        error.errorText = text;
        state->lose(DisplayLoss::requestFailed(error, state->window, state->glxFirstError));
        return 0;
    }

    // Any display: SDL keeps a second connection to the same server. Xlib
    // took that display's exit handler before calling here, so on a display
    // other than SDL's main one this first break still ends in Xlib's
    // exit(1); its later ones return. The stage leaves that connection alone
    // once the main one broke (see NativeStage's destructor). Before the
    // watch is armed, Xlib's own handler takes the break and Xlib ends the
    // process.
    static int onConnectionBroken(Display* display) {
        State* state = sCurrent;
        if (state == nullptr) return 0;
        if (!state->armed)
            return state->previousOnConnectionBroken != nullptr ? state->previousOnConnectionBroken(display) : 0;
        XSetIOErrorExitHandler(display, &State::afterConnectionBroken, nullptr);
        state->lose(DisplayLoss::connectionBroken(DisplayString(display)));
        return 0;
    }

    // In place of Xlib's exit(1) after a broken connection: back to the caller.
    static void afterConnectionBroken(Display*, void*) {}
};

WindowSystemWatch::State* WindowSystemWatch::State::sCurrent = nullptr;

WindowSystemWatch::WindowSystemWatch(SDL_Window* window, Report report) {
    if (State::sCurrent != nullptr) throw PlatformError("A window system watch already exists");
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
        info.info.x11.display == nullptr) {
        return;
    }
    mState = std::make_unique<State>();
    mState->display = info.info.x11.display;
    mState->window = static_cast<std::uint32_t>(info.info.x11.window);
    mState->report = std::move(report);
    int opcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    if (XQueryExtension(mState->display, "GLX", &opcode, &firstEvent, &firstError) == True)
        mState->glxFirstError = firstError;
    State::sCurrent = mState.get();
    // The connection is a socket: a write after the server ended raises
    // SIGPIPE, whose default ends the process before Xlib sees the write
    // fail. Ignored, the write fails with EPIPE and Xlib reports the broken
    // connection.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &mState->previousOnBrokenPipe);
    mState->previousOnRequestFailed = XSetErrorHandler(&State::onRequestFailed);
    mState->previousOnConnectionBroken = XSetIOErrorHandler(&State::onConnectionBroken);
}

void WindowSystemWatch::arm() {
    if (!mState || mState->armed) return;
    mState->armed = true;
    XSetIOErrorExitHandler(mState->display, &State::afterConnectionBroken, nullptr);
}

void WindowSystemWatch::sync() {
    if (mState) XSync(mState->display, False);
}

void WindowSystemWatch::check() {
    if (mState && !mState->reported) XEventsQueued(mState->display, QueuedAfterFlush);
}

WindowSystemWatch::~WindowSystemWatch() {
    if (!mState) return;
    // In the reverse order of the constructor. SDL's display is still open
    // here (SDL closes it when its video system quits, which comes after the
    // watch; after a broken connection SDL leaves it open): it gets Xlib's
    // own exit handler back.
    XSetIOErrorExitHandler(mState->display, nullptr, nullptr);
    XSetIOErrorHandler(mState->previousOnConnectionBroken);
    XSetErrorHandler(mState->previousOnRequestFailed);
    sigaction(SIGPIPE, &mState->previousOnBrokenPipe, nullptr);
    State::sCurrent = nullptr;
}

}  // namespace platform
