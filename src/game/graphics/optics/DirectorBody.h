#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <memory>

namespace game {

class Director;
class Segment;

// The director: a bar, and while it is a concentrator two short markers
// across it at plus and minus half the concentration width along the bar,
// the edges of the outgoing beam. The markers follow the width alone, not
// the bar's length, so a width beyond the bar puts them past the tips.
class DirectorBody : public AbstractBody {
public:
    static constexpr double MARKER_HALF_LENGTH = 2.0;  // of the text-button height, on each side of the bar

    explicit DirectorBody(std::shared_ptr<Director> director);

    void redraw() override;
    void destroy() override;

    [[nodiscard]] const std::shared_ptr<Segment>& drawing() const { return segment; }
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& markerLayer() const { return linesContainer; }
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& marker1() const { return emittingLine1; }
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& marker2() const { return emittingLine2; }

private:
    std::shared_ptr<Director> director;
    double cachedEmittingWidth = NaN;   // pixels
    bool cachedIsConcentrator = false;
    double cachedRadius = NaN;          // pixels
    double cachedAngle = NaN;           // radians
    std::shared_ptr<engine::Sprite> emittingLine1;    // at +width/2
    std::shared_ptr<engine::Sprite> emittingLine2;    // at -width/2
    std::shared_ptr<engine::Sprite> linesContainer;   // both markers; turned with the bar
    std::shared_ptr<Segment> segment;
};

}  // namespace game
