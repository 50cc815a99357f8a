#pragma once

#include "ToolImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {
class Space;
}

namespace level_runner {

// A schematic picture of a level for review without the game's views: the
// photons' traces over a run (each colour glowing where photons passed,
// brighter where more passed), then the elements on top as lines and
// circles in their colours, the lock circles of movable elements dashed, and
// a yellow dot on every element the player can adjust.
//
// Call trace() after every step of the run and draw() once at its end, while
// the elements are still in the world.
class LevelPicture {
public:
    LevelPicture(int width, int height);

    // Adds every live photon's position to the traces.
    void trace(const game::Space& space);
    // Composes the traces and draws the world's elements over them.
    void draw(const game::Space& space);
    // Writes the picture as PNG (platform::OutputFile); OutputError when it
    // cannot.
    void save(const std::string& path) const;

    [[nodiscard]] const tools::ToolImage& image() const { return mImage; }

private:
    struct Rgb {
        std::uint8_t r, g, b;
    };

    void composeTraces();
    void drawElement(const game::Space& space, std::size_t index);
    void blendPixel(int x, int y, Rgb colour, double alpha);
    void dot(double x, double y, double radius, Rgb colour, double alpha = 1);
    void line(double x0, double y0, double x1, double y1, double width, Rgb colour, double alpha = 1);
    void ring(double x, double y, double radius, double width, Rgb colour, bool dashed, double alpha = 1);

    tools::ToolImage mImage;
    std::vector<float> mTraces;  // red, green, blue hits per pixel, summed over the run
    int mSteps = 0;              // steps traced
};

}  // namespace level_runner
