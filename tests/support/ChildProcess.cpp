/*
 * Runs a program or a function in a forked child and reports how it ended, without letting a hang
 * block the test. The child redirects its streams to a file, gets a fresh environment and may give
 * up root before it runs. The parent waits on a pidfd with a deadline and kills a child that
 * overruns it. Once the child is reaped the result is stored, and the destructor has only the
 * descriptor left to close.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace test_support {

namespace {

// In the child, before it runs: a failure here is written to the output
// file and ends the child with 125.
[[noreturn]] void failInChild(const std::string& why) {
    std::cerr << "child process: " << why << std::endl;
    ::_exit(125);
}

// The output is redirected first, so that later failures have somewhere to be written.
void prepareChild(const std::string& outputPath, const ChildProcess::Launch& launch) {
    const int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // No message can reach the file yet, so a different code, 126, marks this failure. dup2 clears
    // close-on-exec on the copies, which therefore survive exec while the original descriptor does
    // not.
    if (output < 0 || ::dup2(output, STDOUT_FILENO) < 0 || ::dup2(output, STDERR_FILENO) < 0)
        ::_exit(126);
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input >= 0) ::dup2(input, STDIN_FILENO);
    // The values are copied because clearenv may invalidate the pointers from getenv.
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* name : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) kept.emplace_back(name, value);
    }
    ::clearenv();
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
    // Comes after the kept variables so that the caller's values win.
    for (const auto& [name, value] : launch.set) ::setenv(name.c_str(), value.c_str(), 1);
    if (launch.asNobody && ::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) failInChild("there is no user nobody");
        // The user is changed last, since changing groups needs the rights that setuid gives up.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            failInChild(std::string("cannot become the user nobody: ") + std::strerror(errno));
    }
    // The child ends with the test, whatever ends the test (set after the
    // change of user, which clears it).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Launch& launch, std::string outputPath)
    : mOutputPath(std::move(outputPath)) {
    if (argv.empty()) throw std::invalid_argument("ChildProcess: no program");
    start(
        [&argv] {
            std::vector<char*> arguments;
            for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
            arguments.push_back(nullptr);
            ::execvp(arguments[0], arguments.data());
            // Reached only when execvp fails; on success it does not return.
            failInChild("cannot run " + argv[0] + ": " + std::strerror(errno));
        },
        launch);
}

ChildProcess::ChildProcess(const std::function<int()>& body, const Launch& launch, std::string outputPath)
    : mOutputPath(std::move(outputPath)) {
    // The body works on a copy of the parent's memory, so what it changes is not seen by the test;
    // only the exit code and the output come back.
    start(
        [&body] {
            int code = 125;
            try {
                code = body();
            } catch (const std::exception& error) {
                std::cerr << "child process: " << error.what() << std::endl;
            }
            // _exit does not flush buffers, so pending output would be lost.
            std::fflush(nullptr);
            std::cout.flush();
            std::cerr.flush();
            ::_exit(code);
        },
        launch);
}

void ChildProcess::start(const std::function<void()>& inChild, const Launch& launch) {
    // Text still buffered at the fork would be copied into the child and written twice.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    mPid = ::fork();
    if (mPid < 0) throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
    if (mPid == 0) {
        prepareChild(mOutputPath, launch);
        inChild();
        ::_exit(125);
    }
    mPidFd = static_cast<int>(::syscall(SYS_pidfd_open, mPid, 0));
    if (mPidFd < 0) {
        // Saved because kill and waitpid may overwrite errno.
        const int error = errno;
        ::kill(mPid, SIGKILL);
        ::waitpid(mPid, nullptr, 0);
        // No destructor runs after a constructor throws, so the child has to be killed and reaped
        // here.
        mReaped = true;
        throw std::runtime_error(std::string("pidfd_open: ") + std::strerror(error));
    }
}

ChildProcess::~ChildProcess() {
    if (mPid > 0 && !mReaped) {
        ::kill(mPid, SIGKILL);
        while (::waitpid(mPid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (mPidFd >= 0) ::close(mPidFd);
}

ChildProcess::Exit ChildProcess::wait(std::chrono::seconds deadline) {
    if (mReaped) return mExit;
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // Computed anew on each pass, so an interrupted poll does not extend the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd ended{mPidFd, POLLIN, 0};
        // A negative timeout would wait forever. Zero still polls once, so a child that has
        // already ended is not taken for a hang.
        const int ready = ::poll(&ended, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready > 0) break;
        // Past the deadline: a hang.
        ::kill(mPid, SIGKILL);
        while (::waitpid(mPid, nullptr, 0) < 0 && errno == EINTR) {
        }
        mReaped = true;
        mExit = {};
        return mExit;
    }
    int status = 0;
    while (::waitpid(mPid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    }
    mReaped = true;
    mExit.ended = true;
    if (WIFEXITED(status)) mExit.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) mExit.signal = WTERMSIG(status);
    return mExit;
}

// May be called while the child runs, and then gives what has been written so far.
std::string ChildProcess::output() const {
    std::ifstream file(mOutputPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ChildProcess::describe(const Exit& exit) {
    if (!exit.ended) return "still running at the deadline (a hang)";
    if (exit.signal != 0) return "ended by signal " + std::to_string(exit.signal);
    return "exit " + std::to_string(exit.code);
}

}  // namespace test_support
