#include "engine/events/TouchProcessor.h"

#include "engine/display/Stage.h"

#include <algorithm>

namespace engine {

TouchProcessor::TouchProcessor(Stage& stage) : mStage(&stage) {}

void TouchProcessor::dispose() {
    mQueue.clear();
}

void TouchProcessor::advanceTime(double passedTime) {
    mElapsedTime += passedTime;
    mQueue.clear();
}

void TouchProcessor::enqueue(std::int32_t touchID, std::string_view phase, double globalX, double globalY,
                             double pressure, double width, double height) {
    mQueue.push_back({touchID, std::string(phase), globalX, globalY, pressure, width, height});
}

void TouchProcessor::enqueueMouseLeftStage() {
    // A hover report just outside the nearest edge of the stage.
    const double w = mStage->stageWidth();
    const double h = mStage->stageHeight();
    double x = 0.0;
    double y = 0.0;
    for (auto it = mQueue.rbegin(); it != mQueue.rend(); ++it) {
        if (it->touchID == 0) {
            x = it->globalX;
            y = it->globalY;
            break;
        }
    }
    const double left = x;
    const double right = w - x;
    const double top = y;
    const double bottom = h - y;
    const double nearest = std::min({left, right, top, bottom});
    if (nearest == left) x = -1.0;
    else if (nearest == right) x = w + 1.0;
    else if (nearest == top) y = -1.0;
    else y = h + 1.0;
    enqueue(0, "hover", x, y);
}

}  // namespace engine
