#pragma once

#include "platform/DiskRecordDevice.h"

#include <string>

namespace test_support {

// The disk's record device with faults on demand, for what a test as root
// cannot make happen: a record that exists but cannot be read (permission
// denied, an I/O error), a rename that fails, a name to keep a file aside
// under that is taken already (a clock set back), a folder that cannot be
// locked for a while. A fault is the error text the operation reports; empty
// means the disk's own result. Everything else reaches the disk, so the test
// sees what stayed there.
class FaultyRecordDevice : public platform::DiskRecordDevice {
public:
    std::string readError;    // read() reports the file as there but unreadable
    std::string renameError;  // rename() fails and moves nothing
    // The next renames find a file already at their new name: each puts one
    // there first, holding EARLIER_COPY followed by its number (1, 2...).
    int namesTaken = 0;
    // The next lockFolder() calls report that the folder cannot be made.
    int lockFailures = 0;

    static constexpr const char* EARLIER_COPY = "a copy kept aside earlier, number ";

    [[nodiscard]] platform::RegularFile::Result read(const std::filesystem::path& file,
                                                     std::size_t maxBytes) override;
    [[nodiscard]] RenameResult rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    [[nodiscard]] LockResult lockFolder(const std::filesystem::path& folder) override;

private:
    int mNamesTakenSoFar = 0;
};

}  // namespace test_support
