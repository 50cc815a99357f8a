/*
 * Makes a font whose layout can be worked out by hand. The XML and the texture each compute the
 * same grid on their own: letter i lies in column i % 26 and row i / 26, with cells 9 points
 * apart. A change to one must therefore be made to the other, and both must be given the same
 * scale.
 */
#include "support/BoxFont.h"

#include "engine/text/BitmapFont.h"
#include "engine/textures/Texture.h"
#include "platform/BitmapData.h"

#include <sstream>

namespace test_support {

namespace {

// Letters a-z on the first row of squares, A-Z on the second; 9 pixels apart.
std::vector<int> letters() {
    std::vector<int> codes;
    for (int c = 'a'; c <= 'z'; ++c) codes.push_back(c);
    for (int c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
    return codes;
}

}  // namespace

std::string boxFontXml(const std::vector<Kerning>& kernings, double scale, std::string_view infoExtra) {
    // All measures are written in points and scaled here; at scale 2 an advance of 10 becomes 20.
    const auto px = [scale](double points) { return points * scale; };
    std::ostringstream xml;
    xml << "<font><info face=\"box\" size=\"" << px(10) << "\" " << infoExtra << "/>"
        << "<common lineHeight=\"" << px(12) << "\" base=\"" << px(10) << "\"/><chars>";
    const std::vector<int> codes = letters();
    // B is letter 27, so it lies in column 1 of row 1, at x 9 and y 9.
    for (std::size_t i = 0; i < codes.size(); ++i) {
        xml << "<char id=\"" << codes[i] << "\" x=\"" << px(static_cast<double>(i % 26) * 9) << "\" y=\""
            << px(static_cast<double>(i / 26) * 9) << "\" width=\"" << px(8) << "\" height=\"" << px(8)
            << "\" xoffset=\"" << px(1) << "\" yoffset=\"" << px(2) << "\" xadvance=\"" << px(10) << "\"/>";
    }
    // Space and tab have no area; their y of 40 lies below the letters, which end at 17.
    for (const int blank : {32, 9}) {
        xml << "<char id=\"" << blank << "\" x=\"0\" y=\"" << px(40) << "\" width=\"0\" height=\"0\" xoffset=\"0\" "
            << "yoffset=\"0\" xadvance=\"" << px(10) << "\"/>";
    }
    xml << "</chars><kernings>";
    for (const Kerning& k : kernings) {
        xml << "<kerning first=\"" << k.first << "\" second=\"" << k.second << "\" amount=\"" << px(k.amount)
            << "\"/>";
    }
    xml << "</kernings></font>";
    return xml.str();
}

std::shared_ptr<engine::Texture> boxFontTexture(double scale) {
    // The 26 columns need 25 * 9 + 8 = 233 of the 256 points.
    const int width = static_cast<int>(256 * scale);
    const int height = static_cast<int>(64 * scale);
    platform::BitmapData bitmap(width, height, true, 0);
    const int square = static_cast<int>(8 * scale);
    // 52 must match the number of codes that letters() returns.
    for (int i = 0; i < 52; ++i) {
        bitmap.fillRect(static_cast<int>((i % 26) * 9 * scale), static_cast<int>((i / 26) * 9 * scale), square, square,
                        0xFFFFFFFF);
    }
    return engine::Texture::fromBitmapData(bitmap, false, false, scale);
}

std::shared_ptr<engine::BitmapFont> makeBoxFont(const std::vector<Kerning>& kernings) {
    return std::make_shared<engine::BitmapFont>(boxFontTexture(), boxFontXml(kernings));
}

}  // namespace test_support
