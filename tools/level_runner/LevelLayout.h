#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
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

// How the wider copy check may lay one layout over another before it pairs
// the elements: mirrored or turned, about the centre of the design area or
// about the layout's own middle (the mean place of its elements) laid on the
// other layout's middle, then shifted by up to COPY_SHIFT px. A quarter turn
// does not map the 4:3 area onto itself, so it is tried two ways: rigid
// (pixels turned; the turned layout overhangs the area at two sides) and
// fitted (design units turned, x' = 1 - y, y' = x, so the turned layout is
// stretched to fill the area as a designer copying a level would have to).
enum class LayoutTurn {
    None,
    MirrorX,        // left and right swapped
    MirrorY,        // top and bottom swapped
    HalfTurn,
    QuarterRigid,   // a quarter turn clockwise, in pixels
    ThreeQuarterRigid,
    DiagonalRigid,  // mirrored about the main diagonal (a quarter turn and a mirror), in pixels
    AntiDiagonalRigid,
    QuarterFitted,  // the same four, in design units
    ThreeQuarterFitted,
    DiagonalFitted,
    AntiDiagonalFitted,
    COUNT
};

// The name of a turn in reports ("as laid out", "mirrored left-right", ...).
[[nodiscard]] const char* turnName(LayoutTurn turn);

// Where an element of a layout lands under a turn, in design units.
[[nodiscard]] LayoutElement turned(const LayoutElement& e, LayoutTurn turn);

// The best overlay of `a` on `b`: the turn, anchoring and shift (design
// pixels, at most maxShift long) that pair up the most elements, one to one,
// with the same class in the same place (SAME_PLACE).
struct LayoutOverlay {
    int shared = 0;
    LayoutTurn turn = LayoutTurn::None;
    double shiftX = 0;  // px, applied to `a` after the turn (and the laying on the middle)
    double shiftY = 0;
    bool middles = false;  // turned about its middle and laid on the other's middle
    double middleX = 0;    // px: how far that laying moved it
    double middleY = 0;
};
[[nodiscard]] LayoutOverlay bestOverlay(const Layout& a, const Layout& b, double maxShift);

// The wider copy: laid over `b` by some turn and a shift of at most maxShift
// px, `a` differs from it by at most one element each way, and at least
// MIN_COPY_SHARED elements pair up (a layout of two elements that shares one
// with another copies nothing of its shape).
[[nodiscard]] bool wideCopy(const Layout& a, const Layout& b, double maxShift);
// The overlay that makes `a` a wider copy of `b`, if it is one.
[[nodiscard]] std::optional<LayoutOverlay> wideOverlay(const Layout& a, const Layout& b, double maxShift);

// The shift the wider copy check allows (px on the design stage).
constexpr double COPY_SHIFT = 50;
constexpr int MIN_COPY_SHARED = 2;

struct NearCopyFinding {
    std::string path;  // the other document
    int shared = 0;
    int elements = 0;  // of the other document
    LayoutOverlay overlay;  // how it was laid over (the wider check)
};

// Two levels of the tutorial pack: the wider check does not compare them,
// since each lesson of two or three elements adds to the one before on
// purpose (any other level is compared with them).
[[nodiscard]] bool tutorialPair(int a, int b);

// "" when `dir` is a folder this process may list, else "OPTION needs a
// folder of level documents: DIR" with why when the system says more than
// that it is missing (a name too long, a loop of links), or "OPTION DIR: the
// folder cannot be read (why)"; DIR as a TextExcerpt.
[[nodiscard]] std::string levelFolderProblem(const std::string& dir, const char* option);

// The regular files (or links to them) named levelN.json in `dir`, in the
// folder's order. InputError (levelFolderProblem) when `dir` is no folder;
// std::filesystem::filesystem_error naming the folder or
// the entry when the folder cannot be listed or an entry cannot be looked at
// (a loop of links, permission denied) as the run goes on. A link to nothing
// is no level and is skipped.
[[nodiscard]] std::vector<std::string> levelDocumentsIn(const std::string& dir, const char* option);

// The documents levelN.json in `dir` (other than `levelPath` itself) whose
// layout `levelPath` nearly copies: in place, or with `wide`, by the wider
// check (any turn, shifts up to maxShift px; not between two tutorial
// levels). InputError for unreadable documents; see levelDocumentsIn for
// the folder.
[[nodiscard]] std::vector<NearCopyFinding> findNearCopies(const std::string& levelPath, const std::string& dir,
                                                          bool wide = false, double maxShift = COPY_SHIFT);

// A finding as the proof and the checker print it, naming the other
// document by its file name (levelN.json).
[[nodiscard]] std::string describeCopy(const NearCopyFinding& finding);

}  // namespace level_runner
