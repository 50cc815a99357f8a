#include "platform/OutputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <memory>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The user a write runs as in the cases that need a user who is not root:
// "nobody" when the tests run as root, else the user running them.
struct Writer {
    uid_t uid = 0;
    gid_t gid = 0;
    bool dropsFromRoot = false;
};

Writer nonRootWriter() {
    if (::geteuid() != 0) return {::geteuid(), ::getegid(), false};
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) throw std::runtime_error("no user nobody to write as");
    return {nobody->pw_uid, nobody->pw_gid, true};
}

// OutputFile::write(path, bytes) run as `writer`: in a child process that
// has dropped to it when the tests run as root, else here.
std::string writeAs(const Writer& writer, const fs::path& path, const std::string& bytes) {
    if (!writer.dropsFromRoot) return platform::OutputFile::write(path, bytes);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string why = "cannot drop to the user nobody";
        if (::setgroups(0, nullptr) == 0 && ::setgid(writer.gid) == 0 && ::setuid(writer.uid) == 0)
            why = platform::OutputFile::write(path, bytes);
        (void)!::write(pipeFds[1], why.data(), why.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string why;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        why.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return "the writing child failed";
    return why;
}

struct stat statOf(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + path.string());
    return info;
}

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

    // A file with another hard link is replaced under the name given; the
    // other name keeps the earlier picture, whole.
    const fs::path second = folder / "second-name.png";
    fs::create_hard_link(file, second);
    EXPECT_EQ(platform::OutputFile::write(file, "newest"), "");
    EXPECT_EQ(contents(file), "newest");
    EXPECT_EQ(contents(second), "new");
    EXPECT_EQ(fs::hard_link_count(file), 1U);
    EXPECT_EQ(fs::hard_link_count(second), 1U);
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsOwnerWhereTheProcessMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
    const Writer other = nonRootWriter();
    const fs::path file = folder / "theirs.png";
    std::ofstream(file) << "old";
    ASSERT_EQ(::chown(file.c_str(), other.uid, other.gid), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
    const ino_t before = statOf(file).st_ino;
    EXPECT_EQ(platform::OutputFile::write(file, "new"), "");
    const struct stat after = statOf(file);
    EXPECT_NE(after.st_ino, before);  // replaced, not written in place
    EXPECT_EQ(after.st_uid, other.uid);
    EXPECT_EQ(after.st_gid, other.gid);
    EXPECT_EQ(after.st_mode & 07777, 0604U);
    EXPECT_EQ(contents(file), "new");
}

// What a user who is not root may write: a file refused to them is refused,
// a folder that takes no new file gets the file written in place, and a
// file that cannot be given its owner back is replaced all the same.
TEST_F(OutputFileTest, WhatAUserMayNotWriteIsRefusedAndAReadOnlyFolderIsWrittenInPlace) {
    const Writer writer = nonRootWriter();
    enum class After { Refused, InPlace, Replaced };
    struct Case {
        const char* name;
        mode_t folderMode;
        bool fileThere;
        mode_t fileMode;
        bool fileOwnedByRoot;  // the case needs root to set up
        const char* why;
        After after;
    };
    const Case cases[] = {
        {"a writable file in a writable folder", 0755, true, 0644, false, "", After::Replaced},
        {"a write-protected file", 0755, true, 0444, false, "Permission denied", After::Refused},
        {"a writable file in a read-only folder", 0555, true, 0644, false, "", After::InPlace},
        {"a write-protected file in a read-only folder", 0555, true, 0444, false, "Permission denied", After::Refused},
        {"a new file in a read-only folder", 0555, false, 0, false, "Permission denied", After::Refused},
        {"another user's file in a folder with the sticky bit", 01777, true, 0666, true, "", After::InPlace},
        {"another user's writable file in the user's folder", 0755, true, 0666, true, "", After::Replaced},
    };
    int n = 0;
    std::string skipped;  // the cases this user cannot set up
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fileOwnedByRoot && !writer.dropsFromRoot) {
            skipped += std::string(skipped.empty() ? "" : "; ") + c.name;
            continue;
        }
        const fs::path place = folder / ("case-" + std::to_string(n++));
        const fs::path file = place / "shot.png";
        fs::create_directories(place);
        if (c.fileThere) {
            std::ofstream(file) << "the earlier picture";
            ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
            if (!c.fileOwnedByRoot) {
                ASSERT_EQ(::chown(file.c_str(), writer.uid, writer.gid), 0);
            }
        }
        ASSERT_EQ(::chown(place.c_str(), (c.fileOwnedByRoot && (c.folderMode & S_ISVTX) != 0) ? 0 : writer.uid, writer.gid), 0);
        ASSERT_EQ(::chmod(place.c_str(), c.folderMode), 0);
        struct stat before {};
        if (c.fileThere) before = statOf(file);

        EXPECT_EQ(writeAs(writer, file, "the new picture"), c.why);
        (void)::chmod(place.c_str(), 0755);
        if (!c.fileThere) {
            EXPECT_FALSE(fs::exists(file));
        } else {
            const struct stat after = statOf(file);
            EXPECT_EQ(contents(file), c.after == After::Refused ? "the earlier picture" : "the new picture");
            EXPECT_EQ(after.st_ino == before.st_ino, c.after != After::Replaced);
            EXPECT_EQ(after.st_mode & 07777, c.fileMode);
            // Written in place, the owner stays; replaced, it stays where the
            // writer may give it, else the file is the writer's.
            EXPECT_EQ(after.st_uid, c.after == After::Replaced ? writer.uid : before.st_uid);
        }
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(place))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, c.fileThere ? std::vector<std::string>{"shot.png"} : std::vector<std::string>{});
    }
    if (!skipped.empty()) GTEST_SKIP() << "giving a file another owner needs root; not run: " << skipped;
}

