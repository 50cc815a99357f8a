/*
 * Lays out one text box, measures it and draws it into a bitmap. Setters that affect the layout
 * only mark it stale; the size getters, fontFamily() and draw() call layout(), which rebuilds the
 * lines when needed. Faces and their opened sizes sit in static caches shared by all renderers, so
 * style and kerning are set on the font again before each use.
 */
#include "platform/TextRenderer.h"

#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/BitmapFilter.h"
#include "platform/Log.h"
#include "platform/NativeTextField.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

namespace platform {

// One font face the renderer can open at any pixel size: embedded bytes or a
// device font file. Faces live until the process ends, as do their opened sizes.
struct TextRenderer::Face {
    std::string family;
    bool bold = false;
    bool italic = false;
    // Not copied: the memory must stay valid as long as the opened fonts, which go on reading from
    // it.
    std::span<const std::uint8_t> bytes;  // embedded
    std::string file;                     // device
    long index = 0;
    // Opened fonts by pixel size. A null entry records a size that failed.
    std::map<int, TTF_Font*> sizes;

    TTF_Font* open(int size) {
        if (auto it = sizes.find(size); it != sizes.end()) return it->second;
        TTF_Font* font = nullptr;
        if (!bytes.empty()) {
            SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
            // The argument 1 hands the stream to SDL_ttf, which closes it with the font or when
            // opening fails.
            font = rw ? TTF_OpenFontIndexRW(rw, 1, size, index) : nullptr;
        } else {
            font = TTF_OpenFontIndex(file.c_str(), size, index);
        }
        if (!font) Log::write("Font " + family + " cannot be opened: " + TTF_GetError());
        // Failures are stored too, so each size of a face is tried and logged only once.
        sizes[size] = font;
        return font;
    }
};

namespace {

constexpr int GUTTER = 2;  // pixels around the text

bool textRendererReady() {
    // SDL_ttf counts its initialisations; asking first keeps the count from growing with each
    // call. A failure is not remembered, so the next call tries again.
    if (TTF_WasInit()) return true;
    if (TTF_Init() == 0) return true;
    Log::write(std::string("Text renderer unavailable: ") + TTF_GetError());
    return false;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for the negative values a plain char can
               // hold.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && equalIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// Opens the face once to learn its family and style.
std::unique_ptr<TextRenderer::Face> describe(std::unique_ptr<TextRenderer::Face> face) {
    // The size is arbitrary, as family and style do not depend on it. A face that cannot be opened
    // is dropped by returning null.
    TTF_Font* font = face->open(12);
    if (!font) return nullptr;
    const char* family = TTF_FontFaceFamilyName(font);
    face->family = family ? family : "";
    const int style = TTF_GetFontStyle(font);
    face->bold = (style & TTF_STYLE_BOLD) != 0;
    face->italic = (style & TTF_STYLE_ITALIC) != 0;
    return face;
}

// The embedded faces, the fallback font first.
std::vector<std::unique_ptr<TextRenderer::Face>>& embeddedFaces() {
    static std::vector<std::unique_ptr<TextRenderer::Face>> faces;
    static bool loaded = false;
    // loaded is set only once SDL_ttf is ready, so a failed start leaves the list empty for now
    // and a later call fills it.
    if (loaded || !textRendererReady()) return faces;
    loaded = true;
    const auto add = [](std::span<const std::uint8_t> bytes) {
        for (const auto& known : faces) {
            // The same memory means the same font, so a fallback font that is also listed as an
            // asset is added once.
            if (known->bytes.data() == bytes.data()) return;
        }
        auto face = std::make_unique<TextRenderer::Face>();
        face->bytes = bytes;
        if (auto described = describe(std::move(face))) faces.push_back(std::move(described));
    };
    // Must come before the assets: chooseFace() takes the front of the list as its fallback.
    add(NativeTextField::fallbackFont());
    for (const std::string& name : Assets::names()) {
        if (endsWithIgnoringCase(name, ".ttf") || endsWithIgnoringCase(name, ".otf")) add(Assets::get(name));
    }
    return faces;
}

// The device font of exactly that family (fontconfig's best face of it for
// the style), or null when fontconfig would only offer a substitute.
TextRenderer::Face* deviceFace(const std::string& family, bool bold, bool italic) {
    using Key = std::tuple<std::string, bool, bool>;
    static std::map<Key, std::unique_ptr<TextRenderer::Face>> cache;
    // The key is lower case, so "Arial" and "ARIAL" share one face, while each mix of bold and
    // italic has its own entry.
    std::string lower(family);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const Key key{lower, bold, italic};
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    // Creates a null entry before the search, so every early return below leaves a recorded miss
    // and fontconfig is not asked again. Entries are never erased, which keeps the returned
    // pointers valid.
    std::unique_ptr<TextRenderer::Face>& entry = cache[key];
    if (family.empty() || !FcInit()) return nullptr;

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Fontconfig needs both substitution steps done on the pattern before FcFontMatch.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;

    bool sameFamily = false;
    FcChar8* matchedFamily = nullptr;
    // A font can carry several family names, for instance in different languages; one equal to the
    // requested name is enough. Without this check, the nearest substitute would pass as the
    // family.
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &matchedFamily) == FcResultMatch; ++n) {
        if (equalIgnoringCase(reinterpret_cast<const char*>(matchedFamily), family)) sameFamily = true;
    }
    FcChar8* file = nullptr;
    int index = 0;
    if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && textRendererReady()) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        auto face = std::make_unique<TextRenderer::Face>();
        // Copied into a string, because the path belongs to match and goes away with it below.
        face->file = reinterpret_cast<const char*>(file);
        face->index = index;
        entry = describe(std::move(face));
        // Keeps the requested name, as the one SDL_ttf reports may be another of the font's names.
        if (entry) entry->family = family;
    }
    FcPatternDestroy(match);
    return entry.get();
}

