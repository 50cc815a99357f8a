#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class BitmapFont;
class Texture;
}  // namespace engine

namespace test_support {

// A bitmap font of plain boxes for layout tests: native size 10, line height
// 12; every letter a-z and A-Z is an 8 x 8 white square drawn 1 point right
// of the pen and 2 below the line top, advancing 10; space and tab draw
// nothing and advance 10. Kerning pairs are added as given.
struct Kerning {
    int first;
    int second;
    double amount;
};

// The font document (pixels of a 256 x 64 texture of scale `scale`).
[[nodiscard]] std::string boxFontXml(const std::vector<Kerning>& kernings = {}, double scale = 1.0,
                                     std::string_view infoExtra = "");
// The white-squares texture of that document (needs a GPU context).
[[nodiscard]] std::shared_ptr<engine::Texture> boxFontTexture(double scale = 1.0);
[[nodiscard]] std::shared_ptr<engine::BitmapFont> makeBoxFont(const std::vector<Kerning>& kernings = {});

}  // namespace test_support
