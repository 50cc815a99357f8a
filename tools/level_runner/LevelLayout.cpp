#include "LevelLayout.h"

#include "EntryKeys.h"
#include "LevelCheck.h"
#include "LevelRun.h"

#include "game/DesignArea.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/TextExcerpt.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

namespace level_runner {

namespace {

using json = nlohmann::json;

// Element radii and segment half-lengths are shares of the design area's
// diagonal (px), as the level manager reads them.
const double DESIGN_DIAGONAL = game::DesignArea::of(DESIGN_WIDTH, DESIGN_HEIGHT).diagonal;

}  // namespace

Layout layoutOf(const json& document) {
    Layout layout;
    const auto optics = document.find("optics");
    if (optics == document.end() || !optics->is_array()) return layout;
    for (const json& entry : *optics) {
        if (!entry.is_object()) continue;
        LayoutElement e;
        e.className = entry.value("partClassName", std::string());
        e.x = numberOr(entry, "x", 0);
        e.y = numberOr(entry, "y", 0);
        const double cx = e.x * DESIGN_WIDTH;
        const double cy = e.y * DESIGN_HEIGHT;
        const double r = numberOr(entry, "radius", 0) * DESIGN_DIAGONAL;
        if (entry.contains("angle")) {
            // A segment of half-length r along its angle.
            const double a = numberOr(entry, "angle", 0);
            const double dx = std::fabs(std::cos(a) * r);
            const double dy = std::fabs(std::sin(a) * r);
            e.left = cx - dx;
            e.right = cx + dx;
            e.top = cy - dy;
            e.bottom = cy + dy;
        } else {
            e.left = cx - r;
            e.right = cx + r;
            e.top = cy - r;
            e.bottom = cy + r;
        }
        layout.locks += truthy(entry, "rotationLocked") + truthy(entry, "positionLocked") +
                        truthy(entry, "diameterLocked") + truthy(entry, "lockedParameterType");
        layout.elements.push_back(std::move(e));
    }
    return layout;
}

double screenShare(const Layout& layout) {
    if (layout.elements.empty()) return 0;
    double left = DESIGN_WIDTH;
    double top = DESIGN_HEIGHT;
    double right = 0;
    double bottom = 0;
    for (const LayoutElement& e : layout.elements) {
        left = std::min(left, e.left);
        top = std::min(top, e.top);
        right = std::max(right, e.right);
        bottom = std::max(bottom, e.bottom);
    }
    left = std::clamp(left, 0.0, double(DESIGN_WIDTH));
    right = std::clamp(right, 0.0, double(DESIGN_WIDTH));
    top = std::clamp(top, 0.0, double(DESIGN_HEIGHT));
    bottom = std::clamp(bottom, 0.0, double(DESIGN_HEIGHT));
    if (right <= left || bottom <= top) return 0;
    return (right - left) * (bottom - top) / (double(DESIGN_WIDTH) * DESIGN_HEIGHT);
}

bool rightFifthEmpty(const Layout& layout) {
    return std::none_of(layout.elements.begin(), layout.elements.end(),
                        [](const LayoutElement& e) { return e.right > 0.8 * DESIGN_WIDTH; });
}

namespace {

// An element reduced to what the copy checks compare: its class and place
// (design units).
struct Place {
    const std::string* className;
    double x;
    double y;
};

std::vector<Place> placesOf(const Layout& layout, LayoutTurn turn, double shiftX, double shiftY) {
    std::vector<Place> places;
    places.reserve(layout.elements.size());
    for (const LayoutElement& e : layout.elements) {
        const LayoutElement t = turned(e, turn);
        places.push_back({&e.className, t.x + shiftX / DESIGN_WIDTH, t.y + shiftY / DESIGN_HEIGHT});
    }
    return places;
}

// The most places of `a` and `b` that pair up, one to one, with the same
// class in the same place: a bipartite matching by augmenting paths (levels
// have a few dozen elements). `partnerOfB`, when given, receives for each
// place of `b` the index of its partner in `a`, or -1.
int pairUp(const std::vector<Place>& a, const std::vector<Place>& b, std::vector<int>* partners = nullptr) {
    const std::size_t nb = b.size();
    auto same = [&](std::size_t i, std::size_t j) {
        return *a[i].className == *b[j].className && std::hypot(a[i].x - b[j].x, a[i].y - b[j].y) <= SAME_PLACE;
    };
    std::vector<int> partnerOfB(nb, -1);
    int shared = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::vector<bool> seen(nb, false);
        std::function<bool(std::size_t)> augment = [&](std::size_t u) {
            for (std::size_t j = 0; j < nb; ++j) {
                if (seen[j] || !same(u, j)) continue;
                seen[j] = true;
                if (partnerOfB[j] < 0 || augment(static_cast<std::size_t>(partnerOfB[j]))) {
                    partnerOfB[j] = static_cast<int>(u);
                    return true;
                }
            }
            return false;
        };
        if (augment(i)) ++shared;
    }
    if (partners) *partners = std::move(partnerOfB);
    return shared;
}

// The mean place of a layout's elements (design units).
std::pair<double, double> middleOf(const std::vector<Place>& places) {
    double x = 0;
    double y = 0;
    for (const Place& p : places) {
        x += p.x;
        y += p.y;
    }
    const double n = places.empty() ? 1.0 : static_cast<double>(places.size());
    return {x / n, y / n};
}

// The spacing of the shifts the wider copy check tries besides those that
// align two elements (px): a fifth of the smaller half-axis of SAME_PLACE.
constexpr double SHIFT_GRID = 10;

// A shift (px) cut to maxShift.
std::pair<double, double> cut(double sx, double sy, double maxShift) {
    const double length = std::hypot(sx, sy);
    if (length <= maxShift || length == 0) return {sx, sy};
    return {sx * maxShift / length, sy * maxShift / length};
}

// The most elements any overlay can pair: per class, the fewer of the two.
int classBound(const Layout& a, const Layout& b) {
    std::map<std::string, std::pair<int, int>> counts;
    for (const LayoutElement& e : a.elements) ++counts[e.className].first;
    for (const LayoutElement& e : b.elements) ++counts[e.className].second;
    int bound = 0;
    for (const auto& [name, n] : counts) bound += std::min(n.first, n.second);
    return bound;
}

// At most one element of each layout is left without a partner.
bool withinOne(const Layout& a, const Layout& b, int shared) {
    return static_cast<int>(a.elements.size()) - shared <= 1 && static_cast<int>(b.elements.size()) - shared <= 1;
}

}  // namespace

