#pragma once

#include "platform/DiskRecordDevice.h"

#include <string>

namespace test_support {

// The disk's record device with faults on demand, for what a test as root
// cannot make happen: a record that exists but cannot be read (permission
// denied, an I/O error), or a rename that fails. A fault is the error text
// the operation reports; empty means the disk's own result. Everything else
// reaches the disk, so the test sees what stayed there.
class FaultyRecordDevice : public platform::DiskRecordDevice {
public:
    std::string readError;    // read() reports the file as there but unreadable
    std::string renameError;  // rename() fails and moves nothing

    [[nodiscard]] platform::RegularFile::Result read(const std::filesystem::path& file,
                                                     std::size_t maxBytes) override;
    [[nodiscard]] std::string rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
};

}  // namespace test_support
