/*
 * Tests the decision whether a run with a window must be refused because SDL ended up with a video
 * driver that shows nothing. The driver, the requested driver and the two display variables are
 * passed in as arguments, so the cases need no real display and leave the environment alone. The
 * answer is a message for the user, or an empty string if the run may go on.
 */
#include "platform/VideoDriverCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::VideoDriverCheck;

TEST(VideoDriverCheck, AWindowRunRefusesOnlyAFallbackThatShowsNothing) {
    struct Case {
        const char* name;
        const char* driver;     // what SDL chose
        const char* requested;  // SDL_VIDEODRIVER; null: unset
        const char* display;
        const char* wayland;
        const char* message;  // "" : the run goes on
    };
    // A refusal needs both a driver without windows and no request for it by name. A list counts
    // as a request for each of its entries: "x11,offscreen" with a dead display may end at
    // offscreen. An empty SDL_VIDEODRIVER is treated like an unset one, but the message keeps the
    // two apart for the display variables, and it escapes control bytes in their values.
    const Case cases[] = {
        {"an X server reached", "x11", nullptr, ":0", nullptr, ""},
        {"a Wayland compositor reached", "wayland", nullptr, nullptr, "wayland-0", ""},
        {"the console", "kmsdrm", nullptr, nullptr, nullptr, ""},
        {"no display at all", "offscreen", nullptr, nullptr, nullptr,
         "no display could be reached (DISPLAY unset, WAYLAND_DISPLAY unset; SDL fell back to its \"offscreen\" "
         "video driver, which shows no window): check DISPLAY or WAYLAND_DISPLAY, or name a video driver in "
         "SDL_VIDEODRIVER"},
        {"a DISPLAY with no server", "offscreen", nullptr, ":89", nullptr,
         "no display could be reached (DISPLAY=\":89\", WAYLAND_DISPLAY unset; SDL fell back to its \"offscreen\" "
         "video driver, which shows no window): check DISPLAY or WAYLAND_DISPLAY, or name a video driver in "
         "SDL_VIDEODRIVER"},
        {"an empty SDL_VIDEODRIVER asks for nothing", "dummy", "", "", "\x1b[2J",
         "no display could be reached (DISPLAY=\"\", WAYLAND_DISPLAY=\"\\x1B[2J\"; SDL fell back to its \"dummy\" "
         "video driver, which shows no window): check DISPLAY or WAYLAND_DISPLAY, or name a video driver in "
         "SDL_VIDEODRIVER"},
        {"offscreen asked for (the tests)", "offscreen", "offscreen", nullptr, nullptr, ""},
        {"offscreen asked for as a second choice", "offscreen", "x11,offscreen", ":89", nullptr, ""},
        {"dummy asked for", "dummy", "dummy", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VideoDriverCheck::problem(c.driver, c.requested, c.display, c.wayland), c.message);
    }
    for (const char* driver : {"offscreen", "dummy", "evdev"}) {
        SCOPED_TRACE(driver);
        EXPECT_TRUE(VideoDriverCheck::showsNoWindow(driver));
    }
    // The console driver counts as showing something, and so does an empty name: only drivers
    // known to show no window are reported.
    for (const char* driver : {"x11", "wayland", "kmsdrm", "cocoa", "windows", ""}) {
        SCOPED_TRACE(driver);
        EXPECT_FALSE(VideoDriverCheck::showsNoWindow(driver));
    }
}

}  // namespace
