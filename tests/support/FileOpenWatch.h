#pragma once

#include <chrono>
#include <filesystem>

namespace test_support {

class ChildProcess;

// Tells a test when a file is opened, by anyone, from the moment the watch
// is made (inotify): a sign that another process has reached the point
// where it reads the file.
class FileOpenWatch {
public:
    // std::runtime_error when the file cannot be watched (it does not exist).
    explicit FileOpenWatch(const std::filesystem::path& file);
    ~FileOpenWatch();
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    // Whether the file has been opened, waiting until then at most until
    // `process` ends or `deadline` (a safety net) passes.
    [[nodiscard]] bool waitForOpen(const ChildProcess& process, std::chrono::seconds deadline);

private:
    int mInotify = -1;
    bool mOpened = false;
};

}  // namespace test_support
