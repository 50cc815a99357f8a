#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// A process a test starts: a program, or a function run in a forked copy of
// the test. Its standard output and error go to one file. The test waits for
// its end with a deadline that is only a safety net for a hang: past it the
// child is killed and reported as still running. The destructor kills and
// reaps a child still running.
class ChildProcess {
public:
    struct Launch {
        // The child's environment: these variables, with PATH and the
        // sanitizers' options of the test's own. Nothing else of the test's
        // environment reaches it, so the machine's video driver, display and
        // socket folders stay out of a child that must find its own.
        std::vector<std::pair<std::string, std::string>> set;
        bool asNobody = false;  // when the test runs as root, the child runs as the user nobody
    };

    struct Exit {
        bool ended = false;  // false: still running at the deadline (killed since)
        int code = -1;       // the exit code when it exited
        int signal = 0;      // the signal that ended it, else 0
    };

    // Runs the program argv[0] (a path, or a name looked up in PATH).
    // std::runtime_error when it cannot be started.
    ChildProcess(const std::vector<std::string>& argv, const Launch& launch, std::string outputPath);
    // Runs body() in a forked copy of the test; its result is the exit code.
    ChildProcess(const std::function<int()>& body, const Launch& launch, std::string outputPath);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits until the child ends, at most `deadline`.
    Exit wait(std::chrono::seconds deadline);
    // A descriptor that polls readable once the child has ended.
    [[nodiscard]] int endDescriptor() const { return mPidFd; }
    // What the child wrote so far.
    [[nodiscard]] std::string output() const;

    // "exit 1", "signal 11", "still running": for failure messages.
    [[nodiscard]] static std::string describe(const Exit& exit);

private:
    void start(const std::function<void()>& inChild, const Launch& launch);

    std::string mOutputPath;
    int mPid = -1;
    int mPidFd = -1;
    bool mReaped = false;
    Exit mExit;
};

}  // namespace test_support
