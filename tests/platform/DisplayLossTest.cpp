/*
 * Checks how display errors are sorted into causes and worded as messages. A failed X request is
 * the loss of the window only when it names that window and its code says that a window or
 * drawable is missing; other failed requests are plain refusals. A broken connection is a cause of
 * its own, and a default object means that nothing was lost. Text from outside appears in the
 * messages with its control bytes escaped.
 */
#include "platform/DisplayLoss.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::DisplayLoss;
using Cause = DisplayLoss::Cause;

TEST(DisplayLoss, AFailedRequestIsTheWindowsLossOnlyWhenItNamesTheMissingWindow) {
    constexpr std::uint32_t WINDOW = 0x600006;
    constexpr int GLX = 151;  // GLX's first error code on the display
    struct Case {
        const char* name;
        DisplayLoss::XError error;
        int glxFirstError;
        Cause cause;
        const char* message;
    };
    // Each error holds the resource it names, the error code, the two request numbers and the
    // error text. GLX codes are offsets from the display's first GLX error: with 151 as the first,
    // code 153 is a bad drawable. With 0 as the first, the display has no GLX, so the same 153
    // stays an unknown code, and without a text the message shows the number.
    const Case cases[] = {
        {"picture put into the destroyed window",
         {WINDOW, DisplayLoss::BAD_DRAWABLE, 130, 3, "BadDrawable (invalid Pixmap or Window parameter)"}, GLX,
         Cause::WindowDestroyed,
         "the display was lost: the window was destroyed (X error BadDrawable (invalid Pixmap or Window "
         "parameter), request 130.3)"},
        {"window request on the destroyed window",
         {WINDOW, DisplayLoss::BAD_WINDOW, 4, 0, "BadWindow (invalid Window parameter)"}, GLX,
         Cause::WindowDestroyed,
         "the display was lost: the window was destroyed (X error BadWindow (invalid Window parameter), request 4.0)"},
        {"buffer swap of the destroyed window", {WINDOW, GLX + DisplayLoss::GLX_BAD_DRAWABLE, 150, 11, "GLXBadDrawable"},
         GLX, Cause::WindowDestroyed,
         "the display was lost: the window was destroyed (X error GLXBadDrawable, request 150.11)"},
        {"GLX window of the destroyed window", {WINDOW, GLX + DisplayLoss::GLX_BAD_WINDOW, 150, 31, "GLXBadWindow"},
         GLX, Cause::WindowDestroyed,
         "the display was lost: the window was destroyed (X error GLXBadWindow, request 150.31)"},
        {"another window missing", {0x600099, DisplayLoss::BAD_WINDOW, 4, 0, "BadWindow"}, GLX, Cause::RequestFailed,
         "the display refused a request (X error BadWindow, request 4.0)"},
        {"the window named in another error", {WINDOW, 8, 42, 0, "BadMatch (invalid parameter attributes)"}, GLX,
         Cause::RequestFailed,
         "the display refused a request (X error BadMatch (invalid parameter attributes), request 42.0)"},
        {"a GLX code on a display without GLX", {WINDOW, GLX + DisplayLoss::GLX_BAD_DRAWABLE, 150, 11, ""}, 0,
         Cause::RequestFailed, "the display refused a request (X error code 153, request 150.11)"},
        {"another GLX error on the window", {WINDOW, GLX + 0, 150, 3, "GLXBadContext"}, GLX, Cause::RequestFailed,
         "the display refused a request (X error GLXBadContext, request 150.3)"},
        {"error text with control bytes", {7, 8, 42, 0, "Bad\x1b[31mMatch"}, GLX, Cause::RequestFailed,
         "the display refused a request (X error Bad\\x1B[31mMatch, request 42.0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayLoss loss = DisplayLoss::requestFailed(c.error, WINDOW, c.glxFirstError);
        EXPECT_EQ(loss.cause(), c.cause);
        // A refused request counts as a loss too, not just a destroyed window.
        EXPECT_TRUE(static_cast<bool>(loss));
        EXPECT_EQ(loss.message(), c.message);
    }
    SCOPED_TRACE("no window yet: nothing is the window's");
    // Here the named resource and the window are both 0, so comparing them alone would match. Zero
    // has to mean that there is no window.
    EXPECT_EQ(DisplayLoss::requestFailed({0, DisplayLoss::BAD_WINDOW, 4, 0, "BadWindow"}, 0, GLX).cause(),
              Cause::RequestFailed);
}

TEST(DisplayLoss, ABrokenConnectionNamesTheDisplayAsAnExcerpt) {
    struct Case {
        const char* name;
        std::string display;
        const char* message;
    };
    // Ordinary names appear as they are, while escape and bell bytes are spelled out, so a display
    // name cannot send control codes to a terminal that shows the message.
    const Case cases[] = {
        {"local display", ":0", "the display was lost: the connection to X display :0 broke"},
        {"remote screen", "host:10.0", "the display was lost: the connection to X display host:10.0 broke"},
        {"control bytes", "\x1b]0;x\x07:1", "the display was lost: the connection to X display \\x1B]0;x\\x07:1 broke"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DisplayLoss loss = DisplayLoss::connectionBroken(c.display);
        EXPECT_EQ(loss.cause(), Cause::ConnectionBroken);
        EXPECT_EQ(loss.message(), c.message);
    }
    // The default object converts to false and has an empty message, so callers can test it before
    // they report anything.
    const DisplayLoss nothing;
    EXPECT_FALSE(static_cast<bool>(nothing));
    EXPECT_EQ(nothing.cause(), Cause::NoLoss);
    EXPECT_EQ(nothing.message(), "");
}

}  // namespace
