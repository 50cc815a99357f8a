#include "engine/utils/RectangleUtil.h"

#include "engine/errors/AbstractClassError.h"
#include "engine/errors/ArgumentError.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace {

platform::Rectangle deliver(const platform::Rectangle& value, platform::Rectangle* result) {
    if (result) *result = value;
    return value;
}

}  // namespace

RectangleUtil::RectangleUtil() {
    throw AbstractClassError();
}

platform::Rectangle RectangleUtil::intersect(const platform::Rectangle& rect1, const platform::Rectangle& rect2,
                                             platform::Rectangle* result) {
    const double left = std::max(rect1.x, rect2.x);
    const double right = std::min(rect1.right(), rect2.right());
    const double top = std::max(rect1.y, rect2.y);
    const double bottom = std::min(rect1.bottom(), rect2.bottom());

    if (left > right || top > bottom) return deliver(platform::Rectangle(), result);
    return deliver(platform::Rectangle(left, top, right - left, bottom - top), result);
}

platform::Rectangle RectangleUtil::fit(const platform::Rectangle& rectangle, const platform::Rectangle& into,
                                       std::string_view scaleMode, bool pixelPerfect,
                                       platform::Rectangle* result) {
    if (!ScaleMode::isValid(scaleMode)) {
        throw ArgumentError("Invalid scaleMode: " + std::string(scaleMode));
    }

    const double factorX = into.width / rectangle.width;
    const double factorY = into.height / rectangle.height;
    double factor = 1.0;
    if (scaleMode == ScaleMode::SHOW_ALL) {
        factor = factorX < factorY ? factorX : factorY;
        if (pixelPerfect) factor = nextSuitableScaleFactor(factor, false);
    } else if (scaleMode == ScaleMode::NO_BORDER) {
        factor = factorX > factorY ? factorX : factorY;
        if (pixelPerfect) factor = nextSuitableScaleFactor(factor, true);
    }

    const double width = rectangle.width * factor;
    const double height = rectangle.height * factor;
    return deliver(platform::Rectangle(into.x + (into.width - width) / 2.0,
                                       into.y + (into.height - height) / 2.0, width, height),
                   result);
}

double RectangleUtil::nextSuitableScaleFactor(double factor, bool up) {
    // Only a positive factor has a whole or unit-fraction neighbour. Zero,
    // negative and NaN factors (from a rectangle without area) are returned
    // unchanged rather than searched for forever.
    if (!(factor > 0.0)) return factor;
    if (up && factor >= 0.5) return std::ceil(factor);
    if (!up && factor >= 1.0) return std::floor(factor);

    // 1/n for the smallest n ≥ 2 with 1/(n + 1) ≤ factor (up) or 1/n ≤ factor
    // (down). The divisor is estimated from 1/factor and then corrected by the
    // exact test, which rounding can put off by one; searching by counting up
    // from 2 would take as many steps as the divisor is large.
    const double shift = up ? 1.0 : 0.0;
    const auto fits = [factor, shift](double n) { return 1.0 / (n + shift) <= factor; };
    double n = std::max(2.0, std::ceil(1.0 / factor) - shift);
    for (int step = 0; step < 4 && !fits(n); ++step) n += 1.0;
    for (int step = 0; step < 4 && n > 2.0 && fits(n - 1.0); ++step) n -= 1.0;
    return 1.0 / n;
}

}  // namespace engine
