#pragma once

namespace platform {

// How the native stage's size follows its window: the rules alone, with no
// window system, so that they can be checked case by case. NativeStage makes
// the SDL calls and feeds their answers in.
//
// SDL records a full-screen window at the display's size as soon as one is
// asked for, whether or not the window system applied it: on X11 with no
// window manager the window keeps the size it was opened with while SDL (and
// so SDL_GL_GetDrawableSize) reports the display's. The stage therefore
// measures the window's GL surface, which the window system sizes; when a
// full-screen window's surface is not the display's size, the stage places a
// borderless window over the display's bounds itself and measures again.
//
// The window is made without SDL's high-DPI flag, so drawable sizes and display
// bounds are in the same unit on every platform and compare directly.
class StageFit {
public:
    struct Size {
        int width = 0;   // pixels; 0 × 0 when unknown
        int height = 0;  // pixels
        [[nodiscard]] bool known() const { return width > 0 && height > 0; }
        friend bool operator==(const Size&, const Size&) = default;
    };
    struct Bounds {
        int x = 0;  // screen coordinates of the display's top-left corner
        int y = 0;
        Size size;  // 0 × 0 when SDL cannot tell
    };
    enum class Action {
        Keep,          // the window is as asked
        CoverDisplay,  // leave full-screen mode; borderless window over the display's bounds
    };
    struct Decision {
        Action action = Action::Keep;
        Size stage;  // the stage size to take now (pixels)
        friend bool operator==(const Decision&, const Decision&) = default;
    };

    // The window's real size: the measured GL surface when there is one, else
    // what SDL reports as the drawable, else `fallback` (the stage's size so
    // far). A reported 0 × 0 (a minimised window on some systems) keeps it.
    [[nodiscard]] static Size realSize(Size fallback, Size reported, Size measured);

    // Right after the window is made and its first events are pumped.
    // requested: the size the stage was opened with; reported: SDL's drawable
    // size; measured: the GL surface's size, 0 × 0 when not measured.
    [[nodiscard]] static Decision afterCreation(Size requested, bool fullscreen, const Bounds& display,
                                                Size reported, Size measured);
};

}  // namespace platform
