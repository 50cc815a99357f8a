// Xlib's headers (SDL_syswm.h includes them) define macros with plain names
// (None, Status, Bool, True, ...). The stage's and the watch's headers must
// build after them: this file includes them in that order on purpose
// (GoogleTest, which has a type named None, before both).
#include <gtest/gtest.h>

#include <SDL_syswm.h>

#include "platform/DisplayLoss.h"
#include "platform/NativeStage.h"
#include "platform/WindowSystemWatch.h"

namespace {

TEST(X11HeadersFirst, TheStageHeadersBuildAfterXlibsMacros) {
    const platform::DisplayLoss nothing;
    EXPECT_EQ(nothing.cause(), platform::DisplayLoss::Cause::NoLoss);
    EXPECT_EQ(None, 0L);  // Xlib's macro is still Xlib's
}

}  // namespace
