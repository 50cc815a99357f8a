#include "platform/SharedObject.h"

#include "platform/DiskRecordDevice.h"
#include "platform/JsonDocument.h"
#include "platform/MemoryRecordDevice.h"
#include "platform/RegularFile.h"

#include "support/FaultyRecordDevice.h"
#include "support/LogCapture.h"
#include "support/PlatformHarness.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::JsonDocument;
using platform::SharedObject;

class SharedObjectTest : public ::testing::Test {
protected:
    static test_support::PlatformHarness::Options noStage() {
        test_support::PlatformHarness::Options options;
        options.withStage = false;
        return options;
    }
    fs::path dir() const { return harness.storeDirectory(); }
    void writeFile(const fs::path& path, const std::string& bytes) const {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    std::string readFile(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int filesStartingWith(const std::string& prefix) const {
        return static_cast<int>(pathsStartingWith(prefix).size());
    }
    std::vector<fs::path> pathsStartingWith(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir())) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
        }
        return found;
    }

    test_support::PlatformHarness harness{noStage()};
    test_support::LogCapture log;
};

TEST_F(SharedObjectTest, MissingRecordIsEmptyAndFlushedValuesReadBackInAFreshRun) {
    {
        auto record = SharedObject::getLocal("lumiva_1");
        EXPECT_TRUE(record->data().root().isObject());
        EXPECT_EQ(record->data().root().size(), 0U);
        EXPECT_FALSE(fs::exists(record->path()));
        record->data().set("init", JsonDocument(true));
        record->data().set("mmute", JsonDocument(false));
        record->data().set("levelsUnlocked", JsonDocument::parse("[[true, false], [true, true, true]]"));
        ASSERT_TRUE(record->flush());
        EXPECT_EQ(record->path(), dir() / "lumiva_1.json");
    }
    // The object above is gone; this reads the file again.
    auto again = SharedObject::getLocal("lumiva_1");
    EXPECT_TRUE(again->data().root().find("init").asBoolean());
    EXPECT_FALSE(again->data().root().find("mmute").asBoolean());
    EXPECT_EQ(again->data().root().find("levelsUnlocked")[1].size(), 3U);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(filesStartingWith("."), 0);  // no temporary left behind
}

TEST_F(SharedObjectTest, SameNameGivesTheSameObject) {
    auto a = SharedObject::getLocal("same");
    auto b = SharedObject::getLocal("same");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, SharedObject::getLocal("other"));
}

TEST_F(SharedObjectTest, ClearEmptiesDataAndDeletesTheFile) {
    auto record = SharedObject::getLocal("clearme");
    record->data().set("x", JsonDocument(1.0));
    ASSERT_TRUE(record->flush());
    ASSERT_TRUE(fs::exists(record->path()));
    record->clear();
    EXPECT_TRUE(record->data().root().isObject());
    EXPECT_EQ(record->data().root().size(), 0U);
    EXPECT_FALSE(fs::exists(record->path()));
    record->clear();  // twice is harmless
    record->data().set("y", JsonDocument(2.0));
    EXPECT_TRUE(record->flush());
}

TEST_F(SharedObjectTest, LeftoverTemporaryFromACrashedWriteDoesNotHarmTheRecord) {
    const std::string good = R"({"init": true, "smute": true})";
    writeFile(dir() / "lumiva_1.json", good);
    // A write that died before its rename: half a record under the temporary name.
    writeFile(dir() / ".lumiva_1.json.tmp-4242-1", R"({"init": tr)");
    auto record = SharedObject::getLocal("lumiva_1");
    EXPECT_TRUE(record->data().root().find("smute").asBoolean());
    EXPECT_EQ(readFile(dir() / "lumiva_1.json"), good);
    EXPECT_EQ(filesStartingWith(".lumiva_1.json.tmp-"), 0);  // cleaned up
    record->data().set("smute", JsonDocument(false));
    ASSERT_TRUE(record->flush());
    EXPECT_EQ(nlohmann::json::parse(readFile(dir() / "lumiva_1.json"))["smute"], false);
}

TEST_F(SharedObjectTest, FailedFlushKeepsTheOldRecordAndTheDataInMemory) {
    auto record = SharedObject::getLocal("keep");
    record->data().set("level", JsonDocument(3.0));
    ASSERT_TRUE(record->flush());
    const std::string before = readFile(record->path());

    record->data().set("bad", JsonDocument(std::string("\xff\xfe")));  // not UTF-8: cannot be written as JSON
    EXPECT_FALSE(record->flush());
    EXPECT_EQ(readFile(record->path()), before);
    EXPECT_EQ(record->data().root().find("level").asNumber(), 3);
    EXPECT_EQ(log.count("not saved"), 1U);
    EXPECT_EQ(filesStartingWith("."), 0);
}

