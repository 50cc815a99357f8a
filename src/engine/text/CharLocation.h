#pragma once

namespace engine {

class BitmapChar;

// One placed glyph of a bitmap-font layout. While the layout runs, x and y
// are in the font's native units; in a finished layout they are in points of
// the box, and scale is the factor the glyph is drawn at.
//
// Records belong to their font's pool: those a layout returns stay valid
// until the next layout with the same font.
class CharLocation {
public:
    explicit CharLocation(const BitmapChar* bitmapChar) : bitmapChar(bitmapChar) {}

    const BitmapChar* bitmapChar;  // the glyph; owned by its font
    double scale = 1.0;
    double x = 0.0;
    double y = 0.0;
};

}  // namespace engine
