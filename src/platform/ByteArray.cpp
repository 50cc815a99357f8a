/*
 * Collects bytes at the end of a vector and can replace them all with their zlib-inflated form.
 * Inflation goes through a fixed chunk into a separate vector, so the output size need not be
 * known beforehand.
 */
#include "platform/ByteArray.h"

#include "platform/PlatformError.h"

#include <zlib.h>

#include <string>

namespace platform {

// The shifts fix the byte order whatever the machine's own: 0x01020304 is appended as 01, 02, 03,
// 04.
void ByteArray::writeUnsignedInt(std::uint32_t value) {
    mBytes.push_back(static_cast<std::uint8_t>(value >> 24));
    mBytes.push_back(static_cast<std::uint8_t>(value >> 16));
    mBytes.push_back(static_cast<std::uint8_t>(value >> 8));
    mBytes.push_back(static_cast<std::uint8_t>(value));
}

void ByteArray::writeBytes(std::span<const std::uint8_t> bytes) {
    mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
}

void ByteArray::uncompress() {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) throw PlatformError("Invalid zlib data: the inflater cannot start");
    stream.next_in = mBytes.data();
    stream.avail_in = static_cast<uInt>(mBytes.size());
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        // Only the filled part of the chunk is kept: with 384 bytes still available, 16384 - 384 =
        // 16000 are appended.
        if (status == Z_OK || status == Z_STREAM_END) out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        // Input used up before the stream's end: it is cut short.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) status = Z_BUF_ERROR;
    }
    const std::string reason = stream.msg ? stream.msg : (status == Z_BUF_ERROR ? "truncated stream" : "bad stream");
    // Called before the throw so that the inflater's memory is released on failure too.
    inflateEnd(&stream);
    if (status != Z_STREAM_END) throw PlatformError("Invalid zlib data: " + reason);
    // Reached only after the stream's end was seen, so a failure leaves the old bytes in place.
    mBytes = std::move(out);
}

}  // namespace platform
