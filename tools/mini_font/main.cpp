// mini_font_maker: draws the engine's built-in pixel font "mini" and writes it
// as C++ source: the 128 x 64 glyph picture as a zlib stream (level 9) packed
// into 32-bit words, most significant byte first, the last word padded with
// zero bytes; and the font document (BMFont XML) describing the 191 glyphs.
//
//   mini_font_maker <output.inc> [preview.png]
//
// Metrics: native size 8, line height 8, baseline 7 (rows from the line top).
// Capitals and digits are 5 rows from row 2; lower case 4 rows from row 3,
// ascenders from row 2, descenders reach rows 7 and 8. A few glyphs sit at
// fixed places of the picture (the layout the engine's tests know); the
// others are packed around them with one empty pixel between neighbours,
// all within rows 0..55.

#include "ToolImage.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The font document repeats both sizes as plain text (scaleW and scaleH in fontDocument()), so a
// new picture size has to be entered there as well.
constexpr int WIDTH = 128;
constexpr int HEIGHT = 64;
// Bounds only the search in pack(). The fixed places are taken as given: the space sits at row 56,
// which is harmless because it has no rows.
constexpr int USABLE_HEIGHT = 56;  // glyph rectangles end at row 56 at the latest

// The tables fill this struct by position, so the order of the first fields is part of their
// format: {87, 2, {...}, 8} means code, yoffset, rows, xadvance. Moving a field changes the
// meaning of each entry.
struct Glyph {
    int code = 0;
    // Rows from the line top down to the glyph's first row. It goes negative when a mark rises
    // above the line: 'A' with the ring starts at -2.
    int yoffset = 0;
    std::vector<std::string> rows;  // '#' opaque white, '+' light half-transparent, '.' empty
    // As 0 stands for "derive it", an advance of zero cannot be expressed. Among the drawn glyphs
    // only the space needs its own value: its width of 0 would give 1, and it moves the pen by 3.
    int xadvance = 0;               // 0: width + 1
    int xoffset = 0;
    // A negative x means "not placed yet"; pack() uses it to tell the remaining glyphs from the
    // fixed ones.
    int x = -1;  // place in the picture
    int y = -1;

    // Trusts the first row to speak for all of them. check() proves that before pack() and draw()
    // index rows by this width.
    [[nodiscard]] int width() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
    [[nodiscard]] int height() const { return static_cast<int>(rows.size()); }
    [[nodiscard]] int advance() const { return xadvance ? xadvance : width() + 1; }
};

using Rows = std::vector<std::string>;