// Byte length of the UTF-8 sequence starting at text[i] (1 for a stray byte).
std::size_t codePointLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Goes by the lead byte alone and does not check the bytes after it: 0xC3 gives 2, 0xE2 gives
    // 3, and a lone continuation byte gives 1.
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    // A sequence cut off by the end of the text is taken byte by byte.
    if (i + length > text.size()) length = 1;
    return length;
}

int measure(TTF_Font* font, const std::string& text) {
    if (text.empty()) return 0;
    int w = 0;
    int h = 0;
    // Text that cannot be measured counts as width 0, so it fits any box.
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

std::string trimTrailingSpaces(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return text;
}

// Draws straight-alpha RGBA pixels "over" the bitmap at (dx, dy).
void blendOver(BitmapData& target, const std::uint8_t* pixels, int width, int height, int pitch, int dx, int dy) {
    std::vector<std::uint8_t>& out = target.pixels();
    for (int row = 0; row < height; ++row) {
        const int ty = dy + row;
        if (ty < 0 || ty >= target.height()) continue;
        // Rows are pitch bytes apart, which can be more than width * 4.
        const std::uint8_t* src = pixels + static_cast<std::ptrdiff_t>(row) * pitch;
        for (int col = 0; col < width; ++col) {
            const int tx = dx + col;
            if (tx < 0 || tx >= target.width()) continue;
            const std::uint8_t* s = src + col * 4;
            const int a = s[3];
            if (a == 0) continue;
            std::uint8_t* d = &out[(static_cast<std::size_t>(ty) * static_cast<std::size_t>(target.width()) +
                                    static_cast<std::size_t>(tx)) * 4];
            const int da = d[3];
            // Alpha of the result: a = 128 over an opaque pixel gives 128 + 255 * 127 / 255 = 255;
            // over an empty pixel it stays 128.
            const int outA = a + da * (255 - a) / 255;
            for (int c = 0; c < 3; ++c) {
                // Each colour is weighted by its alpha, then divided by the result's alpha to make
                // it straight again. White at a = 128 over opaque black gives 255 * 128 / 255 =
                // 128. Over an empty pixel the source colour comes through unchanged.
                d[c] = outA == 0 ? 0 : static_cast<std::uint8_t>((s[c] * a + d[c] * da * (255 - a) / 255) / outA);
            }
            d[3] = static_cast<std::uint8_t>(outA);
        }
    }
}

int fontStyle(const TextRenderer::TextFormat& format) {
    int style = TTF_STYLE_NORMAL;
    // SDL_ttf synthesises a requested style that the face itself lacks.
    if (format.bold) style |= TTF_STYLE_BOLD;
    if (format.italic) style |= TTF_STYLE_ITALIC;
    if (format.underline) style |= TTF_STYLE_UNDERLINE;
    return style;
}

}  // namespace

TextRenderer::TextRenderer() = default;
TextRenderer::~TextRenderer() = default;

void TextRenderer::setTextFormat(const TextFormat& format) {
    mFormat = format;
    changed();
}

void TextRenderer::setWidth(double value) {
    mWidth = value;
    changed();
}

void TextRenderer::setHeight(double value) {
    mHeight = value;
    changed();
}

void TextRenderer::setMultiline(bool value) {
    mMultiline = value;
    changed();
}

void TextRenderer::setWordWrap(bool value) {
    mWordWrap = value;
    changed();
}