const char* turnName(LayoutTurn turn) {
    switch (turn) {
        case LayoutTurn::None: return "as laid out";
        case LayoutTurn::MirrorX: return "mirrored left-right";
        case LayoutTurn::MirrorY: return "mirrored top-bottom";
        case LayoutTurn::HalfTurn: return "turned half round";
        case LayoutTurn::QuarterRigid: return "turned a quarter clockwise";
        case LayoutTurn::ThreeQuarterRigid: return "turned a quarter anticlockwise";
        case LayoutTurn::DiagonalRigid: return "mirrored about the diagonal";
        case LayoutTurn::AntiDiagonalRigid: return "mirrored about the other diagonal";
        case LayoutTurn::QuarterFitted: return "turned a quarter clockwise and fitted to the area";
        case LayoutTurn::ThreeQuarterFitted: return "turned a quarter anticlockwise and fitted to the area";
        case LayoutTurn::DiagonalFitted: return "mirrored about the diagonal and fitted to the area";
        case LayoutTurn::AntiDiagonalFitted: return "mirrored about the other diagonal and fitted to the area";
        case LayoutTurn::COUNT: break;
    }
    return "";
}

LayoutElement turned(const LayoutElement& e, LayoutTurn turn) {
    LayoutElement t = e;
    // Pixels from the centre of the design area, and design units from it.
    const double dx = (e.x - 0.5) * DESIGN_WIDTH;
    const double dy = (e.y - 0.5) * DESIGN_HEIGHT;
    const double u = e.x - 0.5;
    const double v = e.y - 0.5;
    const auto pixels = [&t](double x, double y) {
        t.x = 0.5 + x / DESIGN_WIDTH;
        t.y = 0.5 + y / DESIGN_HEIGHT;
    };
    const auto units = [&t](double x, double y) {
        t.x = 0.5 + x;
        t.y = 0.5 + y;
    };
    switch (turn) {
        case LayoutTurn::None: break;
        case LayoutTurn::MirrorX: units(-u, v); break;
        case LayoutTurn::MirrorY: units(u, -v); break;
        case LayoutTurn::HalfTurn: units(-u, -v); break;
        // y grows downwards: (dx, dy) -> (-dy, dx) turns clockwise on screen.
        case LayoutTurn::QuarterRigid: pixels(-dy, dx); break;
        case LayoutTurn::ThreeQuarterRigid: pixels(dy, -dx); break;
        case LayoutTurn::DiagonalRigid: pixels(dy, dx); break;
        case LayoutTurn::AntiDiagonalRigid: pixels(-dy, -dx); break;
        case LayoutTurn::QuarterFitted: units(-v, u); break;
        case LayoutTurn::ThreeQuarterFitted: units(v, -u); break;
        case LayoutTurn::DiagonalFitted: units(v, u); break;
        case LayoutTurn::AntiDiagonalFitted: units(-v, -u); break;
        case LayoutTurn::COUNT: break;
    }
    return t;
}

