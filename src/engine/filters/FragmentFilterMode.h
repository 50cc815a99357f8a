#pragma once

namespace engine {

// Names of the fragment filter modes: where the filter output goes relative
// to the object itself. Static members only.
class FragmentFilterMode {
public:
    // Always throws AbstractClassError: there are no instances.
    FragmentFilterMode();

    static constexpr const char* BELOW = "below";      // output first, the object above it
    static constexpr const char* REPLACE = "replace";  // only the output
    static constexpr const char* ABOVE = "above";      // the object first, the output above it
};

}  // namespace engine
