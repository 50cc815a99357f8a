/*
 * Collects how a run ended and makes the exit code and the printed lines from it; readEnd has to
 * come first, as exitCode and report only look at the fields.
 */
#include "program/RunOutcome.h"

#include "Cookies.h"
#include "platform/NativeStage.h"

void RunOutcome::readEnd(const platform::NativeStage& stage) {
    displayLoss = stage.displayLoss().message();
    // With no record there is nothing to ask, and saveProblem keeps its earlier value, "" by
    // default.
    if (game::Cookies::INSTANCE != nullptr) saveProblem = game::Cookies::INSTANCE->saveProblem();
}

int RunOutcome::exitCode() const {
    return displayLoss.empty() && failure.empty() && saveProblem.empty() && uncaught == 0 ? 0 : 1;
}

std::string RunOutcome::report() const {
    std::string text;
    if (!displayLoss.empty()) text += "lumiva: " + displayLoss + "\n";
    if (!failure.empty()) text += "lumiva: the run stopped at " + failure + "\n";
    if (!saveProblem.empty()) text += "lumiva: the exit save failed: " + saveProblem + "\n";
    if (uncaught > 0) {
        text += "lumiva: " + std::to_string(uncaught) +
                (uncaught == 1 ? " uncaught error was" : " uncaught errors were") + " logged, the first: " +
                firstUncaught + "\n";
    }
    return text;
}
