#pragma once

#include <memory>
#include <unordered_map>

namespace engine {

class Image;
class Texture;

// One glyph of a bitmap font: its region of the font texture, where that
// region sits relative to the pen (offsets from the pen position and from the
// top of the line) and how far the pen moves on. Kerning amounts are keyed by
// the character that precedes this one. Units: points.
class BitmapChar {
public:
    BitmapChar(int id, std::shared_ptr<Texture> texture, double xOffset, double yOffset, double xAdvance);

    // Replaces an earlier amount for the same preceding character.
    void addKerning(int charID, double amount);
    // 0 when there is no amount for that preceding character.
    [[nodiscard]] double getKerning(int charID) const;
    // A new image of the glyph texture.
    [[nodiscard]] std::shared_ptr<Image> createImage() const;

    [[nodiscard]] int charID() const { return mCharID; }
    [[nodiscard]] double xOffset() const { return mXOffset; }
    [[nodiscard]] double yOffset() const { return mYOffset; }
    [[nodiscard]] double xAdvance() const { return mXAdvance; }
    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return mTexture; }
    [[nodiscard]] double width() const;
    [[nodiscard]] double height() const;

private:
    std::shared_ptr<Texture> mTexture;
    int mCharID;
    double mXOffset;
    double mYOffset;
    double mXAdvance;
    std::unique_ptr<std::unordered_map<int, double>> mKernings;  // made by the first addKerning
};

}  // namespace engine