// Glyphs drawn as they stand (ASCII and the Latin-1 signs).
std::vector<Glyph> plainGlyphs() {
    // Accented letters and the three fractions are absent here because allGlyphs() composes them.
    // The space carries a yoffset of 127, far outside the normal range, which is why check()
    // exempts code 32.
    return {
        // space: no pixels; only the pen moves
        {32, 127, {}, 3},
        {33, 2, {"#", "#", "#", ".", "#"}},
        {34, 2, {"#.#", "#.#"}},
        {35, 2, {".#.#.", "#####", ".#.#.", "#####", ".#.#."}},
        {36, 1, {"..#.", ".###", "#.#.", ".##.", "..##", "###.", ".#.."}},
        {37, 2, {"##..#", "##.#.", "..#..", ".#.##", "#..##"}},
        {38, 2, {".##..", "#..#.", ".##.#", "#..#.", ".##.#"}},
        {39, 2, {"#", "#"}},
        {40, 1, {".#", "#.", "#.", "#.", "#.", "#.", ".#"}},
        {41, 1, {"#.", ".#", ".#", ".#", ".#", ".#", "#."}},
        {42, 2, {"#.#", ".#.", "#.#"}},
        {43, 3, {".#.", "###", ".#."}},
        {44, 6, {".#", "#."}},
        {45, 4, {"###"}},
        {46, 6, {"#"}, 2},
        {47, 2, {"..#", "..#", ".#.", "#..", "#.."}},
        {48, 2, {".###.", "#..##", "#.#.#", "##..#", ".###."}, 6},
        {49, 2, {".#.", "##.", ".#.", ".#.", "###"}},
        {50, 2, {"###.", "...#", ".##.", "#...", "####"}},
        {51, 2, {"###.", "...#", ".##.", "...#", "###."}},
        {52, 2, {"#..#", "#..#", "####", "...#", "...#"}},
        {53, 2, {"####", "#...", "###.", "...#", "###."}},
        {54, 2, {".##.", "#...", "###.", "#..#", ".##."}},
        {55, 2, {"####", "...#", "..#.", ".#..", ".#.."}},
        {56, 2, {".##.", "#..#", ".##.", "#..#", ".##."}},
        {57, 2, {".##.", "#..#", ".###", "...#", ".##."}},
        {58, 4, {"#", ".", "#"}},
        {59, 4, {".#", "..", ".#", "#."}},
        {60, 2, {"..#", ".#.", "#..", ".#.", "..#"}},
        {61, 3, {"###", "...", "###"}},
        {62, 2, {"#..", ".#.", "..#", ".#.", "#.."}},
        {63, 2, {"###.", "...#", ".##.", "....", ".#.."}},
        {64, 2, {".###.", "#.###", "#.#.#", "#.##.", ".##.."}},
        {65, 2, {".###.", "#...#", "#####", "#...#", "#...#"}, 6},
        {66, 2, {"###.", "#..#", "###.", "#..#", "###."}},
        {67, 2, {".###", "#...", "#...", "#...", ".###"}},
        {68, 2, {"###.", "#..#", "#..#", "#..#", "###."}},
        {69, 2, {"####", "#...", "###.", "#...", "####"}},
        {70, 2, {"####", "#...", "###.", "#...", "#..."}},
        {71, 2, {".###", "#...", "#.##", "#..#", ".###"}},
        {72, 2, {"#..#", "#..#", "####", "#..#", "#..#"}},
        {73, 2, {"###", ".#.", ".#.", ".#.", "###"}},
        {74, 2, {"...#", "...#", "...#", "#..#", ".##."}},
        {75, 2, {"#..#", "#.#.", "##..", "#.#.", "#..#"}},
        {76, 2, {"#...", "#...", "#...", "#...", "####"}},
        {77, 2, {"#...#", "##.##", "#.#.#", "#...#", "#...#"}},
        {78, 2, {"#..#", "##.#", "#.##", "#..#", "#..#"}},
        {79, 2, {".##.", "#..#", "#..#", "#..#", ".##."}},
        {80, 2, {"###.", "#..#", "###.", "#...", "#..."}},
        {81, 2, {".##.", "#..#", "#..#", "#..#", ".##.", "...#"}},
        {82, 2, {"###.", "#..#", "###.", "#.#.", "#..#"}},
        {83, 2, {".###", "#...", ".##.", "...#", "###."}},
        {84, 2, {"#####", "..#..", "..#..", "..#..", "..#.."}},
        {85, 2, {"#..#", "#..#", "#..#", "#..#", ".##."}},
        {86, 2, {"#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
        {87, 2, {"#..#..#", "#..#..#", "#..#..#", ".#.#.#.", ".#...#."}, 8},
        {88, 2, {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
        {89, 2, {"#...#", ".#.#.", "..#..", "..#..", "..#.."}},
        {90, 2, {"####", "...#", ".##.", "#...", "####"}},
        {91, 1, {"##", "#.", "#.", "#.", "#.", "#.", "##"}},
        {92, 2, {"#..", "#..", ".#.", "..#", "..#"}},
        {93, 1, {"##", ".#", ".#", ".#", ".#", ".#", "##"}},
        {94, 2, {".#.", "#.#"}},
        {95, 7, {"####"}},
        {96, 2, {"#.", ".#"}},
        {97, 3, {".###", "#..#", "#..#", ".###"}, 5},
        {98, 2, {"#...", "###.", "#..#", "#..#", "###."}},
        {99, 3, {".##", "#..", "#..", ".##"}},
        {100, 2, {"...#", ".###", "#..#", "#..#", ".###"}},
        {101, 3, {".##.", "####", "#...", ".###"}},
        {102, 2, {".##", "#..", "###", "#..", "#.."}},
        {103, 3, {".###", "#..#", "#..#", ".###", "...#", ".##."}, 5},
        {104, 2, {"#...", "###.", "#..#", "#..#", "#..#"}},
        {105, 2, {"#", ".", "#", "#", "#"}},
        {106, 2, {".#", "..", ".#", ".#", ".#", ".#", "#."}},
        {107, 2, {"#...", "#..#", "###.", "#.#.", "#..#"}},
        {108, 2, {"#.", "#.", "#.", "#.", ".#"}},
        {109, 3, {"####.", "#.#.#", "#.#.#", "#.#.#"}},
        {110, 3, {"###.", "#..#", "#..#", "#..#"}},
        {111, 3, {".##.", "#..#", "#..#", ".##."}},
        {112, 3, {"###.", "#..#", "#..#", "###.", "#...", "#..."}},
        {113, 3, {".###", "#..#", "#..#", ".###", "...#", "...#"}},
        {114, 3, {"#.#", "##.", "#..", "#.."}},
        {115, 3, {".###", "##..", "..##", "###."}},
        {116, 2, {".#.", "###", ".#.", ".#.", "..#"}},
        {117, 3, {"#..#", "#..#", "#..#", ".###"}},
        {118, 3, {"#...#", "#...#", ".#.#.", "..#.."}},
        {119, 3, {"#...#", "#.#.#", "#.#.#", ".#.#."}},
        {120, 3, {"#..#", ".##.", ".##.", "#..#"}},
        {121, 3, {"#..#", "#..#", "#..#", ".###", "...#", ".##."}},
        {122, 3, {"####", "..#.", ".#..", "####"}},
        {123, 1, {"..#", ".#.", ".#.", "#..", ".#.", ".#.", "..#"}},
        {124, 1, {"#", "#", "#", "#", "#", "#", "#"}},
        {125, 1, {"#..", ".#.", ".#.", "..#", ".#.", ".#.", "#.."}},
        {126, 4, {".#.#", "#.#."}},
        {161, 3, {"#", ".", "#", "#", "#"}},
        {162, 2, {"..#.", ".###", "#.#.", ".###", "..#."}},
        {163, 2, {"..##", ".#..", "###.", ".#..", "####"}},
        {164, 2, {"#...#", ".###.", ".#.#.", ".###.", "#...#"}},
        {165, 2, {"#...#", ".#.#.", "..#..", ".###.", "..#.."}},
        {166, 1, {"#", "#", "#", ".", "#", "#", "#"}},
        {167, 1, {".##", "#..", "###", "#.#", "###", "..#", "##."}},
        {168, 2, {"#.#"}},
        {169, 1, {".####.", "#....#", "#.##.#", "#.#..#", "#.##.#", "#....#", ".####."}},
        {170, 2, {".##", "#.#", ".##", "###"}},
        {171, 3, {".#.#", "#.#.", ".#.#"}},
        {172, 4, {"###", "..#"}},
        {173, 4, {"##"}},
        {174, 1, {".####.", "#....#", "#.##.#", "#.##.#", "#.#.##", "#....#", ".####."}},
        {175, 1, {"###"}},
        {176, 2, {".#.", "#.#", ".#."}},
        {177, 2, {".#.", "###", ".#.", "...", "###"}},
        {178, 1, {"##.", "..#", ".#.", "###"}},
        {179, 1, {"##.", ".##", "..#", "##."}},
        {180, 1, {".#", "#."}},
        {181, 3, {"#..#", "#..#", "#..#", "###.", "#...", "#..."}},
        {182, 2, {".###", "##.#", "##.#", ".#.#", "...#", "...#"}},
        {183, 4, {"#"}},
        {184, 7, {".#", "#."}},
        {185, 1, {".#", "##", ".#", ".#"}},
        {186, 2, {".#.", "#.#", ".#.", "###"}},
        {187, 3, {"#.#.", ".#.#", "#.#."}},
        {191, 3, {"..#.", "....", ".##.", "#...", ".###"}},
        {198, 2, {".#####", "#..#..", "######", "#..#..", "#..###"}},
        {208, 2, {".###.", ".#..#", "###.#", ".#..#", ".###."}},
        {215, 3, {"#.#", ".#.", "#.#"}},
        {216, 2, {".###", "#.##", "##.#", "##.#", "###."}},
        {222, 2, {"#...", "###.", "#..#", "###.", "#..."}},
        {223, 2, {".##.", "#..#", "###.", "#..#", "#.#."}},
        {230, 3, {".####.", "#..###", "#..#..", ".#####"}},
        {240, 2, {".##.", "...#", ".###", "#..#", ".##."}},
        {247, 2, {".#.", "...", "###", "...", ".#."}},
        {248, 3, {".###", "#.##", "##.#", "###."}},
        {254, 2, {"#...", "###.", "#..#", "#..#", "###.", "#...", "#..."}},
        {8364, 2, {"..####", ".#....", "#####.", ".#....", "..####"}, 7},
    };
}

// Returns a reference into the given vector, so it lasts only until that vector grows. A missing
// code throws instead of yielding an empty glyph, which stops the build of the font at once.
const Glyph& find(const std::vector<Glyph>& glyphs, int code) {
    for (const Glyph& g : glyphs) {
        if (g.code == code) return g;
    }
    throw std::runtime_error("no glyph " + std::to_string(code));
}

// A letter with a mark above it (one empty row between) or, for the cedilla,
// below it; both centred on the wider of the two.
Glyph withMark(int code, const Glyph& base, const Rows& mark, bool below = false) {
    // xadvance stays 0, so the pen move follows the combined width. A dotless i, 1 wide, under a
    // circumflex, 3 wide, advances by 4 and not by 2.
    Glyph g;
    g.code = code;
    // Reads the first row of the mark, so a mark needs at least one row.
    const int w = std::max(base.width(), static_cast<int>(mark[0].size()));
    const auto centred = [w](const std::string& row) {
        // Integer division puts an odd spare column on the right. Acute (2 wide) over 'A' (5 wide)
        // gets 1 empty column on the left and 2 on the right. Both sides are filled so that all
        // rows come out equally long.
        const int pad = (w - static_cast<int>(row.size())) / 2;
        return std::string(static_cast<std::size_t>(pad), '.') + row +
               std::string(static_cast<std::size_t>(w - pad - static_cast<int>(row.size())), '.');
    };
    Rows rows;
    if (!below) {
        for (const std::string& r : mark) rows.push_back(centred(r));
        // This empty row is the extra 1 subtracted from yoffset below; the two have to change
        // together.
        rows.push_back(std::string(static_cast<std::size_t>(w), '.'));
    }
    for (const std::string& r : base.rows) rows.push_back(centred(r));
    // The cedilla joins the letter without a gap: 'C' has 5 rows from row 2, so the cedilla takes
    // rows 7 and 8.
    if (below) {
        for (const std::string& r : mark) rows.push_back(centred(r));
    }
    g.rows = rows;
    // Moves the top up by exactly the rows added above, so that the letter stays on its own rows.
    // 'A' with the ring: 2 - 3 - 1 = -2, and 'A' begins 4 rows further down, at row 2 again. Below
    // the letter nothing moves.
    g.yoffset = below ? base.yoffset : base.yoffset - static_cast<int>(mark.size()) - 1;
    return g;
}

// ¼ ½ ¾: a small numerator, a slash and a small denominator in 7 x 7.
Glyph fraction(int code, const Rows& numerator, const Rows& denominator) {
    Glyph g;
    g.code = code;
    g.yoffset = 1;
    g.rows.assign(7, std::string(7, '.'));
    // The numerator fills rows and columns 0 to 2, the denominator 4 to 6. Row 3 and column 3 stay
    // clear of both and keep the digits apart.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (numerator[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#')
                g.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '#';
            if (denominator[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#')
                g.rows[static_cast<std::size_t>(y + 4)][static_cast<std::size_t>(x + 4)] = '#';
        }
    }
    // Runs from the top right to the bottom left corner. The cells (row k, column 6 - k) lie
    // outside both digit blocks, so the slash never covers a digit pixel.
    for (int k = 0; k < 7; ++k) g.rows[static_cast<std::size_t>(k)][static_cast<std::size_t>(6 - k)] = '#';
    return g;
}

std::vector<Glyph> allGlyphs() {
    std::vector<Glyph> glyphs = plainGlyphs();
    const Rows grave{"#.", ".#"};
    const Rows acute{".#", "#."};
    const Rows circumflex{".#.", "#.#"};
    const Rows tilde{".#.#", "#.#."};
    const Rows diaeresis{"#.#"};
    const Rows ring{".#.", "#.#", ".#."};
    const Rows cedilla{".#", "#."};
    // The order matters: the index lists given to addSeries() below count into this array, from 0
    // for grave to 5 for ring.
    const Rows marks[] = {grave, acute, circumflex, tilde, diaeresis, ring};
    // Only a base for the accented forms, with the dot left off so that the mark can take its
    // place. It is never added to the result itself, so its code of 0 does not reach the font.
    const Glyph dotlessI{0, 4, {"#", "#", "#"}};

    // Codes run on without gaps even where a mark is skipped. For 'E', first code 200 and indices
    // 0, 1, 2, 4 give 200 to 203, with the diaeresis on 203.
    const auto addSeries = [&](int firstCode, const Glyph& base, std::initializer_list<int> markIndices) {
        int code = firstCode;
        for (int m : markIndices) glyphs.push_back(withMark(code++, base, marks[m]));
    };
    // A copy is needed because addSeries() keeps a reference to its base letter while it appends
    // to glyphs. A reference into glyphs itself would dangle as soon as an append moved the
    // storage.
    const std::vector<Glyph> plain = glyphs;
    addSeries(192, find(plain, 'A'), {0, 1, 2, 3, 4, 5});
    glyphs.push_back(withMark(199, find(plain, 'C'), cedilla, true));
    addSeries(200, find(plain, 'E'), {0, 1, 2, 4});
    addSeries(204, find(plain, 'I'), {0, 1, 2, 4});
    glyphs.push_back(withMark(209, find(plain, 'N'), tilde));
    addSeries(210, find(plain, 'O'), {0, 1, 2, 3, 4});
    addSeries(217, find(plain, 'U'), {0, 1, 2, 4});
    glyphs.push_back(withMark(221, find(plain, 'Y'), acute));
    addSeries(224, find(plain, 'a'), {0, 1, 2, 3, 4, 5});
    glyphs.push_back(withMark(231, find(plain, 'c'), cedilla, true));
    addSeries(232, find(plain, 'e'), {0, 1, 2, 4});
    addSeries(236, dotlessI, {0, 1, 2, 4});
    glyphs.push_back(withMark(241, find(plain, 'n'), tilde));
    addSeries(242, find(plain, 'o'), {0, 1, 2, 3, 4});
    addSeries(249, find(plain, 'u'), {0, 1, 2, 4});
    glyphs.push_back(withMark(253, find(plain, 'y'), acute));
    glyphs.push_back(withMark(255, find(plain, 'y'), diaeresis));

    // Digits redrawn in 3 x 3 for fraction(), since the normal ones are 5 rows high.
    const Rows one{"##.", ".#.", "###"};
    const Rows two{"##.", ".#.", ".##"};
    const Rows three{"###", ".##", "###"};
    const Rows four{"#.#", "###", "..#"};
    glyphs.push_back(fraction(188, one, four));
    glyphs.push_back(fraction(189, one, two));
    glyphs.push_back(fraction(190, three, four));

    // Code order sets the order of the entries in the font document and also settles ties between
    // glyphs of equal size in pack().
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.code < b.code; });
    return glyphs;
}

// Places the glyphs: the fixed ones where they must be, the rest first-fit
// (tallest first) with a one-pixel gap to every other rectangle.
void pack(std::vector<Glyph>& glyphs) {
    // Maps a code to the left column and top row of its rectangle. Nothing tests these places
    // against each other or against the picture edge, so a changed glyph size or place must be
    // checked by hand. Codes 8364 and 65 show how tight it is: columns 65 to 70, one empty column,
    // then 72 onwards.
    const std::map<int, std::pair<int, int>> fixed = {
        {32, {6, 56}},  {46, {97, 51}}, {48, {115, 33}}, {65, {72, 27}},
        {87, {20, 27}}, {97, {67, 45}}, {103, {54, 19}}, {8364, {65, 27}},
    };
    std::vector<std::vector<bool>> used(HEIGHT, std::vector<bool>(WIDTH, false));
    // Claims the whole rectangle, empty pixels included, so no glyph is nested in the blank corner
    // of another.
    const auto mark = [&](const Glyph& g) {
        for (int y = g.y; y < g.y + g.height(); ++y)
            for (int x = g.x; x < g.x + g.width(); ++x) used[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = true;
    };
    // Tests the rectangle grown by one pixel on each side, which is what enforces the gap. The
    // growth is cut off at the picture edge, so a glyph may touch the border: 3 x 5 at (0, 0)
    // tests columns 0 to 3 and rows 0 to 5.
    const auto fits = [&](int x, int y, int w, int h) {
        for (int yy = std::max(0, y - 1); yy < std::min(HEIGHT, y + h + 1); ++yy)
            for (int xx = std::max(0, x - 1); xx < std::min(WIDTH, x + w + 1); ++xx)
                if (used[static_cast<std::size_t>(yy)][static_cast<std::size_t>(xx)]) return false;
        return true;
    };
    // The fixed glyphs claim their pixels before the search starts; otherwise an earlier find
    // could already occupy one of their places.
    for (Glyph& g : glyphs) {
        if (auto it = fixed.find(g.code); it != fixed.end()) {
            g.x = it->second.first;
            g.y = it->second.second;
            mark(g);
        }
    }
    // Sorting pointers leaves glyphs itself in code order. They stay valid because the vector is
    // not resized here.
    std::vector<Glyph*> order;
    for (Glyph& g : glyphs) {
        if (g.x < 0) order.push_back(&g);
    }
    // Big rectangles go first, while there are still large free areas; small ones fit into what is
    // left. The stable sort keeps equal sizes in code order, so the layout does not depend on the
    // standard library in use.
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) {
        if (a->height() != b->height()) return a->height() > b->height();
        return a->width() > b->width();
    });
    for (Glyph* g : order) {
        bool placed = false;
        // Tries places row by row from the top, left to right within a row, and takes the first
        // that fits. A glyph 9 rows high can start at row 47 at the latest (47 + 9 = 56).
        for (int y = 0; !placed && y + g->height() <= USABLE_HEIGHT; ++y) {
            for (int x = 0; !placed && x + g->width() <= WIDTH; ++x) {
                if (!fits(x, y, g->width(), g->height())) continue;
                g->x = x;
                g->y = y;
                mark(*g);
                placed = true;
            }
        }
        // A full picture is an error, because going on would leave x and y at -1 and make draw()
        // index outside the picture.
        if (!placed) throw std::runtime_error("no room for glyph " + std::to_string(g->code));
    }
}

// Alpha, red, green, blue per pixel, rows from the top.
std::vector<std::uint8_t> draw(const std::vector<Glyph>& glyphs) {
    // Starting from zeros leaves each pixel outside the shapes fully transparent and black.
    std::vector<std::uint8_t> argb(static_cast<std::size_t>(WIDTH) * HEIGHT * 4, 0);
    for (const Glyph& g : glyphs) {
        for (int row = 0; row < g.height(); ++row) {
            for (int col = 0; col < g.width(); ++col) {
                const char c = g.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
                if (c == '.') continue;
                // Four bytes a pixel, rows one after another: the top left pixel of '0' at (115,
                // 33) is byte (33 * 128 + 115) * 4 = 17356.
                std::uint8_t* p = &argb[(static_cast<std::size_t>(g.y + row) * WIDTH + static_cast<std::size_t>(g.x + col)) * 4];
                const std::uint8_t alpha = c == '#' ? 0xFF : 0x80;
                p[0] = alpha;
                // The colour stays full white at half alpha too, so the picture is not
                // premultiplied.
                p[1] = p[2] = p[3] = 0xFF;
            }
        }
    }
    return argb;
}

// Runs before pack() so that a slip in the tables is reported with the code of its glyph, before
// the shapes are indexed by width.
void check(const std::vector<Glyph>& glyphs) {
    // The sum of codes 32 to 126 (95 glyphs), 161 to 255 (95) and 8364. Adding a glyph means
    // changing this number.
    if (glyphs.size() != 191) throw std::runtime_error("expected 191 glyphs, have " + std::to_string(glyphs.size()));
    for (const Glyph& g : glyphs) {
        for (const std::string& row : g.rows) {
            if (static_cast<int>(row.size()) != g.width())
                throw std::runtime_error("ragged rows in glyph " + std::to_string(g.code));
        }
        // Both limits are reached: -2 by 'A' and 'a' with their marks taken together at the ring
        // on 'A', 7 by the underscore and the lone cedilla.
        if (g.code != 32 && (g.yoffset < -2 || g.yoffset > 7))
            throw std::runtime_error("yoffset out of range in glyph " + std::to_string(g.code));
        // Å is exactly 9 rows high: 3 for the ring, 1 empty, 5 for the letter. The smallest
        // advance, 2, belongs to glyphs one pixel wide.
        if (g.width() > 9 || g.height() > 9 || g.advance() < 2 || g.advance() > 10)
            throw std::runtime_error("metrics out of range in glyph " + std::to_string(g.code));
    }
}

// Needs packed glyphs, as x and y are written as they stand. The metrics in the header lines are
// fixed text and do not follow from the glyph table.
std::string fontDocument(const std::vector<Glyph>& glyphs) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<font>\n"
        << "  <info face=\"mini\" size=\"8\" bold=\"0\" italic=\"0\" smooth=\"0\"/>\n"
        << "  <common lineHeight=\"8\" base=\"7\" scaleW=\"128\" scaleH=\"64\" pages=\"1\" packed=\"0\"/>\n"
        << "  <chars count=\"" << glyphs.size() << "\">\n";
    for (const Glyph& g : glyphs) {
        // Writes advance() and not the raw field, so a reader never meets the 0 that means "derive
        // it".
        xml << "    <char id=\"" << g.code << "\" x=\"" << g.x << "\" y=\"" << g.y << "\" width=\"" << g.width()
            << "\" height=\"" << g.height() << "\" xoffset=\"" << g.xoffset << "\" yoffset=\"" << g.yoffset
            << "\" xadvance=\"" << g.advance() << "\"/>\n";
    }
    xml << "  </chars>\n</font>\n";
    return xml.str();
}

