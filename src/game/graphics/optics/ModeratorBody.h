#pragma once

#include "game/graphics/optics/AbstractBody.h"

#include <array>
#include <memory>

namespace engine {
class Image;
}

namespace game {

class Moderator;
class Segment;

// The moderator: a bar with a speed display of four lines parallel to it,
// two on each side, that glide away from the bar when the current factor
// speeds photons up and towards it when it slows them down. Each line fades
// in over the first half of its trip and out over the second; the second
// line of each side runs half a period behind the first.
//
// Which way and how fast follow from the element's list of allowed values,
// not from the factor itself: displayValue() looks up how many of the four
// values lie below 1 and which one is chosen. A moderator with no adjustable
// parameter has the list of four zeros, so it always shows converging lines
// with a 0.25 s period, whatever its factor.
//
// The lines run on tweens in the engine's juggler; they are restarted only
// when the factor changes, and stopped when the view is destroyed or disposed.
class ModeratorBody : public AbstractBody {
public:
    static constexpr double LINE_OFFSET = 0.4;  // of the text-button height: the lines' travel, points

    explicit ModeratorBody(std::shared_ptr<Moderator> moderator);
    ~ModeratorBody() override;

    void redraw() override;
    void destroy() override;
    void dispose() override;

    // The display entry for an element's values and chosen index: its sign is
    // the direction (negative: converging), its magnitude the period in
    // seconds. An index outside 0..3 is held to that range.
    [[nodiscard]] static double displayValue(const std::array<double, 4>& values, int currentValueID);

    [[nodiscard]] const std::shared_ptr<Segment>& drawing() const { return segment; }
    [[nodiscard]] const std::shared_ptr<engine::Sprite>& lineLayer() const { return lines; }
    [[nodiscard]] const std::shared_ptr<engine::Image>& line(int i) const { return mLines.at(i); }

    std::shared_ptr<Moderator> moderator;

private:
    void updateSpeed(double value);
    void stopLines();

    std::shared_ptr<Segment> segment;
    double cachedRadius = NaN;  // pixels
    double cachedAngle = NaN;   // radians
    double cachedSpeed = NaN;   // factor
    std::array<std::shared_ptr<engine::Image>, 4> mLines;  // line0..line3: 0 and 1 on one side, 2 and 3 on the other
    std::shared_ptr<engine::Sprite> lines;                 // holds the four lines; turned with the bar
};

}  // namespace game
