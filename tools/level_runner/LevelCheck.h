#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace level_runner {

// What the document checker found: problems make a level unusable (it would
// hang the start-of-level scrambling, abort the load, leave an element dead,
// or ask the player for a value no handle reaches); warnings are advice.
struct CheckReport {
    std::vector<std::string> problems;
    std::vector<std::string> warnings;

    [[nodiscard]] bool valid() const { return problems.empty(); }
};

// The strict check of a level document, beyond what the game's loader
// refuses. The game's own loader builds the document first (its refusal is
// the first problem); then every element is checked for missing keys,
// targets and speeds, parameter types, locks the scrambling cannot leave and
// adjustable values the player cannot reach. Every message names the element
// index, its class and the key. Needs no world: it makes its own on the
// design stage, so none may exist when it is called.
//
// The photon budget needs a run and is checked by runLevel (peakPhotons).
[[nodiscard]] CheckReport checkDocument(const nlohmann::json& document);

// The JSON of a level document or solution as the tools read it. InputError
// "<label> is not valid JSON: <reason>" for text that is not JSON or nests
// deeper than the platform's reader takes.
[[nodiscard]] nlohmann::json parseDocument(std::string_view text, const std::string& label);

// Level documents and solutions are a few kilobytes; a file over this is
// not one, and is not read.
constexpr std::size_t MAX_DOCUMENT_BYTES = 1024 * 1024;

// The bytes of the <what> (a level document, a solution) at `path`, read
// through the game's RegularFile checks. InputError "cannot read the <what>
// <path>: <why>" when nothing is there, when it is not a regular file (a
// folder, a FIFO, a device: refused unopened, so nothing blocks or reads
// forever), or when it is over MAX_DOCUMENT_BYTES or unreadable.
[[nodiscard]] std::string readInputFile(const std::string& path, const char* what);

// The file at `path` read as readInputFile does and parsed as parseDocument
// does.
[[nodiscard]] nlohmann::json readDocumentFile(const std::string& path, const char* what);

// The design stage: levels are laid out for 1024 x 768 pixels.
constexpr unsigned DESIGN_WIDTH = 1024;
constexpr unsigned DESIGN_HEIGHT = 768;
// The most photons a level may keep alive at once (the world and the views
// stay smooth below it).
constexpr unsigned PHOTON_BUDGET = 5000;

}  // namespace level_runner
