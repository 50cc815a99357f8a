/*
 * Turns the numbers of a failed X request, or the name of a broken display, into a cause and one
 * line of text. Both factories go through the private constructor, so cause and message are set
 * together, and nothing is kept between calls.
 */
#include "platform/DisplayLoss.h"

#include "platform/TextExcerpt.h"

#include <utility>

namespace platform {

namespace {

bool namesMissingWindow(int errorCode, int glxFirstError) {
    if (errorCode == DisplayLoss::BAD_WINDOW || errorCode == DisplayLoss::BAD_DRAWABLE) return true;
    // Without GLX the sums below would be 2 and 12, which are core X codes (2 is BadValue), so
    // they must not be compared.
    if (glxFirstError <= 0) return false;
    return errorCode == glxFirstError + DisplayLoss::GLX_BAD_DRAWABLE ||
           errorCode == glxFirstError + DisplayLoss::GLX_BAD_WINDOW;
}

}  // namespace

DisplayLoss::DisplayLoss(Cause cause, std::string message) : mCause(cause), mMessage(std::move(message)) {}

DisplayLoss DisplayLoss::requestFailed(const XError& error, std::uint32_t window, int glxFirstError) {
    const std::string text = error.errorText.empty() ? "code " + std::to_string(error.errorCode) : error.errorText;
    const std::string detail = "X error " + TextExcerpt::of(text) + ", request " + std::to_string(error.requestCode) +
                               "." + std::to_string(error.minorCode);
    // A missing-window code that names another XID still counts as RequestFailed.
    if (window != 0 && error.resource == window && namesMissingWindow(error.errorCode, glxFirstError))
        return {Cause::WindowDestroyed, "the display was lost: the window was destroyed (" + detail + ")"};
    return {Cause::RequestFailed, "the display refused a request (" + detail + ")"};
}

DisplayLoss DisplayLoss::connectionBroken(std::string_view displayName) {
    return {Cause::ConnectionBroken,
            "the display was lost: the connection to X display " + TextExcerpt::of(displayName) + " broke"};
}

}  // namespace platform
