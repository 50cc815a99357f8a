/*
 * Fits a 4:3 area into a stage, choosing first which side limits it and then deriving the other
 * side, the offset and the diagonal.
 */
#include "game/DesignArea.h"

#include "game/toInt32.h"

#include <cmath>

namespace game {

bool DesignArea::fitsToWidth(double stageWidth, double stageHeight) {
    return toInt32(stageHeight * RATIO) > stageWidth;
}

DesignArea DesignArea::of(double stageWidth, double stageHeight) {
    DesignArea area;
    area.centreX = stageWidth / 2.0;
    // On a 600 x 800 stage, 1066 exceeds 600, so the area is 600 x 450 with top 175 and diagonal
    // 750.
    if (fitsToWidth(stageWidth, stageHeight)) {
        area.width = toInt32(stageWidth);
        area.height = toInt32(stageWidth * 3.0 / 4.0);  // exact for whole pixels, unlike / RATIO
        area.top = toInt32((stageHeight - area.height) / 2);
    } else {
        area.width = toInt32(stageHeight * RATIO);
        area.height = stageHeight;
        area.top = 0;
    }
    area.diagonal = toInt32(std::sqrt(area.width * area.width + area.height * area.height));
    return area;
}

std::uint32_t DesignArea::limitsDiagonal(double stageWidth, double stageHeight) {
    return static_cast<std::uint32_t>(of(stageWidth, stageHeight).diagonal);
}

}  // namespace game
