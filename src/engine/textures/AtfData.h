#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The header of an ATF container: format, size in pixels and the number of
// textures (mip levels) it holds. The texture data itself is handed to the
// GPU layer unread.
//
// Header: the letters "ATF" at bytes 0..2; byte 6 is 255 for the extended
// header, whose fields start at byte 12 instead of 6: format code, log2 of
// the width, log2 of the height, number of textures (one byte each).
class AtfData {
public:
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;

    // ArgumentError "Invalid ATF data" for fewer than 3 bytes or another
    // signature; Error "Invalid ATF format" for a format code above 5;
    // RangeError "Invalid ATF data: the header is cut short" when the bytes
    // end inside the header fields; RangeError "Invalid ATF data: size 2^n is
    // too large" for a side of more than 2^15 pixels.
    explicit AtfData(Bytes data);
    explicit AtfData(std::vector<std::uint8_t> data);

    // More than 2 bytes beginning with "ATF".
    [[nodiscard]] static bool isAtfData(std::span<const std::uint8_t> data);

    [[nodiscard]] const std::string& format() const { return mFormat; }
    [[nodiscard]] int width() const { return mWidth; }    // pixels
    [[nodiscard]] int height() const { return mHeight; }  // pixels
    [[nodiscard]] int numTextures() const { return mNumTextures; }
    [[nodiscard]] const Bytes& data() const { return mData; }

private:
    void readHeader();

    std::string mFormat;
    int mWidth = 0;
    int mHeight = 0;
    int mNumTextures = 0;
    Bytes mData;
};

}  // namespace engine
