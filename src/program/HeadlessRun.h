#pragma once

#include "platform/TouchScript.h"
#include "program/RunOutcome.h"

#include <functional>

struct LaunchOptions;

namespace platform {
class NativeStage;
}

// The program's headless run (lumiva --headless): the real program without a
// window or sound device, on the virtual clock, for a fixed number of frames
// fed by a touch script, writing the frames asked for as PNG pictures, and
// ending as a closed window does, with the exit save.
class HeadlessRun {
public:
    // Called with the open stage before the entry object is made; the run
    // owns the stage, and whatever is added to it goes with it.
    using StageHook = std::function<void(platform::NativeStage&)>;

    HeadlessRun() = delete;

    // What the run reads and writes, checked before anything runs:
    // std::invalid_argument naming the option for a touch script that cannot
    // be used, a shot whose folder does not exist, or a --data-dir that is
    // not a folder and cannot be made one (it is made here when missing), so
    // the record's folder fails at start, not at the exit save. A --data-dir
    // the run may not write in is no error: the record store keeps it
    // read-only and the run plays without saving. Paths are quoted as
    // platform::TextExcerpt quotes them. Never throws a filesystem error.
    // Returns the script.
    [[nodiscard]] static platform::TouchScript prepare(const LaunchOptions& options);

    // Plays the run. An error on the way (a picture that cannot be written)
    // ends the frames, not the run: the exit save still follows. Whatever the
    // run met is in the outcome; errors that escape the run itself (the
    // window system failing to start) are thrown.
    [[nodiscard]] static RunOutcome play(const LaunchOptions& options, platform::TouchScript script,
                                         const StageHook& onStage = {});
};