TEST_F(SharedObjectTest, UnwritableFolderMakesFlushFailWithoutThrowing) {
    const fs::path blocked = dir() / "blocked";
    writeFile(blocked, "a file where the folder should be");
    SharedObject::setDirectory(blocked / "sub");
    auto record = SharedObject::getLocal("nowhere");
    record->data().set("x", JsonDocument(1.0));
    bool ok = true;
    EXPECT_NO_THROW(ok = record->flush());
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.count("not saved"), 1U);
}

// The records a hostile device may hold (damaged, not a regular file, over
// the size bound) are in one table with the save record's: CookiesTest,
// HostileRecordsAreKeptAsideBeforeTheRepairedOneIsSaved.

// A record that is there but cannot be read is no damaged record: it stays
// untouched, the run starts empty and never writes over it, and says so once.
TEST_F(SharedObjectTest, UnreadableRecordIsLeftUntouchedAndNeverWritten) {
    const std::string bytes = R"({"init": true, "levelsPassed": [[true]]})";
    writeFile(dir() / "lumiva_1.json", bytes);
    auto device = std::make_shared<test_support::FaultyRecordDevice>();
    device->readError = "Permission denied";
    SharedObject::setDevice(device);
    auto record = SharedObject::getLocal("lumiva_1");
    EXPECT_EQ(record->data().root().size(), 0U);
    EXPECT_FALSE(record->writable());
    EXPECT_EQ(log.count("cannot be read (Permission denied)"), 1U);
    record->data().set("init", JsonDocument(true));
    EXPECT_FALSE(record->flush());
    EXPECT_NE(record->flushProblem().find("cannot be read"), std::string::npos);
    EXPECT_FALSE(record->flush());
    record->clear();
    EXPECT_FALSE(record->keepAside("is dropped"));
    EXPECT_EQ(readFile(dir() / "lumiva_1.json"), bytes);
    EXPECT_EQ(filesStartingWith("lumiva_1.json.corrupt-"), 0);
    EXPECT_EQ(log.lines().size(), 1U);  // said once
}

// Two copies of the game on one folder: the first takes the folder's lock;
// the second reads the record but plays without saving, until the first ends.
TEST_F(SharedObjectTest, SecondStoreOnALockedFolderReadsButDoesNotWrite) {
    writeFile(dir() / "lumiva_1.json", R"({"copy": 0})");
    SharedObject::setDevice(std::make_shared<platform::DiskRecordDevice>());
    auto first = SharedObject::getLocal("lumiva_1");
    auto sameCopy = SharedObject::getLocal("other");  // one copy's records share the lock
    EXPECT_TRUE(sameCopy->writable());
    SharedObject::setDevice(std::make_shared<platform::DiskRecordDevice>());
    auto second = SharedObject::getLocal("lumiva_1");
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->writable());
    EXPECT_FALSE(second->writable());
    EXPECT_EQ(second->data().root().find("copy").asNumber(), 0);
    EXPECT_EQ(log.count("another copy of the game is using"), 1U);

    first->data().set("copy", JsonDocument(1.0));
    EXPECT_TRUE(first->flush());
    second->data().set("copy", JsonDocument(2.0));
    EXPECT_FALSE(second->flush());
    EXPECT_EQ(nlohmann::json::parse(readFile(dir() / "lumiva_1.json"))["copy"], 1);
    EXPECT_TRUE(sameCopy->flush());

    first.reset();
    sameCopy.reset();
    second.reset();
    auto third = SharedObject::getLocal("lumiva_1");
    EXPECT_TRUE(third->writable());
    EXPECT_EQ(third->data().root().find("copy").asNumber(), 1);
}

