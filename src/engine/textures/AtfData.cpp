/*
 * Checks the start of an ATF byte block and reads its format name, pixel size and texture count.
 * Both constructors store the bytes first and then run readHeader(), which throws on bad input, so
 * an object that exists has passed these checks.
 */
#include "engine/textures/AtfData.h"

#include "engine/errors/ArgumentError.h"
#include "engine/errors/Error.h"
#include "engine/errors/RangeError.h"

namespace engine {

AtfData::AtfData(Bytes data) : mData(std::move(data)) {
    readHeader();
}

AtfData::AtfData(std::vector<std::uint8_t> data)
    : mData(std::make_shared<const std::vector<std::uint8_t>>(std::move(data))) {
    readHeader();
}

bool AtfData::isAtfData(std::span<const std::uint8_t> data) {
    return data.size() > 2 && data[0] == 'A' && data[1] == 'T' && data[2] == 'F';
}

void AtfData::readHeader() {
    static const std::vector<std::uint8_t> kEmpty;
    // A null pointer is treated as an empty block, so it fails the signature test instead of being
    // dereferenced.
    const std::vector<std::uint8_t>& bytes = mData ? *mData : kEmpty;
    if (!isAtfData(bytes)) throw ArgumentError("Invalid ATF data");
    if (bytes.size() < 7) throw RangeError("Invalid ATF data: the header is cut short");
    // Four fields follow start, so the data needs at least 10 bytes, or 16 with the extended
    // header.
    const std::size_t start = bytes[6] == 255 ? 12 : 6;
    if (bytes.size() < start + 4) throw RangeError("Invalid ATF data: the header is cut short");

    switch (bytes[start]) {
        case 0:
        case 1: mFormat = "bgra"; break;
        case 2:
        case 3: mFormat = "compressed"; break;
        case 4:
        case 5: mFormat = "compressedAlpha"; break;
        default: throw Error("Invalid ATF format");
    }
    const int log2Width = bytes[start + 1];
    const int log2Height = bytes[start + 2];
    // 2^n beyond 32 bits is undefined; no GPU texture is that large anyway.
    for (int n : {log2Width, log2Height}) {
        if (n > 15) throw RangeError("Invalid ATF data: size 2^" + std::to_string(n) + " is too large");
    }
    // The stored sides are exponents: 11 and 10 give 2048 x 1024.
    mWidth = 1 << log2Width;
    mHeight = 1 << log2Height;
    mNumTextures = bytes[start + 3];
}

}  // namespace engine
