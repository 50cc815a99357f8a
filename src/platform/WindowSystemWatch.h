#pragma once

#include "platform/DisplayLoss.h"

#include <functional>
#include <memory>

struct SDL_Window;

namespace platform {

// Stands between Xlib and the process while the stage's window is open on
// X11, so that a lost display or window ends the run through the frame loop
// rather than through exit() in the middle of a frame.
//
// Xlib's default handlers print the error and call exit(1): the process then
// ends wherever the failed request was made (a buffer swap, an event read),
// with no exit save and with static objects destroyed under a running frame.
// The watch replaces them (XSetErrorHandler, XSetIOErrorHandler, and, once
// armed, XSetIOErrorExitHandler on SDL's display) and hands each loss to
// `report` as a DisplayLoss, the first one only, then returns to Xlib: after
// a broken connection Xlib marks the display dead and its later calls return
// at once, so SDL and the GL driver come back to the frame loop, which ends
// the run.
//
// Not all of them: a call that waits for an event (XIfEvent) waits for ever
// on a dead display, spinning. SDL waits so while it opens the window (for
// its map when it is shown, and in some of its placing). Until arm(), the
// stage's opening, a broken connection therefore ends the process as Xlib's
// own handler does (its line, exit 1), before the game has anything to save;
// a failed request is a loss at any time.
// A failed request on another display goes to the handler that was there
// before; a broken connection is a loss whichever display met it first (SDL
// keeps a second connection to the same server).
// SIGPIPE is ignored while the watch watches: a write to a server that
// ended then fails in Xlib instead of ending the process.
//
// On other video drivers (offscreen) the watch does nothing. One watch
// watches at a time; the destructor puts back the handlers it replaced, in
// the reverse order it took them. SDL took Xlib's own when its video system
// started, before the watch took SDL's, so the watch goes before SDL's
// video system quits (while SDL's display is open): SDL then puts Xlib's
// own back, and a later stage in the process starts from them as the first
// did. Put back the other way round, SDL's handler would stay installed with
// itself as the one it calls on, and the next X error on any connection
// would loop for ever.
class WindowSystemWatch {
public:
    using Report = std::function<void(DisplayLoss)>;

    // PlatformError when another watch is watching.
    WindowSystemWatch(SDL_Window* window, Report report);
    ~WindowSystemWatch();
    WindowSystemWatch(const WindowSystemWatch&) = delete;
    WindowSystemWatch& operator=(const WindowSystemWatch&) = delete;

    // Whether the handlers are installed (the window is on X11).
    [[nodiscard]] bool watching() const { return mState != nullptr; }
    // From now on a broken connection returns to the caller (see above).
    void arm();
    // Waits until the display has answered every request made so far, so
    // that their errors reach the watch (XSync). SDL puts Xlib's default
    // handler back before it closes the display: the window's own closing
    // is synced first.
    void sync();
    // Reads what the display has sent so far, without waiting, so that a
    // connection that broke is found now rather than by the GL driver in
    // the middle of drawing (XEventsQueued).
    void check();

    struct State;  // Xlib's side, in the .cpp

private:
    std::unique_ptr<State> mState;  // null when not watching
};

}  // namespace platform
