#include "platform/OutputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("lumiva-output-file-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The names in the folder, sorted.
    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            result.push_back(entry.path().filename().string());
        std::sort(result.begin(), result.end());
        return result;
    }

    fs::path folder;
};

// While alive, a write past `bytes` into a regular file fails with "File too
// large", as a disk that fills up part way does (SIGXFSZ ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &mSaved);
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mSaved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit mSaved{};
    void (*mHandler)(int) = nullptr;
};

TEST_F(OutputFileTest, WritesEveryByteAndReplacesWhatWasThere) {
    const fs::path path = folder / "picture.png";
    std::ofstream(path) << "an older and much longer picture than the new one";
    const std::string bytes("\x89PNG\r\n\x1a\n\0\xff", 10);
    EXPECT_EQ(platform::OutputFile::write(path, bytes), "");
    EXPECT_EQ(contents(path), bytes);
    EXPECT_EQ(names(), std::vector<std::string>{"picture.png"});  // no temporary file left
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissionsAndItsLinks) {
    const fs::path file = folder / "private.png";
    const fs::path link = folder / "link.png";
    const fs::path dangling = folder / "dangling.png";
    std::ofstream(file) << "old";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("private.png", link);  // relative, as a user makes one
    fs::create_symlink(folder / "made-through-link.png", dangling);

    EXPECT_EQ(platform::OutputFile::write(link, "new"), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contents(file), "new");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // A link to a name not yet taken makes the file at the link's end.
    EXPECT_EQ(platform::OutputFile::write(dangling, "made"), "");
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(contents(folder / "made-through-link.png"), "made");
}

TEST_F(OutputFileTest, ATemporaryNameInUseIsSteppedOver) {
    // What a killed earlier process with the same id left behind.
    const fs::path stale = folder / (".shot.png.tmp-" + std::to_string(::getpid()) + "-0");
    std::ofstream(stale) << "stale";
    EXPECT_EQ(platform::OutputFile::write(folder / "shot.png", "new"), "");
    EXPECT_EQ(contents(folder / "shot.png"), "new");
    EXPECT_EQ(contents(stale), "stale");
}

TEST_F(OutputFileTest, AFailedWriteKeepsTheEarlierFileAndLeavesNoCutOffFile) {
    const std::string bytes(64 * 1024, 'x');
    struct Case {
        const char* name;
        bool existedBefore;
        bool throughLink;
    };
    const Case cases[] = {
        {"a new file", false, false},
        {"a file written over", true, false},
        {"a file reached through a link", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / "shot.png";
        const fs::path link = folder / "link.png";
        fs::remove(file);
        fs::remove(link);
        if (c.existedBefore) std::ofstream(file) << "the earlier picture";
        if (c.throughLink) fs::create_symlink(file, link);
        std::string why;
        {
            const FileSizeLimit limit(4096);
            why = platform::OutputFile::write(c.throughLink ? link : file, bytes);
        }
        EXPECT_EQ(why, "File too large");
        EXPECT_EQ(fs::exists(file), c.existedBefore);
        if (c.existedBefore) {
            EXPECT_EQ(contents(file), "the earlier picture");
        }
        EXPECT_EQ(fs::is_symlink(link), c.throughLink);  // the link itself is kept
        std::vector<std::string> expected;
        if (c.throughLink) expected.push_back("link.png");
        if (c.existedBefore) expected.push_back("shot.png");
        EXPECT_EQ(names(), expected);  // the cut-off temporary file is gone
    }
}

TEST_F(OutputFileTest, WhatCannotTakeTheBytesIsReportedAndLeftAsItWas) {
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        fs::path path;
        const char* why;
    };
    const Case cases[] = {
        {"/dev/full", "No space left on device"},
        {fifo, "No such device or address"},  // no reader: refused, not waited for
        {folder / "no-such-folder" / "x.png", "No such file or directory"},
        {folder, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const bool existed = fs::exists(c.path);
        const fs::file_type type = fs::status(c.path).type();
        EXPECT_EQ(platform::OutputFile::write(c.path, std::string(1000, 'x')), c.why);
        EXPECT_EQ(fs::exists(c.path), existed);
        EXPECT_EQ(fs::status(c.path).type(), type);
    }
}

}  // namespace
