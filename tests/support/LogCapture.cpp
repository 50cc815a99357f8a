/*
 * Redirects the platform log into a vector while the object lives, one string per line, so a test
 * can count lines containing a text.
 */
#include "support/LogCapture.h"

#include "platform/Log.h"

namespace test_support {

LogCapture::LogCapture() {
    platform::Log::setSink([this](std::string_view line) { mLines.emplace_back(line); });
}

LogCapture::~LogCapture() { platform::Log::resetSink(); }

std::size_t LogCapture::count(std::string_view text) const {
    std::size_t n = 0;
    for (const std::string& line : mLines) {
        if (line.find(text) != std::string::npos) ++n;
    }
    return n;
}

}  // namespace test_support