// A folder this run may not write in (a read-only file system, a folder of
// another user) is read like a folder another copy of the game holds: the
// record plays without saving, says why once, and leaves the folder as it
// is: a damaged record is neither repaired nor kept aside there.
TEST_F(SharedObjectTest, AFolderThisRunMayNotWriteIsReadButNotWritten) {
    struct Case {
        const char* name;
        std::string bytes;
        double copy;  // the "copy" value read; 0 when the record starts empty
    };
    const Case cases[] = {
        {"a record", R"({"copy": 3})", 3},
        {"a damaged record", R"({"copy": 3)", 0},
        {"no record", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        fs::remove(dir() / "lumiva_1.json");
        if (!c.bytes.empty()) writeFile(dir() / "lumiva_1.json", c.bytes);
        auto device = std::make_shared<test_support::FaultyRecordDevice>();
        device->readOnlyFolder = true;
        SharedObject::setDevice(device);
        auto record = SharedObject::getLocal("lumiva_1");
        EXPECT_FALSE(record->writable());
        const std::string why = record->readOnlyReason();
        EXPECT_NE(why.find("a folder this run cannot write (Read-only file system); this run plays without saving"),
                  std::string::npos)
            << why;
        EXPECT_EQ(c.copy == 0 ? 0.0 : record->data().root().find("copy").asNumber(), c.copy);
        record->data().set("copy", JsonDocument(4.0));
        EXPECT_FALSE(record->flush());
        EXPECT_EQ(record->flushProblem(), why);
        EXPECT_FALSE(record->keepAside("is dropped"));
        record->clear();
        EXPECT_EQ(fs::exists(dir() / "lumiva_1.json"), !c.bytes.empty());
        if (!c.bytes.empty()) {
            EXPECT_EQ(readFile(dir() / "lumiva_1.json"), c.bytes);
        }
        EXPECT_EQ(filesStartingWith("lumiva_1.json.corrupt-"), 0);
        EXPECT_EQ(log.count("a folder this run cannot write"), 1U);  // said once
        record.reset();
        SharedObject::setDevice(nullptr);
    }
}

// keepAside copies the file and leaves it in place: the record's name is
// never empty until a flush replaces it, and the copy keeps the old bytes
// then. A file that cannot be copied turns the record read-only.
TEST_F(SharedObjectTest, KeepAsideCopiesTheFileOrTurnsReadOnly) {
    const std::string bytes = R"({"init": 0, "mine": [1, 2]})";
    writeFile(dir() / "lumiva_1.json", bytes);
    {
        auto record = SharedObject::getLocal("lumiva_1");
        EXPECT_TRUE(record->keepAside("is not ours; dropped"));
        EXPECT_TRUE(record->keptAside());
        EXPECT_EQ(readFile(record->path()), bytes);
        EXPECT_FALSE(record->keepAside("again"));  // a copy is kept already
        const std::vector<fs::path> aside = pathsStartingWith("lumiva_1.json.corrupt-");
        ASSERT_EQ(aside.size(), 1U);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(aside[0])));
        EXPECT_EQ(readFile(aside[0]), bytes);
        EXPECT_EQ(log.count("is not ours; dropped. The old file is kept as " + aside[0].filename().string() + " in "), 1U);
        EXPECT_EQ(log.count("again"), 0U);
        record->data().set("mine", JsonDocument(3.0));
        ASSERT_TRUE(record->flush());
        EXPECT_FALSE(record->keptAside());
        EXPECT_EQ(nlohmann::json::parse(readFile(record->path()))["mine"], 3);
        EXPECT_EQ(readFile(aside[0]), bytes);
        fs::remove(aside[0]);
    }
    writeFile(dir() / "lumiva_1.json", bytes);
    auto device = std::make_shared<test_support::FaultyRecordDevice>();
    device->asideError = "Input/output error";
    SharedObject::setDevice(device);
    auto record = SharedObject::getLocal("lumiva_1");
    EXPECT_FALSE(record->keepAside("is not ours; dropped"));
    EXPECT_FALSE(record->keptAside());
    EXPECT_FALSE(record->writable());
    record->clear();
    EXPECT_FALSE(record->flush());
    EXPECT_EQ(readFile(dir() / "lumiva_1.json"), bytes);
    EXPECT_EQ(filesStartingWith("lumiva_1.json.corrupt-"), 0);
    EXPECT_EQ(log.count("Could not copy " + (dir() / "lumiva_1.json").string() + " aside: Input/output error"), 1U);
}

// A file kept aside never replaces one kept before, whatever the clock says
// or whoever else wrote in the folder: a taken name gets "-2", "-3"...
TEST_F(SharedObjectTest, AFileKeptAsideNeverReplacesAnEarlierOne) {
    const std::string bytes = R"({"init": tr)";
    writeFile(dir() / "lumiva_1.json", bytes);
    auto device = std::make_shared<test_support::FaultyRecordDevice>();
    device->namesTaken = 2;
    SharedObject::setDevice(device);
    auto record = SharedObject::getLocal("lumiva_1");
    EXPECT_TRUE(record->writable());
    std::vector<fs::path> aside = pathsStartingWith("lumiva_1.json.corrupt-");
    ASSERT_EQ(aside.size(), 3U);
    std::sort(aside.begin(), aside.end(), [](const fs::path& a, const fs::path& b) {
        return a.string().size() != b.string().size() ? a.string().size() < b.string().size() : a < b;
    });
    const std::string earlier = test_support::FaultyRecordDevice::EARLIER_COPY;
    EXPECT_EQ(readFile(aside[0]), earlier + "1");
    EXPECT_EQ(readFile(aside[1]), earlier + "2");
    EXPECT_EQ(readFile(aside[2]), bytes);
    EXPECT_EQ(aside[1].string(), aside[0].string() + "-2");
    EXPECT_EQ(aside[2].string(), aside[0].string() + "-3");
    EXPECT_EQ(log.count("The old file is kept as " + aside[2].filename().string() + " in "), 1U);
}

