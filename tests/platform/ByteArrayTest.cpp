/*
 * Checks the byte order of written words and the in-place inflating of zlib data. The inputs are
 * compressed with zlib itself, then padded or cut, and uncompress must either replace the content
 * with the original data or throw and leave it alone.
 */
#include "platform/ByteArray.h"
#include "platform/PlatformError.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <vector>

namespace platform {
namespace {

std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& data) {
    // The size goes in as the room available and comes back as the length used, hence the resize
    // afterwards.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<std::uint8_t> out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

TEST(ByteArray, WritesWordsMostSignificantByteFirst) {
    ByteArray bytes;
    bytes.writeUnsignedInt(0x78DA0102u);
    EXPECT_EQ(bytes.bytes(), (std::vector<std::uint8_t>{0x78, 0xDA, 0x01, 0x02}));
}

TEST(ByteArray, InflatesAStreamFollowedByPadding) {
    std::vector<std::uint8_t> data(50000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 % 251);
    std::vector<std::uint8_t> stream = deflated(data);
    // Bytes after the end of the stream must be neither an error nor part of the result.
    stream.insert(stream.end(), {0, 0, 0});
    ByteArray bytes;
    bytes.writeBytes(stream);
    bytes.uncompress();
    EXPECT_EQ(bytes.bytes(), data);
}

TEST(ByteArray, RefusesBrokenStreamsAndKeepsItsContent) {
    const std::vector<std::uint8_t> stream = deflated(std::vector<std::uint8_t>(1000, 7));
    // These are no data at all, a wrong header, and a valid stream cut in half.
    const std::vector<std::vector<std::uint8_t>> broken = {
        {},
        {0x12, 0x34, 0x56},
        std::vector<std::uint8_t>(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2)),
    };
    for (const auto& input : broken) {
        SCOPED_TRACE(input.size());
        ByteArray bytes;
        bytes.writeBytes(input);
        try {
            bytes.uncompress();
            FAIL() << "no error";
        } catch (const PlatformError& e) {
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix.
            EXPECT_EQ(std::string(e.what()).rfind("Invalid zlib data: ", 0), 0u) << e.what();
        }
        EXPECT_EQ(bytes.bytes(), input);
    }
}

}  // namespace
}  // namespace platform
