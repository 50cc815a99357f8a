// page_baker: bakes an atlas page into the form the game uploads as it is.
//
//   page_baker IN_PNG OUT_FILE
//
// Decodes the picture with the game's own decoder, makes every mip level with
// the engine's own averaging (ConcreteTexture::forEachMipLevel) and writes the
// chain premultiplied (MipChainData). The texture the game builds from the
// baked page holds the same texels it would build from the picture at
// start-up, without the decoding and averaging that took most of the launch.
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/MipChainData.h"
#include "platform/BitmapData.h"
#include "platform/ImageDecoder.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: page_baker IN_PNG OUT_FILE\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot open '") + argv[1] + "'");
        const std::vector<std::uint8_t> encoded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<platform::BitmapData> levels;
        levels.push_back(platform::ImageDecoder::decode(encoded, argv[1]));
        engine::ConcreteTexture::forEachMipLevel(
            levels.front(), [&levels](int, const platform::BitmapData& level) { levels.push_back(level); });
        const std::vector<std::uint8_t> baked = engine::MipChainData::encode(levels);
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(baked.data()), static_cast<std::streamsize>(baked.size()));
        if (!out) throw std::runtime_error(std::string("cannot write '") + argv[2] + "'");
    } catch (const std::exception& e) {
        std::cerr << "page_baker: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
