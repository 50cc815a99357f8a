#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What the window system took from the stage, and the line the program says
// about it: the decision alone, on the plain numbers Xlib hands its error
// handlers, so it can be checked case by case without a display.
// WindowSystemWatch feeds it from those handlers.
//
// Left to itself Xlib ends the process (exit(1)) both when a request fails
// with no handler waiting for it and when the connection breaks, in the
// middle of a frame. The stage instead ends as a closed window does, exit
// save included, and the program then exits with EXIT_CODE and message() on
// standard error:
// - the connection broke (the X server ended, the session logged out):
//   "the display was lost: the connection to X display :0 broke";
// - a request on the stage's window failed because no such window or
//   drawable exists (another program destroyed it): "the display was lost:
//   the window was destroyed (X error GLXBadDrawable, request 150.11)";
// - any other request failed: "the display refused a request (X error
//   BadMatch (invalid parameter attributes), request 42.0)".
// Names from the window system are quoted as TextExcerpt does.
class DisplayLoss {
public:
    enum class Cause {
        NoLoss,           // nothing lost
        WindowDestroyed,  // the stage's window no longer exists
        ConnectionBroken, // the display is gone
        RequestFailed,    // another failed request
    };

    // A failed X request as Xlib reports it (its XErrorEvent).
    struct XError {
        std::uint32_t resource = 0;  // the XID the request named
        int errorCode = 0;
        int requestCode = 0;  // major opcode
        int minorCode = 0;
        std::string errorText;  // Xlib's text for errorCode ("BadWindow (invalid Window parameter)")
    };

    // Core error codes of a window or drawable that does not exist.
    static constexpr int BAD_WINDOW = 3;
    static constexpr int BAD_DRAWABLE = 9;
    // GLX's, counted from the extension's first error code.
    static constexpr int GLX_BAD_DRAWABLE = 2;
    static constexpr int GLX_BAD_WINDOW = 12;

    static constexpr int EXIT_CODE = 1;

    DisplayLoss() = default;

    // `window` is the stage's window; `glxFirstError` is GLX's first error
    // code, 0 when the display has no GLX.
    [[nodiscard]] static DisplayLoss requestFailed(const XError& error, std::uint32_t window, int glxFirstError);
    // `displayName` as Xlib names the display (":0", "host:1.0").
    [[nodiscard]] static DisplayLoss connectionBroken(std::string_view displayName);

    [[nodiscard]] Cause cause() const { return mCause; }
    [[nodiscard]] explicit operator bool() const { return mCause != Cause::NoLoss; }
    // One line without the program's name and without a newline; "" for NoLoss.
    [[nodiscard]] const std::string& message() const { return mMessage; }

private:
    DisplayLoss(Cause cause, std::string message);

    Cause mCause = Cause::NoLoss;
    std::string mMessage;
};

}  // namespace platform