// The disk's rename refuses to replace anything at the new name, be it a
// file, a link or a folder, and moves whatever is at the old one: in one
// call, and by each way it falls back on where a file system or a sandbox
// refuses that call.
TEST_F(SharedObjectTest, DiskRenameNeverReplacesByAnyWay) {
    struct Way {
        const char* label;
        int renameNoReplaceErrno;
        int hardLinkErrno;
        bool links;  // takes the hard-link way
    };
    const Way ways[] = {
        {"renameat2", 0, 0, false},
        {"hard link, renameat2 unsupported", EINVAL, 0, true},
        {"hard link, renameat2 forbidden by a sandbox", EPERM, 0, true},
        {"look then rename, hard links refused too", EPERM, EPERM, true},
        {"look then rename, no hard links on the file system", ENOSYS, EOPNOTSUPP, true},
    };
    struct Case {
        const char* label;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"file", [this](const fs::path& p) { writeFile(p, "there first"); }},
        {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere", p); }},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }},
    };
    test_support::FaultyRecordDevice device;
    const fs::path from = dir() / "from";
    const fs::path to = dir() / "to";
    for (const Way& way : ways) {
        SCOPED_TRACE(way.label);
        device.renameNoReplaceErrno = way.renameNoReplaceErrno;
        device.hardLinkErrno = way.hardLinkErrno;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            device.hardLinkCalls = 0;
            writeFile(from, "moving");
            c.make(to);
            const auto before = fs::symlink_status(to).type();
            const platform::RecordDevice::RenameResult taken = device.rename(from, to);
            EXPECT_EQ(taken.status, platform::RecordDevice::RenameStatus::Taken);
            EXPECT_EQ(readFile(from), "moving");
            EXPECT_EQ(fs::symlink_status(to).type(), before);
            fs::remove_all(to);
            const platform::RecordDevice::RenameResult moved = device.rename(from, to);
            EXPECT_EQ(moved.status, platform::RecordDevice::RenameStatus::Renamed);
            EXPECT_EQ(readFile(to), "moving");
            EXPECT_FALSE(fs::exists(from));
            EXPECT_EQ(device.hardLinkCalls, way.links ? 2 : 0);
            fs::remove(to);
        }
        const platform::RecordDevice::RenameResult missing = device.rename(from, to);
        EXPECT_EQ(missing.status, platform::RecordDevice::RenameStatus::Failed);
        EXPECT_FALSE(missing.detail.empty());
        EXPECT_FALSE(fs::exists(to));
    }
    // Any other refusal is a failure, not a reason to try another way.
    device.renameNoReplaceErrno = EIO;
    writeFile(from, "moving");
    EXPECT_EQ(device.rename(from, to).status, platform::RecordDevice::RenameStatus::Failed);
    EXPECT_EQ(readFile(from), "moving");
    EXPECT_FALSE(fs::exists(to));
}

// The disk's copy aside holds the file's bytes as they were when the file is
// replaced later: a hard link for a regular file, a byte copy where hard
// links fail or the file is a link (the copy is then a regular file with the
// target's bytes, and the link stays). A taken name is never replaced, and
// only a regular file is copied.
TEST_F(SharedObjectTest, DiskKeepCopyKeepsTheBytesThroughAReplace) {
    struct Case {
        const char* label;
        bool throughALink;
        int hardLinkErrno;
        bool hardLinked;  // the copy is a second name of the file
    };
    const Case cases[] = {
        {"regular file", false, 0, true},
        {"regular file, no hard links", false, EPERM, false},
        {"link to a file", true, 0, false},
    };
    const fs::path record = dir() / "rec.json";
    const fs::path target = dir() / "target.json";
    const fs::path aside = dir() / "rec.json.corrupt-1";
    const std::string bytes = R"({"old": true})";
    test_support::FaultyRecordDevice device;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const fs::path& p : {record, target, aside}) fs::remove(p);
        device.hardLinkErrno = c.hardLinkErrno;
        writeFile(c.throughALink ? target : record, bytes);
        if (c.throughALink) fs::create_symlink(target.filename(), record);
        ASSERT_EQ(device.keepCopy(record, aside, SharedObject::MAX_RECORD_BYTES).status, platform::RecordDevice::RenameStatus::Renamed);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(aside)));
        EXPECT_EQ(readFile(aside), bytes);
        EXPECT_EQ(fs::hard_link_count(aside) == 2, c.hardLinked);
        EXPECT_EQ(fs::is_symlink(record), c.throughALink);

        ASSERT_EQ(device.replace(record, "new bytes"), "");
        EXPECT_EQ(readFile(aside), bytes);
        EXPECT_EQ(readFile(record), "new bytes");
        EXPECT_EQ(fs::is_symlink(record), c.throughALink);

        EXPECT_EQ(device.keepCopy(record, aside, SharedObject::MAX_RECORD_BYTES).status, platform::RecordDevice::RenameStatus::Taken);
        EXPECT_EQ(readFile(aside), bytes);
        EXPECT_EQ(filesStartingWith("."), 0);  // no temporary left behind
    }
    EXPECT_EQ(device.keepCopy(dir() / "none.json", dir() / "none.copy", SharedObject::MAX_RECORD_BYTES).status,
              platform::RecordDevice::RenameStatus::Failed);
    const fs::path fifo = dir() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(device.keepCopy(fifo, dir() / "fifo.copy", SharedObject::MAX_RECORD_BYTES).status, platform::RecordDevice::RenameStatus::Failed);
    EXPECT_FALSE(fs::exists(dir() / "none.copy"));
    EXPECT_FALSE(fs::exists(dir() / "fifo.copy"));
    EXPECT_EQ(filesStartingWith("."), 0);
}