void TextRenderer::setEmbedFonts(bool value) {
    mEmbedFonts = value;
    changed();
}

void TextRenderer::setText(std::string_view text) {
    mText.assign(text);
    // Discards what setTextFormat() applied, so a format meant for the new text must be set after
    // it.
    mFormat = mDefaultFormat;
    changed();
}

double TextRenderer::textWidth() const {
    layout();
    return mTextWidth;
}

double TextRenderer::textHeight() const {
    layout();
    return mTextHeight;
}

std::string TextRenderer::fontFamily() const {
    layout();
    return mFace ? mFace->family : std::string();
}

std::vector<std::string> TextRenderer::embeddedFamilies() {
    std::vector<std::string> families;
    for (const auto& face : embeddedFaces()) families.push_back(face->family);
    return families;
}

const TextRenderer::Face* TextRenderer::chooseFace() const {
    // Embedded mode never turns to device fonts or the fallback: an unknown family gives null, and
    // layout() then yields no lines.
    if (mEmbedFonts) {
        const Face* plain = nullptr;
        for (const auto& face : embeddedFaces()) {
            if (!equalIgnoringCase(face->family, mFormat.font)) continue;
            if (face->bold == mFormat.bold && face->italic == mFormat.italic) return face.get();
            // Remembers the family's first face until a regular one replaces it. Asking for bold
            // where only italic and regular exist gives the regular face, on which the bold is
            // then synthesised.
            if (!plain || (!face->bold && !face->italic)) plain = face.get();
        }
        return plain;
    }
    if (const Face* device = deviceFace(mFormat.font, mFormat.bold, mFormat.italic)) return device;
    const auto& faces = embeddedFaces();
    // The first face is the fallback font, provided it could be opened.
    return faces.empty() ? nullptr : faces.front().get();
}

void TextRenderer::layout() const {
    if (mLaidOut) return;
    // Set before the early returns, so a layout that fails is not retried until a setter calls
    // changed(). The size is zeroed and the lines are cleared first, so nothing of the old layout
    // shows.
    mLaidOut = true;
    mLines.clear();
    mTextWidth = mTextHeight = 0;
    mFace = chooseFace();
    if (!mFace || mText.empty() || !std::isfinite(mFormat.size)) return;
    // Clamped before rounding, so the result is a whole size from 1 to 2048: 12.5 becomes 13, 0
    // becomes 1.
    mPixelSize = static_cast<int>(std::lround(std::clamp(mFormat.size, 1.0, 2048.0)));
    // The cast is needed because open() adds to the face's cache of sizes.
    TTF_Font* font = const_cast<Face*>(mFace)->open(mPixelSize);
    if (!font) return;
    // Style and kerning change the widths, so they must be set before anything is measured.
    TTF_SetFontStyle(font, fontStyle(mFormat));
    TTF_SetFontKerning(font, mFormat.kerning ? 1 : 0);
    mLineSkip = TTF_FontLineSkip(font);
    mFontHeight = TTF_FontHeight(font);

    const double innerWidth = mWidth - 2 * GUTTER;
    // INT_MAX stands for no wrapping. A box 100 wide leaves 96 pixels for text; one narrower than
    // its gutters still gets 1.
    const int wrapWidth = !mWordWrap ? INT_MAX : innerWidth >= INT_MAX ? INT_MAX : std::max(1, static_cast<int>(innerWidth));

    // Paragraphs end at a line feed, a carriage return or both together.
    std::vector<std::string> paragraphs(1);
    for (std::size_t i = 0; i < mText.size(); ++i) {
        const char c = mText[i];
        if ((c == '\r' || c == '\n') && mMultiline) {
            // Skips the line feed of a CR LF pair, which would otherwise add an empty paragraph.
            if (c == '\r' && i + 1 < mText.size() && mText[i + 1] == '\n') ++i;
            paragraphs.emplace_back();
        } else if (c == '\r' || c == '\n') {
            // In a single-line box each break character becomes a space, so CR LF gives two.
            paragraphs.back() += ' ';
        } else {
            paragraphs.back() += c;
        }
    }

    for (const std::string& paragraph : paragraphs) {
        // Words with their following blanks; a line breaks between them.
        std::vector<std::string> words;
        for (std::size_t i = 0; i < paragraph.size();) {
            // "ab  cd" splits into "ab  " and "cd"; a leading blank becomes a word of its own.
            // Each round takes at least one byte, so the loop ends.
            std::size_t end = i;
            while (end < paragraph.size() && paragraph[end] != ' ' && paragraph[end] != '\t') ++end;
            while (end < paragraph.size() && (paragraph[end] == ' ' || paragraph[end] == '\t')) ++end;
            words.push_back(paragraph.substr(i, end - i));
            i = end;
        }
        std::string line;
        const auto flush = [&] {
            std::string text = trimTrailingSpaces(line);
            mLines.push_back({text, measure(font, text)});
            line.clear();
        };
        for (const std::string& word : words) {
            // Measures the whole candidate line instead of adding up word widths, since kerning
            // can act across the join. Blanks at its end are left out, so they may hang over the
            // edge without forcing a break.
            if (measure(font, trimTrailingSpaces(line + word)) <= wrapWidth) {
                line += word;
                continue;
            }
            if (!line.empty()) flush();
            if (measure(font, trimTrailingSpaces(word)) <= wrapWidth) {
                line = word;
                continue;
            }
            // A word wider than the box breaks between characters.
            for (std::size_t i = 0; i < word.size();) {
                const std::size_t length = codePointLength(word, i);
                const std::string piece = word.substr(i, length);
                // An empty line takes its first character whatever the width, so even a 1-pixel
                // box makes progress. The last part stays in line, and the next word may join it.
                if (!line.empty() && measure(font, trimTrailingSpaces(line + piece)) > wrapWidth) flush();
                line += piece;
                i += length;
            }
        }
        // Runs for an empty paragraph too: in a multiline box "a", two line feeds and "b" give
        // three lines, the middle one empty.
        flush();
    }

    for (const Line& line : mLines) mTextWidth = std::max(mTextWidth, line.width);
    const bool anyText = mTextWidth > 0;
    // The last line counts its full height, the others the line distance: 3 lines with a skip of
    // 15 and a height of 14 give 2 * 15 + 14 = 44.
    mTextHeight = anyText ? static_cast<int>(mLines.size() - 1) * mLineSkip + mFontHeight : 0;
    // Text of nothing but blanks or breaks has width 0 and is treated as no text, so draw()
    // returns early.
    if (!anyText) mLines.clear();
}