int sharedElements(const Layout& a, const Layout& b) {
    return pairUp(placesOf(a, LayoutTurn::None, 0, 0), placesOf(b, LayoutTurn::None, 0, 0));
}

LayoutOverlay bestOverlay(const Layout& a, const Layout& b, double maxShift) {
    LayoutOverlay best;
    const int most = std::min(classBound(a, b), static_cast<int>(std::min(a.elements.size(), b.elements.size())));
    const std::vector<Place> other = placesOf(b, LayoutTurn::None, 0, 0);
    const auto [otherX, otherY] = middleOf(other);
    for (int k = 0; k < static_cast<int>(LayoutTurn::COUNT); ++k) {
        const auto turn = static_cast<LayoutTurn>(k);
        for (const bool middles : {false, true}) {
            // Turned about the centre of the design area, or about the
            // layout's own middle and laid on the other's middle.
            double baseX = 0;
            double baseY = 0;
            if (middles) {
                const auto [x, y] = middleOf(placesOf(a, turn, 0, 0));
                baseX = (otherX - x) * DESIGN_WIDTH;
                baseY = (otherY - y) * DESIGN_HEIGHT;
            }
            const std::vector<Place> laid = placesOf(a, turn, baseX, baseY);
            // The shifts that put one element of `a` onto one of `b` (cut to
            // maxShift), and a grid of SHIFT_GRID px over the whole disc of
            // allowed shifts, so that a larger maxShift never finds less;
            // whole pixels, each once.
            std::set<std::pair<long, long>> shifts = {{0, 0}};
            const long reach = static_cast<long>(maxShift / SHIFT_GRID);
            for (long gx = -reach; gx <= reach; ++gx) {
                for (long gy = -reach; gy <= reach; ++gy) {
                    const double x = double(gx) * SHIFT_GRID;
                    const double y = double(gy) * SHIFT_GRID;
                    if (std::hypot(x, y) <= maxShift) shifts.insert({std::lround(x), std::lround(y)});
                }
            }
            for (const Place& p : laid) {
                for (const Place& q : other) {
                    if (*p.className != *q.className) continue;
                    const auto [sx, sy] = cut((q.x - p.x) * DESIGN_WIDTH, (q.y - p.y) * DESIGN_HEIGHT, maxShift);
                    shifts.insert({std::lround(sx), std::lround(sy)});
                }
            }
            const auto tryShift = [&](double sx, double sy, std::vector<int>* partners) {
                const int shared = pairUp(placesOf(a, turn, baseX + sx, baseY + sy), other, partners);
                // Ties go to the first tried: no turn, the area's centre, no shift.
                if (shared > best.shared) best = {shared, turn, sx, sy, middles, baseX, baseY};
                return shared;
            };
            // No shift first: ties go to the first tried.
            std::vector<std::pair<long, long>> order = {{0, 0}};
            for (const auto& shift : shifts) {
                if (shift != std::pair<long, long>{0, 0}) order.push_back(shift);
            }
            for (const auto& [x, y] : order) {
                std::vector<int> partners;
                if (tryShift(double(x), double(y), &partners) == 0) continue;
                if (best.shared == most) return best;
                // The shift that best fits the pairs found: their mean offset.
                double mx = 0;
                double my = 0;
                int n = 0;
                for (std::size_t j = 0; j < partners.size(); ++j) {
                    if (partners[j] < 0) continue;
                    const Place& p = laid[static_cast<std::size_t>(partners[j])];
                    mx += (other[j].x - p.x) * DESIGN_WIDTH;
                    my += (other[j].y - p.y) * DESIGN_HEIGHT;
                    ++n;
                }
                const auto [fx, fy] = cut(mx / n, my / n, maxShift);
                if (std::lround(fx) != x || std::lround(fy) != y) (void)tryShift(std::round(fx), std::round(fy), nullptr);
                if (best.shared == most) return best;
            }
        }
    }
    return best;
}

std::optional<LayoutOverlay> wideOverlay(const Layout& a, const Layout& b, double maxShift) {
    const int bound = classBound(a, b);
    if (bound < MIN_COPY_SHARED || !withinOne(a, b, bound)) return std::nullopt;
    LayoutOverlay overlay = bestOverlay(a, b, maxShift);
    if (overlay.shared < MIN_COPY_SHARED || !withinOne(a, b, overlay.shared)) return std::nullopt;
    return overlay;
}

