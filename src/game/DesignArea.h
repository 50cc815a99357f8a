#pragma once

#include <cstdint>

namespace game {

// Where the 4:3 area the levels were designed in lies on a stage, in stage
// pixels. Level documents give places across it (x 0 to 1 over its width, y 0
// to 1 down its height) and sizes in its diagonals.
//
// A stage at least 4:3 wide keeps the area at the full stage height, centred
// across the width (the wider the stage, the more room at the sides):
//     width = int(H * 4/3), height = H, top = 0.
// A narrower stage (a portrait window) fits the area to its width and centres
// it down the height, so nothing of a level falls off the sides:
//     width = W, height = int(W * 3/4), top = int((H - height) / 2).
// "At least 4:3" is int(H * 4/3) <= W, so a 1024 x 768 stage keeps the first
// rule exactly.
//
// Everything that is sized to the play field follows height (the element
// views, handles and controls through ReferenceSizes, the receivers' and
// magnets' size correction); on a portrait stage the field is thereby a
// uniformly scaled copy of the 4:3 one, with empty bands above and below.
struct DesignArea {
    static constexpr double RATIO = 4.0 / 3.0;  // width over height

    double centreX = 0;   // the area's centre across the stage
    double top = 0;       // its upper edge
    double width = 0;     // whole pixels
    double height = 0;    // whole pixels
    double diagonal = 0;  // int(sqrt(width^2 + height^2)): the unit of the documents' radii

    [[nodiscard]] static DesignArea of(double stageWidth, double stageHeight);

    // Whether the area is fitted to the stage's width (a stage narrower than 4:3).
    [[nodiscard]] static bool fitsToWidth(double stageWidth, double stageHeight);

    // The unit of the elements' limits (lock circles, diameter ranges),
    // Space::diag: the area's diagonal on every stage, so that the limits
    // keep their share of the field the elements are laid out in. On a 4:3
    // stage that is the stage's own diagonal.
    [[nodiscard]] static std::uint32_t limitsDiagonal(double stageWidth, double stageHeight);

    // Stage position of a document place.
    [[nodiscard]] double stageX(double x) const { return centreX + width * (x - 0.5); }
    // Stage position of a lock circle's centre: the same place as stageX,
    // reckoned from the area's left edge, so that on a 4:3 stage (left edge
    // 0) it is exactly W * x, as the circles were always centred there.
    [[nodiscard]] double lockX(double x) const { return (centreX - width / 2) + width * x; }
    [[nodiscard]] double stageY(double y) const { return top + height * y; }
};

}  // namespace game