// A file system that cannot sync folders (fsync gives EINVAL) blocks no copy
// aside, by either way of copying, nor the repair of a damaged record: it is
// logged, as replace() logs it. Any other failed sync still fails the copy,
// which leaves nothing behind.
TEST_F(SharedObjectTest, AFolderThatCannotBeSyncedBlocksNoCopyAside) {
    struct Case {
        const char* label;
        int hardLinkErrno;
        int syncErrno;
        bool copied;
    };
    const Case cases[] = {
        {"hard link, folders cannot be synced", 0, EINVAL, true},
        {"byte copy, folders cannot be synced", EPERM, EINVAL, true},
        {"hard link, the sync fails", 0, EIO, false},
        {"byte copy, the sync fails", EPERM, EIO, false},
    };
    const fs::path record = dir() / "rec.json";
    const fs::path aside = dir() / "rec.json.corrupt-1";
    const std::string bytes = R"({"old": true})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(aside);
        writeFile(record, bytes);
        test_support::FaultyRecordDevice device;
        device.hardLinkErrno = c.hardLinkErrno;
        device.syncFolderErrno = c.syncErrno;
        log.clear();
        const platform::RecordDevice::RenameResult kept = device.keepCopy(record, aside, SharedObject::MAX_RECORD_BYTES);
        EXPECT_EQ(kept.status, c.copied ? platform::RecordDevice::RenameStatus::Renamed
                                        : platform::RecordDevice::RenameStatus::Failed);
        EXPECT_EQ(fs::exists(aside), c.copied);
        if (c.copied) {
            EXPECT_EQ(readFile(aside), bytes);
            EXPECT_EQ(log.count("Cannot sync " + dir().string() + ": " + std::strerror(EINVAL)), 1U);
        } else {
            EXPECT_NE(kept.detail.find(std::string("cannot sync ") + dir().string() + ": " + std::strerror(EIO)),
                      std::string::npos)
                << kept.detail;
        }
        EXPECT_EQ(device.replace(record, "new bytes"), "");
        EXPECT_EQ(readFile(record), "new bytes");
        EXPECT_EQ(filesStartingWith("."), 0);
    }
    // A damaged record there is kept aside and repaired.
    for (const int hardLinkErrno : {0, EPERM}) {
        SCOPED_TRACE(hardLinkErrno);
        for (const fs::path& old : pathsStartingWith("lumiva_1.json.corrupt-")) fs::remove(old);
        auto device = std::make_shared<test_support::FaultyRecordDevice>();
        device->hardLinkErrno = hardLinkErrno;
        device->syncFolderErrno = EINVAL;
        SharedObject::setDevice(device);
        writeFile(dir() / "lumiva_1.json", R"({"init": tr)");
        auto damaged = SharedObject::getLocal("lumiva_1");
        EXPECT_TRUE(damaged->writable());
        EXPECT_TRUE(damaged->keptAside());
        EXPECT_EQ(filesStartingWith("lumiva_1.json.corrupt-"), 1);
        damaged->data().set("init", JsonDocument(true));
        EXPECT_TRUE(damaged->flush());
        EXPECT_EQ(readFile(dir() / "lumiva_1.json"), "{\"init\":true}\n");
    }
}

