#pragma once

#include "engine/utils/ScaleMode.h"
#include "platform/geom/Rectangle.h"

#include <string_view>

namespace engine {

// Rectangle arithmetic. Static members only. Result objects follow the rule
// described in MatrixUtil.h: filled when given, the value returned either way;
// the result may be one of the inputs.
class RectangleUtil {
public:
    // Always throws AbstractClassError: there are no instances.
    RectangleUtil();

    // The overlap of the two rectangles. Rectangles that only touch give a
    // rectangle of width or height 0 on the shared edge; rectangles apart give
    // the empty rectangle (0, 0, 0, 0).
    static platform::Rectangle intersect(const platform::Rectangle& rect1, const platform::Rectangle& rect2,
                                         platform::Rectangle* result = nullptr);

    // `rectangle` scaled by the mode ("showAll": as large as fits inside
    // `into`; "noBorder": as small as covers `into`; "none": unscaled) and
    // centred in `into`. With `pixelPerfect` the factor is snapped to a whole
    // number or a unit fraction (1/2, 1/3, ...): down for "showAll", up for
    // "noBorder". Throws ArgumentError "Invalid scaleMode: <mode>" for any other mode.
    static platform::Rectangle fit(const platform::Rectangle& rectangle, const platform::Rectangle& into,
                                   std::string_view scaleMode = ScaleMode::SHOW_ALL, bool pixelPerfect = false,
                                   platform::Rectangle* result = nullptr);

private:
    [[nodiscard]] static double nextSuitableScaleFactor(double factor, bool up);
};

}  // namespace engine
