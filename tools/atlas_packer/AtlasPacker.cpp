/*
 * Lays rectangular pictures out in one power-of-two atlas and writes the XML that says where each
 * landed. pack() tries sizes from small to large through tryPack(), which stores the placements in
 * the caller's regions; it then copies each picture in and has extrudeRegion() fill the border
 * around it. atlasXml() reads those same placements, so it must run after pack() on the same
 * vector.
 */
#include "AtlasPacker.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace tools {

namespace {

// The % operator keeps the sign of i, so a negative remainder is lifted by n: for n = 64, -4
// becomes 60 and 65 becomes 1. A border wider than the picture works too, as the index goes round
// more than once.
int wrapIndex(int i, int n) {
    const int m = i % n;
    return m < 0 ? m + n : m;
}

// Fills the `border` pixels around the region at (rx, ry) in the atlas.
void extrudeRegion(ToolImage& atlas, const AtlasRegion& r, int border) {
    if (r.extrude == Extrude::NONE) return;
    const int w = r.image.width;
    const int h = r.image.height;
    const bool wrapX = r.extrude == Extrude::WRAP_X || r.extrude == Extrude::WRAP_XY;
    const bool wrapY = r.extrude == Extrude::WRAP_XY;
    for (int y = -border; y < h + border; ++y) {
        for (int x = -border; x < w + border; ++x) {
            // The picture's own pixels are already in place from the blit; only the frame around
            // them is written.
            if (x >= 0 && x < w && y >= 0 && y < h) continue;
            // For w = 64 and x = -4, wrapping reads column 60 and clamping reads column 0.
            // Clamping needs w and h of at least 1, which pack() checks beforehand.
            const int sx = wrapX ? wrapIndex(x, w) : std::clamp(x, 0, w - 1);
            const int sy = wrapY ? wrapIndex(y, h) : std::clamp(y, 0, h - 1);
            std::memcpy(atlas.at(r.x + x, r.y + y), r.image.at(sx, sy), 4);
        }
    }
}

bool tryPack(std::vector<AtlasRegion>& regions, int width, int height, int margin) {
    // One node per pixel of width lets stb_rect_pack work without rounding widths up.
    std::vector<stbrp_node> nodes(static_cast<size_t>(width));
    stbrp_context context;
    stbrp_init_target(&context, width, height, nodes.data(), static_cast<int>(nodes.size()));
    stbrp_setup_heuristic(&context, STBRP_HEURISTIC_Skyline_BL_sortHeight);
    std::vector<stbrp_rect> rects(regions.size());
    for (size_t i = 0; i < regions.size(); ++i) {
        rects[i].id = static_cast<int>(i);
        rects[i].w = regions[i].image.width + 2 * margin;
        rects[i].h = regions[i].image.height + 2 * margin;
    }
    // Zero means at least one rectangle found no place. Returning here leaves the regions
    // untouched for the next size.
    if (stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size())) == 0) return false;
    for (const stbrp_rect& rect : rects) {
        // The packed rectangle includes the margin on both sides, so the picture starts one margin
        // further in.
        regions[static_cast<size_t>(rect.id)].x = rect.x + margin;
        regions[static_cast<size_t>(rect.id)].y = rect.y + margin;
    }
    return true;
}

}  // namespace

Extrude parseExtrude(const std::string& text) {
    if (text == "none") return Extrude::NONE;
    if (text == "clamp") return Extrude::CLAMP;
    if (text == "wrapx") return Extrude::WRAP_X;
    if (text == "wrapxy") return Extrude::WRAP_XY;
    throw std::runtime_error("unknown extrusion '" + text + "' (expected none, clamp, wrapx or wrapxy)");
}

AtlasResult pack(std::vector<AtlasRegion>& regions, int maxSize, int extrude, int gap) {
    const int margin = extrude + gap;
    long long area = 0;
    for (const AtlasRegion& r : regions) {
        if (r.image.width <= 0 || r.image.height <= 0) {
            throw std::runtime_error("region '" + r.name + "' is empty");
        }
        // With a margin of 6, a 100 x 50 picture counts as 112 x 62 = 6944.
        area += static_cast<long long>(r.image.width + 2 * margin) * (r.image.height + 2 * margin);
    }
    // Candidate sizes by ascending area; for equal areas the wider one first.
    std::vector<std::pair<int, int>> sizes;
    for (int w = 64; w <= maxSize; w *= 2) {
        // Heights are half the width or equal to it, giving 64x64, 128x64, 128x128, 256x128 and so
        // on. A maxSize below 64 yields no candidates and ends in the exception.
        for (int h = w / 2; h <= w; h *= 2) {
            if (h >= 64) sizes.emplace_back(w, h);
        }
    }
    std::stable_sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        return static_cast<long long>(a.first) * a.second < static_cast<long long>(b.first) * b.second;
    });
    for (auto [w, h] : sizes) {
        // The area is only a lower bound: it rules out hopeless sizes cheaply, while tryPack()
        // decides the rest.
        if (static_cast<long long>(w) * h < area) continue;
        if (!tryPack(regions, w, h, margin)) continue;
        AtlasResult result{w, h, ToolImage(w, h)};
        for (const AtlasRegion& r : regions) {
            result.image.blit(r.image, r.x, r.y);
            extrudeRegion(result.image, r, extrude);
        }
        return result;
    }
    std::ostringstream message;
    message << "the " << regions.size() << " regions (" << area << " square pixels with margins) do not fit into "
            << maxSize << " x " << maxSize;
    throw std::runtime_error(message.str());
}

std::string atlasXml(const std::vector<AtlasRegion>& regions, const std::string& imagePath) {
    // Sorting pointers leaves the caller's order alone and copies no images.
    std::vector<const AtlasRegion*> sorted;
    for (const AtlasRegion& r : regions) sorted.push_back(&r);
    std::sort(sorted.begin(), sorted.end(), [](const AtlasRegion* a, const AtlasRegion* b) { return a->name < b->name; });
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml << "<TextureAtlas imagePath=\"" << imagePath << "\">\n";
    for (const AtlasRegion* r : sorted) {
        xml << "  <SubTexture name=\"" << r->name << "\" x=\"" << r->x << "\" y=\"" << r->y << "\" width=\""
            << r->image.width << "\" height=\"" << r->image.height << "\"/>\n";
    }
    xml << "</TextureAtlas>\n";
    return xml.str();
}

}  // namespace tools
