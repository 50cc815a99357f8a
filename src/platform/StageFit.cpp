#include "platform/StageFit.h"

namespace platform {

StageFit::Size StageFit::realSize(Size fallback, Size reported, Size measured) {
    if (measured.known()) return measured;
    if (reported.known()) return reported;
    return fallback;
}

StageFit::Decision StageFit::afterCreation(Size requested, bool fullscreen, const Bounds& display, Size reported,
                                           Size measured) {
    const Size real = realSize(requested, reported, measured);
    // A display SDL cannot describe gives nothing to cover: the window stays.
    if (fullscreen && display.size.known() && real != display.size) return {Action::CoverDisplay, real};
    return {Action::Keep, real};
}

}  // namespace platform
