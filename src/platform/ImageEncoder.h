#pragma once

#include <string>

namespace platform {

class BitmapData;

// Bitmaps to PNG files (the headless run's screenshots).
class ImageEncoder {
public:
    ImageEncoder() = delete;

    // Writes the bitmap's RGBA bytes as a PNG at path, opaque (every alpha
    // written as 255: a screenshot shows what the window shows). A file that
    // cannot be written is a PlatformError naming the path.
    static void writeOpaquePng(const BitmapData& bitmap, const std::string& path);
};

}  // namespace platform