// A record over the read bound that is a link to a huge (sparse) file is
// copied aside only as far as the bound, and once, however many names it
// tries: a taken name costs no copy. The link and its target stay.
TEST_F(SharedObjectTest, AHugeLinkedRecordIsCopiedAsideOnceUpToTheBound) {
    constexpr std::uintmax_t HUGE_FILE = 64U * 1024 * 1024;
    const fs::path target = dir() / "huge-target";
    const std::string start = R"({"init": true})";
    writeFile(target, start);
    fs::resize_file(target, HUGE_FILE);  // a sparse tail of zero bytes
    fs::create_symlink(target.filename(), dir() / "lumiva_1.json");
    auto device = std::make_shared<test_support::FaultyRecordDevice>();
    device->namesTaken = 3;
    SharedObject::setDevice(device);
    auto record = SharedObject::getLocal("lumiva_1");
    EXPECT_TRUE(record->writable());
    EXPECT_TRUE(record->keptAside());
    EXPECT_EQ(record->data().root().size(), 0U);
    EXPECT_EQ(device->renameNoReplaceCalls, 1);  // one copy, renamed once into the free name
    std::vector<fs::path> aside = pathsStartingWith("lumiva_1.json.corrupt-");
    ASSERT_EQ(aside.size(), 4U);
    std::sort(aside.begin(), aside.end(), [](const fs::path& a, const fs::path& b) {
        return a.string().size() != b.string().size() ? a.string().size() < b.string().size() : a < b;
    });
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(aside[3])));
    EXPECT_EQ(fs::file_size(aside[3]), SharedObject::MAX_RECORD_BYTES);
    EXPECT_EQ(readFile(aside[3]).substr(0, start.size()), start);
    EXPECT_EQ(log.count("is too large"), 1U);
    EXPECT_EQ(log.count("The old file is kept as " + aside[3].filename().string() + " in "), 1U);
    EXPECT_TRUE(fs::is_symlink(dir() / "lumiva_1.json"));
    EXPECT_EQ(fs::file_size(target), HUGE_FILE);
    record->data().set("init", JsonDocument(true));
    ASSERT_TRUE(record->flush());
    EXPECT_TRUE(fs::is_symlink(dir() / "lumiva_1.json"));
    EXPECT_EQ(readFile(target), "{\"init\":true}\n");
    EXPECT_EQ(filesStartingWith("."), 0);
}

// Reads and saves follow a chain of links as far as the kernel does: 40
// links to the file, not 41.
TEST_F(SharedObjectTest, ReadsAndSavesFollowTheKernelsLinkLimit) {
    for (const int links : {39, 40, 41}) {
        SCOPED_TRACE(std::to_string(links) + " links");
        const fs::path chain = dir() / ("chain-" + std::to_string(links));
        fs::create_directories(chain);
        writeFile(chain / "file", "old");
        fs::path previous = "file";
        for (int i = 1; i <= links; ++i) {
            fs::create_symlink(previous, chain / ("link" + std::to_string(i)));
            previous = "link" + std::to_string(i);
        }
        const fs::path record = chain / previous;
        const bool followed = links <= 40;
        const platform::RegularFile::Result read = platform::RegularFile::read(record, 100);
        EXPECT_EQ(read.status, followed ? platform::RegularFile::Status::Read : platform::RegularFile::Status::Unreadable);
        platform::DiskRecordDevice device;
        const std::string saved = device.replace(record, "new");
        if (followed) {
            EXPECT_EQ(saved, "");
            EXPECT_EQ(readFile(chain / "file"), "new");
            EXPECT_EQ(platform::RegularFile::read(record, 100).bytes, "new");
        } else {
            EXPECT_NE(saved.find("more than 40 symbolic links"), std::string::npos) << saved;
            EXPECT_EQ(readFile(chain / "file"), "old");
        }
        EXPECT_TRUE(fs::is_symlink(record));
    }
}