void TextRenderer::draw(BitmapData& target, double tx, double ty) const {
    layout();
    if (mLines.empty() || !mFace) return;
    TTF_Font* font = const_cast<Face*>(mFace)->open(mPixelSize);
    if (!font) return;
    // Another renderer using the same face and size may have changed the shared font since
    // layout().
    TTF_SetFontStyle(font, fontStyle(mFormat));
    TTF_SetFontKerning(font, mFormat.kerning ? 1 : 0);

    std::optional<BitmapData> layer;
    // With filters set, the text goes to a layer of its own, so that they work on the text and not
    // on what the target already holds.
    if (!mFilters.empty()) layer.emplace(target.width(), target.height(), true, 0u);
    BitmapData& canvas = layer ? *layer : target;

    const SDL_Color color{static_cast<Uint8>((mFormat.color >> 16) & 0xFF), static_cast<Uint8>((mFormat.color >> 8) & 0xFF),
                          static_cast<Uint8>(mFormat.color & 0xFF), 0xFF};
    for (std::size_t k = 0; k < mLines.size(); ++k) {
        const Line& line = mLines[k];
        // An empty line has nothing to render, but its index k still moves the next line down.
        if (line.text.empty()) continue;
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.text.c_str(), color);
        if (!rendered) continue;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);  // R, G, B, A bytes
        SDL_FreeSurface(rendered);
        if (!rgba) continue;
        double x = GUTTER;
        // In a box 100 wide, a line of 40 starts at 2 + (96 - 40) / 2 = 30 when centred and at 100
        // - 2 - 40 = 58 when set right.
        if (mFormat.align == "center") x = GUTTER + (mWidth - 2 * GUTTER - line.width) / 2.0;
        else if (mFormat.align == "right") x = mWidth - GUTTER - line.width;
        const double y = GUTTER + static_cast<double>(k) * mLineSkip;
        SDL_LockSurface(rgba);
        // Rounded down with floor, because a plain cast would round negative positions towards
        // zero: -0.5 must give -1, not 0.
        blendOver(canvas, static_cast<const std::uint8_t*>(rgba->pixels), rgba->w, rgba->h, rgba->pitch,
                  static_cast<int>(std::floor(tx + x)), static_cast<int>(std::floor(ty + y)));
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
    }
    if (!layer) return;
    for (const auto& filter : mFilters) {
        if (filter) filter->apply(*layer);
    }
    // The layer already uses the target's coordinates, hence the offset 0, 0.
    blendOver(target, layer->pixels().data(), layer->width(), layer->height(), layer->width() * 4, 0, 0);
}

}  // namespace platform