std::vector<std::uint32_t> compressToWords(const std::vector<std::uint8_t>& bytes) {
    // Goes in as the room available, the worst case for this input, and comes back from
    // compress2() as the real length of the stream.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> stream(size);
    if (compress2(stream.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), 9) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    // Cuts off the unused room before the padding is added, so at most 3 zero bytes follow the
    // stream: 17 bytes become 20, which is 5 words.
    stream.resize(size);
    while (stream.size() % 4 != 0) stream.push_back(0);
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < stream.size(); i += 4) {
        // The casts come before the shifts because a byte would otherwise be promoted to a signed
        // int, and 0x80 or more shifted by 24 would run into the sign bit. Bytes 12 34 56 78 (hex)
        // give 0x12345678.
        words.push_back(static_cast<std::uint32_t>(stream[i]) << 24 | static_cast<std::uint32_t>(stream[i + 1]) << 16 |
                        static_cast<std::uint32_t>(stream[i + 2]) << 8 | stream[i + 3]);
    }
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: mini_font_maker <output.inc> [preview.png]\n";
        return 2;
    }
    try {
        std::vector<Glyph> glyphs = allGlyphs();
        check(glyphs);
        pack(glyphs);
        const std::vector<std::uint8_t> argb = draw(glyphs);
        const std::vector<std::uint32_t> words = compressToWords(argb);

        // Binary mode keeps the line ends the same on every platform.
        std::ofstream out(argv[1], std::ios::binary);
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
        out << "// Made by mini_font_maker at build time: the built-in font \"mini\".\n"
            << "constexpr std::uint32_t MINI_FONT_WORDS[] = {";
        for (std::size_t i = 0; i < words.size(); ++i) {
            // Ten characters and the closing zero need 11 bytes, so 16 are enough for each word.
            char text[16];
            std::snprintf(text, sizeof text, "0x%08X", words[i]);
            out << (i % 8 == 0 ? "\n    " : " ") << text << ",";
        }
        // A raw string lets the quotes of the XML stand without escapes. The text must not contain
        // the closing mark )MINI" itself.
        out << "\n};\nconstexpr const char* MINI_FONT_XML = R\"MINI(" << fontDocument(glyphs) << ")MINI\";\n";
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);

        if (argc == 3) {
            tools::ToolImage preview(WIDTH, HEIGHT);
            // draw() puts alpha first while the preview takes it last, so each pixel is turned
            // from ARGB into RGBA.
            for (std::size_t i = 0; i < static_cast<std::size_t>(WIDTH) * HEIGHT; ++i) {
                preview.pixels[i * 4 + 0] = argb[i * 4 + 1];
                preview.pixels[i * 4 + 1] = argb[i * 4 + 2];
                preview.pixels[i * 4 + 2] = argb[i * 4 + 3];
                preview.pixels[i * 4 + 3] = argb[i * 4 + 0];
            }
            tools::savePng(preview, argv[2]);
        }
    } catch (const std::exception& e) {
        std::cerr << "mini_font_maker: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
