#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <memory>

namespace game {

class Segment;
class SegmentBlackBody;

// The black segment: a dark bar; a one-way one is drawn half glass, half
// dark (body and tips swapped together), the dark side the one that absorbs.
class SegmentBlackBodyBody : public AbstractBody {
public:
    explicit SegmentBlackBodyBody(std::shared_ptr<SegmentBlackBody> segmentBlackBody);

    void redraw() override;

    [[nodiscard]] const std::shared_ptr<Segment>& drawing() const { return segment; }

private:
    std::shared_ptr<SegmentBlackBody> segmentBlackBody;
    bool cachedOneway = false;  // the pictures it was built with are the two-way ones
    double cachedRadius = NaN;  // pixels
    double cachedAngle = NaN;   // radians
    std::shared_ptr<Segment> segment;
};

}  // namespace game
