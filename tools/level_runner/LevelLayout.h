#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

namespace level_runner {

// A level's layout as the near-copy and screen-use measures see it: each
// element's class and place in design units (x share of the width, y of the
// height), and its extent on the design stage in pixels.
struct LayoutElement {
    std::string className;
    double x = 0;
    double y = 0;
    double left = 0;  // px on the 1024 x 768 design stage
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct Layout {
    std::vector<LayoutElement> elements;
    int locks = 0;  // rotation, position, size and parameter locks
};

// Two elements of one class this close (design units) stand in the same place.
constexpr double SAME_PLACE = 0.06;

[[nodiscard]] Layout layoutOf(const nlohmann::json& document);

// The share of the design stage covered by the bounding box of the elements'
// extents (0 to 1).
[[nodiscard]] double screenShare(const Layout& layout);
// No element reaches into the right fifth of the stage.
[[nodiscard]] bool rightFifthEmpty(const Layout& layout);

// The most elements of `a` and `b` that pair up, one to one, with the same
// class in the same place.
[[nodiscard]] int sharedElements(const Layout& a, const Layout& b);
// `b` repeats `a`'s layout: every element but at most one of each stands in
// the same place as one of the other's (one element added, removed or moved).
[[nodiscard]] bool nearCopy(const Layout& a, const Layout& b);

struct NearCopyFinding {
    std::string path;  // the other document
    int shared = 0;
    int elements = 0;  // of the other document
};

// The documents levelN.json in `dir` (other than `levelPath` itself) whose
// layout `levelPath` nearly copies. InputError for unreadable documents.
[[nodiscard]] std::vector<NearCopyFinding> findNearCopies(const std::string& levelPath, const std::string& dir);

}  // namespace level_runner
