#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Collects the debug log's lines while it lives (nothing reaches stderr), and
// restores standard error afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] const std::vector<std::string>& lines() const { return mLines; }
    // Lines containing the text.
    [[nodiscard]] std::size_t count(std::string_view text) const;
    void clear() { mLines.clear(); }

private:
    std::vector<std::string> mLines;
};

}  // namespace test_support
