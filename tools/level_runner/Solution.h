#pragma once

#include <nlohmann/json_fwd.hpp>

#include <iosfwd>
#include <string>

namespace level_runner {

// Applies a solution to the level now in the world: a JSON object whose keys
// are element indices (in document order, "0", "1", ...) and whose values
// give that element's adjustable values:
//
//     { "2": { "angle": 0.35 }, "4": { "x": 0.5, "y": 0.4, "ior": 1.5 } }
//
// "x", "y" and "radius" are in the level document's design units, "angle" in
// radians, a parameter under its property name ("ior", "color", "backState",
// "speed", ...). Each value goes through what the player's handles allow:
// only locked (adjustable) values may be given, positions are whole pixels
// pulled into the lock circle and the screen margin, angles and sizes into
// their limits (a note is printed when a value had to be pulled in), and a
// parameter must be one of the values its handle cycles through. Anything
// else is an InputError.
void applySolution(const nlohmann::json& solution, std::ostream& out);

// Whether `value` of the parameter `property` is the handle's step `step`:
// the same within rounding (1e-9 of the step, at least 1e-9), or, for the
// flux, which the element keeps in whole photons, the step's whole part.
[[nodiscard]] bool isHandleStep(const std::string& property, double value, double step);

// The move handle's margin (whole px) on a width x height stage, as the tool
// plays it: a screen of up to 200 dpi, sized as the game sizes that stage
// (ReferenceSizes::forStage, HandleRules::margin). Solutions, their windows
// and the document check all reckon with it.
[[nodiscard]] double handleMargin(double width, double height);

// The sidecar solution of a level document: solutions/<file name> in the
// document's folder.
[[nodiscard]] std::string sidecarSolutionPath(const std::string& levelPath);

}  // namespace level_runner