// A record opened while its folder could not be locked takes the lock before
// it deletes or moves its file, as before it writes one: when another copy of
// the game holds the folder by then, the file stays as it is.
TEST_F(SharedObjectTest, ClearAndKeepAsideTakeTheFolderLock) {
    const fs::path path = dir() / "lumiva_1.json";
    const std::string bytes = R"({"init": true, "copy": 1})";
    struct Case {
        const char* label;
        std::function<void(SharedObject&)> act;
        std::function<bool()> acted;  // on the disk
    };
    const Case cases[] = {
        {"clear", [](SharedObject& r) { r.clear(); }, [&path] { return !fs::exists(path); }},
        {"keepAside", [](SharedObject& r) { (void)r.keepAside("is dropped"); },
         [this] { return filesStartingWith("lumiva_1.json.corrupt-") == 1; }},
        {"flush", [](SharedObject& r) { (void)r.flush(); }, [&] { return readFile(path) != bytes; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const fs::path& old : pathsStartingWith("lumiva_1.json.corrupt-")) fs::remove(old);
        writeFile(dir() / "lumiva_1.json", bytes);
        auto unlocked = std::make_shared<test_support::FaultyRecordDevice>();
        unlocked->lockFailures = 1;
        SharedObject::setDevice(unlocked);
        auto record = SharedObject::getLocal("lumiva_1");
        EXPECT_TRUE(record->writable());
        // Another copy of the game starts on the folder meanwhile.
        SharedObject::setDevice(std::make_shared<platform::DiskRecordDevice>());
        auto other = SharedObject::getLocal("lumiva_1");
        ASSERT_TRUE(other->writable());
        log.clear();
        c.act(*record);
        EXPECT_FALSE(record->writable());
        EXPECT_EQ(log.count("another copy of the game is using"), 1U);
        EXPECT_EQ(readFile(path), bytes);
        EXPECT_EQ(filesStartingWith("lumiva_1.json.corrupt-"), 0);
        // Once the other copy has ended, a fresh record locks and acts.
        record.reset();
        other.reset();
        SharedObject::setDevice(nullptr);
        auto later = SharedObject::getLocal("lumiva_1");
        c.act(*later);
        EXPECT_TRUE(later->writable());
        EXPECT_TRUE(c.acted());
    }
}

// A folder that is there but cannot be opened to be locked (permission
// denied, no file descriptor free) is no folder without locks: nothing
// writes, copies or deletes the record meanwhile, and each change says why.
// The next change tries the lock again; a file that could not be kept aside
// stays unwritten for the run.
TEST_F(SharedObjectTest, AFolderThatCannotBeOpenedToBeLockedIsNotWritten) {
    for (const int error : {EACCES, EMFILE}) {
        test_support::FaultyRecordDevice device;
        device.openFolderErrno = error;
        const platform::RecordDevice::LockResult result = device.lockFolder(dir());
        EXPECT_EQ(result.status, platform::RecordDevice::LockStatus::CannotOpen);
        EXPECT_NE(result.detail.find(std::strerror(error)), std::string::npos) << result.detail;
        EXPECT_EQ(result.lock, nullptr);
    }
    const fs::path path = dir() / "lumiva_1.json";
    const std::string bytes = R"({"init": true, "copy": 1})";
    struct Case {
        const char* label;
        std::function<void(SharedObject&)> act;
        std::string said;
        bool writableLater;
    };
    const Case cases[] = {
        {"flush", [](SharedObject& r) { EXPECT_FALSE(r.flush()); },
         "Local store \"lumiva_1\" not saved: its folder cannot be locked (cannot open " + dir().string() +
             ": Permission denied)",
         true},
        {"clear", [](SharedObject& r) { r.clear(); }, "cannot delete " + path.string(), true},
        {"keepAside", [](SharedObject& r) { EXPECT_FALSE(r.keepAside("is dropped")); },
         "Could not copy " + path.string() + " aside: its folder cannot be locked", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(path, bytes);
        auto device = std::make_shared<test_support::FaultyRecordDevice>();
        device->openFolderErrno = EACCES;
        SharedObject::setDevice(device);
        auto record = SharedObject::getLocal("lumiva_1");
        record->data().set("copy", JsonDocument(2.0));
        log.clear();
        c.act(*record);
        EXPECT_EQ(log.count(c.said), 1U);
        EXPECT_EQ(readFile(path), bytes);
        EXPECT_EQ(filesStartingWith("lumiva_1.json.corrupt-"), 0);
        EXPECT_EQ(filesStartingWith("."), 0);
        // The folder opens again.
        device->openFolderErrno = 0;
        record->data().set("copy", JsonDocument(3.0));
        EXPECT_EQ(record->flush(), c.writableLater);
        EXPECT_EQ(nlohmann::json::parse(readFile(path))["copy"], c.writableLater ? 3 : 1);
    }
}

TEST_F(SharedObjectTest, RecordTooLargeToReadBackIsNotWritten) {
    auto record = SharedObject::getLocal("big");
    record->data().set("x", JsonDocument(1.0));
    ASSERT_TRUE(record->flush());
    const std::string before = readFile(record->path());
    record->data().set("blob", JsonDocument(std::string(SharedObject::MAX_RECORD_BYTES, 'a')));
    EXPECT_FALSE(record->flush());
    EXPECT_EQ(readFile(record->path()), before);
    EXPECT_EQ(log.count("a record may hold"), 1U);
}

// Numbers can write longer than they were read: a record within the bound
// as read but over it as written is read all the same, so the caller can
// make room, and is not written until it fits.
TEST_F(SharedObjectTest, ARecordThatGrowsAsItIsWrittenIsReadButWrittenOnlyOnceItFits) {
    std::string bytes = R"({"keep": true, "extra": [1e9)";
    while (bytes.size() < SharedObject::MAX_RECORD_BYTES - 16) bytes += ",1e9";
    bytes += "]}";
    writeFile(dir() / "grows.json", bytes);
    auto record = SharedObject::getLocal("grows");
    EXPECT_TRUE(record->data().root().find("keep").asBoolean());
    EXPECT_FALSE(record->fits());
    EXPECT_FALSE(record->keptAside());
    EXPECT_FALSE(record->flush());
    EXPECT_EQ(log.count("a record may hold"), 1U);
    EXPECT_EQ(readFile(record->path()), bytes);
    EXPECT_EQ(filesStartingWith("grows.json.corrupt-"), 0);
    record->data().erase("extra");
    EXPECT_TRUE(record->fits());
    EXPECT_TRUE(record->flush());
    EXPECT_EQ(readFile(record->path()), "{\"keep\":true}\n");
}

TEST_F(SharedObjectTest, MemoryDeviceKeepsRecordsOffTheDisk) {
    auto device = std::make_shared<platform::MemoryRecordDevice>();
    device->put(dir() / "lumiva_1.json", R"({"init": true)");  // damaged
    SharedObject::setDevice(device);
    {
        auto record = SharedObject::getLocal("lumiva_1");
        EXPECT_EQ(record->data().root().size(), 0U);
        record->data().set("init", JsonDocument(true));
        EXPECT_TRUE(record->flush());
    }
    EXPECT_EQ(device->files().size(), 2U);  // the record and the damaged one kept aside
    EXPECT_EQ(nlohmann::json::parse(*device->get(dir() / "lumiva_1.json"))["init"], true);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 0);
}

TEST_F(SharedObjectTest, RecordNestedUpToTheLimitIsKeptAndSaved) {
    const int depth = platform::JsonDocument::MAX_DEPTH - 1;  // the record's own object is one level
    const std::string bytes = R"({"deep": )" + std::string(depth, '[') + std::string(depth, ']') +
                              R"(, "text": "[[[[ brackets in a string do not nest"})";
    writeFile(dir() / "deep.json", bytes);
    auto record = SharedObject::getLocal("deep");
    EXPECT_TRUE(record->data().root().find("deep").isArray());
    EXPECT_EQ(filesStartingWith("deep.json.corrupt-"), 0);
    EXPECT_TRUE(record->flush());
}

// A member nested past the limit would overflow the stack at a save (writing
// recurses): it alone is left out, the file kept aside first and the key
// named; the other members are read and saved. What can be read of it is
// handed on, down to the limit.
TEST_F(SharedObjectTest, AMemberNestedPastTheLimitIsLeftOutAlone) {
    const std::size_t depth = 100000;
    const std::string bytes =
        R"({"keep": [true], "deep": )" + std::string(depth, '[') + std::string(depth, ']') + R"(, "also": 2})";
    writeFile(dir() / "deep.json", bytes);
    auto record = SharedObject::getLocal("deep");
    EXPECT_EQ(record->data().dump(), R"({"also":2,"keep":[true]})");
    EXPECT_EQ(record->unreadableKeys(), std::vector<std::string>{"deep"});
    platform::JsonValue partial = record->unreadableValues().find("deep");
    std::size_t levels = 0;
    while (partial.isArray() && partial.size() == 1) {
        partial = partial[0];
        ++levels;
    }
    EXPECT_EQ(levels, static_cast<std::size_t>(JsonDocument::MAX_DEPTH) - 1);  // below the record's own object
    EXPECT_TRUE(partial.isUnreadable());
    const std::vector<fs::path> aside = pathsStartingWith("deep.json.corrupt-");
    ASSERT_EQ(aside.size(), 1U);
    EXPECT_EQ(readFile(aside[0]), bytes);
    EXPECT_EQ(log.count("holds the key \"deep\" with a value that cannot be read"), 1U);
    EXPECT_TRUE(record->flush());
    EXPECT_EQ(readFile(dir() / "deep.json"), "{\"also\":2,\"keep\":[true]}\n");
}

TEST_F(SharedObjectTest, UnsafeNamesAreRefused) {
    const std::string bad[] = {"", ".", "..", "../escape", "a/b", "a\\b", "/abs", ".hidden", "sp ace", "semi;colon",
                               "new\nline", std::string("nul\0x", 5), "caf\xc3\xa9"};
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SharedObject::isValidName(name));
        EXPECT_THROW((void)SharedObject::getLocal(name), std::invalid_argument);
    }
    EXPECT_THROW((void)SharedObject::getLocal(std::string(201, 'a')), std::invalid_argument);
    for (const char* name : {"lumiva_1", "a", "A-b.c_9", "x..y"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SharedObject::isValidName(name));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 0);
}

TEST_F(SharedObjectTest, DefaultFolderFollowsXdgDataHome) {
    SharedObject::setDirectory({});
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ(SharedObject::directory(), fs::path("/somewhere/data/lumiva"));
    ::unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        EXPECT_EQ(SharedObject::directory(), fs::path(home) / ".local/share/lumiva");
    }
    if (saved != nullptr) ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    SharedObject::setDirectory(dir());
}

}  // namespace