bool wideCopy(const Layout& a, const Layout& b, double maxShift) { return wideOverlay(a, b, maxShift).has_value(); }

bool nearCopy(const Layout& a, const Layout& b) { return withinOne(a, b, sharedElements(a, b)); }

bool tutorialPair(int a, int b) {
    return a >= 0 && b >= 0 && game::LevelMan::packOfLevel(a) == 0 && game::LevelMan::packOfLevel(b) == 0;
}

std::string levelFolderProblem(const std::string& dir, const char* option) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) {
        // One it may not list (closed to this user) is as unusable.
        const std::filesystem::directory_iterator listed(dir, ec);
        if (!ec) return "";
        return std::string(option) + " " + platform::TextExcerpt::of(dir) + ": the folder cannot be read (" +
               ec.message() + ")";
    }
    const bool missing = !ec || ec == std::errc::no_such_file_or_directory;
    return std::string(option) + " needs a folder of level documents: " + platform::TextExcerpt::of(dir) +
           (missing ? "" : " (" + ec.message() + ")");
}

std::vector<std::string> levelDocumentsIn(const std::string& dir, const char* option) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        // Said as the command line's check says it (missing, not a folder,
        // closed), in case the folder changed since.
        std::string problem = levelFolderProblem(dir, option);
        if (problem.empty()) {
            problem = std::string(option) + " " + platform::TextExcerpt::of(dir) + ": the folder cannot be read (" +
                      ec.message() + ")";
        }
        throw InputError(problem);
    }
    std::vector<std::string> documents;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        if (levelIdOfPath(path.string()) < 0) continue;
        std::error_code looked;
        const bool regular = it->is_regular_file(looked);
        if (looked && looked != std::errc::no_such_file_or_directory)
            throw fs::filesystem_error("cannot look at a level document", path, looked);
        if (regular) documents.push_back(path.string());
    }
    if (ec) throw fs::filesystem_error("cannot list the level documents", fs::path(dir), ec);
    return documents;
}

std::vector<NearCopyFinding> findNearCopies(const std::string& levelPath, const std::string& dir, bool wide,
                                            double maxShift) {
    namespace fs = std::filesystem;
    const Layout mine = layoutOf(readDocumentFile(levelPath, "level document"));
    std::vector<std::string> others;
    for (const std::string& path : levelDocumentsIn(dir, "--against")) {
        std::error_code ec;
        if (fs::equivalent(path, levelPath, ec)) continue;
        others.push_back(path);
    }
    std::sort(others.begin(), others.end(), [](const std::string& p, const std::string& q) {
        return levelIdOfPath(p) < levelIdOfPath(q);
    });
    std::vector<NearCopyFinding> found;
    for (const std::string& path : others) {
        const Layout other = layoutOf(readDocumentFile(path, "level document"));
        // Two tutorial lessons build on each other, one element at a time, so
        // only the in-place rule holds between them.
        if (wide && !tutorialPair(levelIdOfPath(levelPath), levelIdOfPath(path))) {
            if (const auto overlay = wideOverlay(mine, other, maxShift)) {
                found.push_back({path, overlay->shared, static_cast<int>(other.elements.size()), *overlay});
            }
        } else if (nearCopy(mine, other)) {
            found.push_back({path, sharedElements(mine, other), static_cast<int>(other.elements.size()), {}});
        }
    }
    return found;
}

std::string describeCopy(const NearCopyFinding& f) {
    std::ostringstream text;
    // By its name alone: it is one of the --against folder's levelN.json
    // (printable and short), which a path cut to an excerpt could lose.
    text << "the layout nearly copies " << std::filesystem::path(f.path).filename().string() << " (" << f.shared
         << " of its " << f.elements << " elements";
    const LayoutOverlay& o = f.overlay;
    if (o.turn == LayoutTurn::None && !o.middles && o.shiftX == 0 && o.shiftY == 0) {
        text << " in the same places)";
    } else {
        text << " in the same places once this layout is ";
        if (o.middles) {
            text << (o.turn == LayoutTurn::None ? "laid" : std::string(turnName(o.turn)) + " about its middle and laid")
                 << " on the other's middle (moved by (" << std::lround(o.middleX) << ", " << std::lround(o.middleY)
                 << ") px)";
        } else if (o.turn != LayoutTurn::None) {
            text << turnName(o.turn);
        }
        if ((o.middles || o.turn != LayoutTurn::None) && (o.shiftX != 0 || o.shiftY != 0)) text << " and ";
        if (o.shiftX != 0 || o.shiftY != 0) text << "shifted by (" << o.shiftX << ", " << o.shiftY << ") px";
        text << ")";
    }
    return text.str();
}

}  // namespace level_runner
