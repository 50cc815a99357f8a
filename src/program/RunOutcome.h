#pragma once

#include <cstddef>
#include <string>

namespace platform {
class NativeStage;
}

// What a run of the program met on its way, and the exit the program makes
// of it; a window run and a headless run end through it alike. A run fails
// (exit 1) when the window system took its display or window away, when its
// frames stopped early (a picture that cannot be written), when its exit
// save did not reach the device, or when an error escaped a listener, timer
// or frame handler: such an error is logged and the frames go on, in a
// window as headless, but a scripted run that met one has failed (a window
// run does not count them).
struct RunOutcome {
    std::string displayLoss;    // what the window system took (platform::DisplayLoss's line); "" when nothing
    std::string failure;        // "frame N: why" where the frames stopped; "" when all ran
    std::string saveProblem;    // why the exit save did not reach the device; "" when it did
    std::size_t uncaught = 0;   // errors that escaped a handler and were logged
    std::string firstUncaught;  // the log line of the first of them

    // Reads how the run on `stage` ended, once its exit save is made (on
    // "exiting"): what the window system took, and why the save did not reach
    // the device (from the save record, when there is one).
    void readEnd(const platform::NativeStage& stage);

    // 0 for a run that met none of these, else 1.
    [[nodiscard]] int exitCode() const;
    // One line for each of them, each starting "lumiva: " and ending with a
    // newline: what the window system took, where the frames stopped, why
    // the save failed, and how many errors escaped with the first one. ""
    // for a clean run.
    [[nodiscard]] std::string report() const;
};
