#include "LevelLayout.h"

#include "LevelCheck.h"
#include "LevelRun.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace level_runner {

namespace {

using json = nlohmann::json;

// Element radii and segment half-lengths are shares of the design diagonal.
constexpr double DESIGN_DIAGONAL = 1280;

double numberOr(const json& entry, const char* key, double fallback) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_number() ? it->get<double>() : fallback;
}

bool truthy(const json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number()) return it->get<double>() != 0;
    if (it->is_string()) return !it->get_ref<const std::string&>().empty();
    return true;
}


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

int sharedElements(const Layout& a, const Layout& b) {
    // Bipartite matching by augmenting paths (levels have a few dozen elements).
    const std::size_t na = a.elements.size();
    const std::size_t nb = b.elements.size();
    auto same = [&](std::size_t i, std::size_t j) {
        const LayoutElement& p = a.elements[i];
        const LayoutElement& q = b.elements[j];
        return p.className == q.className && std::hypot(p.x - q.x, p.y - q.y) <= SAME_PLACE;
    };
    std::vector<int> partnerOfB(nb, -1);
    int shared = 0;
    for (std::size_t i = 0; i < na; ++i) {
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
    return shared;
}

bool nearCopy(const Layout& a, const Layout& b) {
    const int shared = sharedElements(a, b);
    const int onlyA = static_cast<int>(a.elements.size()) - shared;
    const int onlyB = static_cast<int>(b.elements.size()) - shared;
    return onlyA <= 1 && onlyB <= 1;
}

std::vector<NearCopyFinding> findNearCopies(const std::string& levelPath, const std::string& dir) {
    namespace fs = std::filesystem;
    const Layout mine = layoutOf(readDocumentFile(levelPath, "level document"));
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw InputError("--against needs a folder of level documents: " + dir);
    std::vector<std::string> others;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file() || levelIdOfPath(entry.path().string()) < 0) continue;
        if (fs::equivalent(entry.path(), levelPath, ec)) continue;
        others.push_back(entry.path().string());
    }
    std::sort(others.begin(), others.end(), [](const std::string& p, const std::string& q) {
        return levelIdOfPath(p) < levelIdOfPath(q);
    });
    std::vector<NearCopyFinding> found;
    for (const std::string& path : others) {
        const Layout other = layoutOf(readDocumentFile(path, "level document"));
        if (nearCopy(mine, other)) {
            found.push_back({path, sharedElements(mine, other), static_cast<int>(other.elements.size())});
        }
    }
    return found;
}

}  // namespace level_runner
