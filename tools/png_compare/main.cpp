// png_compare: compares a picture with a reference picture, pixel by pixel.
//
//   png_compare ACTUAL.png EXPECTED.png [--tolerance T] [--max-off N]
//
// A pixel is off when any channel (RGBA, 0..255) differs by more than T
// (default 8); the pictures match when they have the same size and at most N
// pixels (default 0) are off. Exit codes: 0 match, 1 no match (the reason and
// the first pixels off are printed), 2 a picture that cannot be read or a bad
// command line.

#include "ToolImage.h"

#include <charconv>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

namespace {

bool parseInt(std::string_view text, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string actualPath;
    std::string expectedPath;
    int tolerance = 8;
    int maxOff = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--tolerance" || arg == "--max-off") && i + 1 < argc) {
            if (!parseInt(argv[++i], arg == "--tolerance" ? tolerance : maxOff)) {
                std::cerr << "png_compare: " << arg << " needs a whole number of 0 or more\n";
                return 2;
            }
        } else if (actualPath.empty()) {
            actualPath = arg;
        } else if (expectedPath.empty()) {
            expectedPath = arg;
        } else {
            std::cerr << "usage: png_compare ACTUAL.png EXPECTED.png [--tolerance T] [--max-off N]\n";
            return 2;
        }
    }
    if (expectedPath.empty()) {
        std::cerr << "usage: png_compare ACTUAL.png EXPECTED.png [--tolerance T] [--max-off N]\n";
        return 2;
    }
    tools::ToolImage actual;
    tools::ToolImage expected;
    try {
        actual = tools::loadPng(actualPath);
        expected = tools::loadPng(expectedPath);
    } catch (const std::exception& e) {
        std::cerr << "png_compare: " << e.what() << "\n";
        return 2;
    }
    if (actual.width != expected.width || actual.height != expected.height) {
        std::cout << "size " << actual.width << "x" << actual.height << ", expected " << expected.width << "x"
                  << expected.height << "\n";
        return 1;
    }
    int off = 0;
    int worst = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const std::uint8_t* a = actual.at(x, y);
            const std::uint8_t* e = expected.at(x, y);
            int diff = 0;
            for (int c = 0; c < 4; ++c) diff = std::max(diff, std::abs(int{a[c]} - int{e[c]}));
            worst = std::max(worst, diff);
            if (diff <= tolerance) continue;
            if (++off <= 5) {
                std::cout << "pixel (" << x << ", " << y << "): " << int{a[0]} << " " << int{a[1]} << " " << int{a[2]}
                          << " " << int{a[3]} << ", expected " << int{e[0]} << " " << int{e[1]} << " " << int{e[2]}
                          << " " << int{e[3]} << "\n";
            }
        }
    }
    std::cout << off << " of " << actual.width * actual.height << " pixels differ by more than " << tolerance
              << " (largest difference " << worst << ", at most " << maxOff << " allowed)\n";
    return off <= maxOff ? 0 : 1;
}