// Holds the lock a live writer holds on its temporary file.
class HeldByAWriter {
public:
    explicit HeldByAWriter(const fs::path& path) : mFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (mFd < 0 || ::flock(mFd, LOCK_EX | LOCK_NB) != 0) throw std::runtime_error("cannot lock " + path.string());
    }
    ~HeldByAWriter() { ::close(mFd); }
    HeldByAWriter(const HeldByAWriter&) = delete;
    HeldByAWriter& operator=(const HeldByAWriter&) = delete;

private:
    int mFd;
};

TEST_F(OutputFileTest, ATemporaryNameInUseIsSteppedOver) {
    // Another thread of this process writing the same file holds this name.
    const fs::path inUse = folder / (".shot.png.tmp-" + std::to_string(::getpid()) + "-0");
    std::ofstream(inUse) << "being written";
    {
        const HeldByAWriter writer(inUse);
        EXPECT_EQ(platform::OutputFile::write(folder / "shot.png", "new"), "");
        EXPECT_EQ(contents(folder / "shot.png"), "new");
        EXPECT_EQ(contents(inUse), "being written");
    }
    // Once its writer is gone (killed: the file stays, the lock does not),
    // the next write of the same file removes it.
    EXPECT_EQ(platform::OutputFile::write(folder / "shot.png", "newer"), "");
    EXPECT_EQ(contents(folder / "shot.png"), "newer");
    EXPECT_EQ(names(), std::vector<std::string>{"shot.png"});
}

TEST_F(OutputFileTest, TemporaryFilesLeftByKilledWritesAreRemovedByTheNextWriteOfTheirTarget) {
    enum class Kind { File, HeldFile, Folder, Link };
    struct Case {
        const char* name;
        Kind kind;
        bool removed;
    };
    const std::string mine = std::to_string(::getpid());
    const std::string left1 = ".shot.png.tmp-" + mine + "-0";
    const Case cases[] = {
        {".shot.png.tmp-4194304-0", Kind::File, true},  // a killed writer (the id need not be free)
        {left1.c_str(), Kind::File, true},               // a killed writer with this process's id
        {".shot.png.tmp-1-7", Kind::HeldFile, false},    // a live writer
        {".shot.png.tmp-12-0", Kind::Folder, false},     // not a file this writer makes
        {".shot.png.tmp-13-0", Kind::Link, false},
        {".other.png.tmp-4194304-0", Kind::File, false},  // another target's
        {".shot.png.tmp-notes", Kind::File, false},
        {".shot.png.tmp-12-", Kind::File, false},
        {".shot.png.tmp--0", Kind::File, false},
        {".shot.png.tmp-1x-0", Kind::File, false},
        {"shot.png.tmp-4194304-0", Kind::File, false},
    };
    std::vector<std::unique_ptr<HeldByAWriter>> held;
    std::ofstream(folder / "shot.png") << "the earlier picture";
    std::ofstream(folder / "linked.png") << "kept";
    for (const Case& c : cases) {
        const fs::path path = folder / c.name;
        if (c.kind == Kind::Folder) fs::create_directory(path);
        if (c.kind == Kind::Link) fs::create_symlink("linked.png", path);
        if (c.kind == Kind::File || c.kind == Kind::HeldFile) std::ofstream(path) << std::string(1000, 'x');
        if (c.kind == Kind::HeldFile) held.push_back(std::make_unique<HeldByAWriter>(path));
    }
    EXPECT_EQ(platform::OutputFile::write(folder / "shot.png", "the new picture"), "");
    EXPECT_EQ(contents(folder / "shot.png"), "the new picture");
    EXPECT_EQ(contents(folder / "linked.png"), "kept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(fs::symlink_status(folder / c.name)), !c.removed);
    }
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
