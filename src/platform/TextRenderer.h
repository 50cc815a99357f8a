#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class BitmapData;
class BitmapFilter;

// The platform's text renderer: one text box that lays out a text in a font
// (word wrap inside the box with a 2-pixel gutter on each side, line feeds
// and carriage returns as line breaks), measures it and draws it into a
// bitmap. Built on SDL2_ttf (FreeType, with HarfBuzz shaping where the
// library has it).
//
// Fonts: with embedFonts on, only the fonts embedded in the program are
// looked up, by family name (ignoring case): the fallback font Comfortaa and
// every embedded asset whose name ends in ".ttf" or ".otf". A family that is
// not embedded lays out nothing (textWidth and textHeight 0). With embedFonts
// off, a device font is taken only when fontconfig knows that very family;
// otherwise the embedded fallback font is used. Bold and italic use a face
// of the family with that style when there is one, else a synthesised style.
//
// Units: pixels. The format's size is the font's pixel size (rounded).
class TextRenderer {
public:
    struct TextFormat {
        std::string font = "Times New Roman";
        double size = 12.0;
        std::uint32_t color = 0x000000;  // 0xRRGGBB
        bool bold = false;
        bool italic = false;
        bool underline = false;
        std::string align = "left";  // "left", "center", "right"
        bool kerning = false;
    };

    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The format a text set later takes.
    void setDefaultTextFormat(const TextFormat& format) { mDefaultFormat = format; }
    [[nodiscard]] const TextFormat& defaultTextFormat() const { return mDefaultFormat; }
    // Applies the format to the whole current text (until the next setText).
    void setTextFormat(const TextFormat& format);
    [[nodiscard]] const TextFormat& textFormat() const { return mFormat; }

    void setWidth(double value);
    [[nodiscard]] double width() const { return mWidth; }
    void setHeight(double value);
    [[nodiscard]] double height() const { return mHeight; }
    // Kept for the callers' sake; the renderer always anti-aliases and is never selectable.
    void setAntiAliasType(std::string value) { mAntiAliasType = std::move(value); }
    void setSelectable(bool value) { mSelectable = value; }
    void setMultiline(bool value);
    void setWordWrap(bool value);
    void setEmbedFonts(bool value);
    [[nodiscard]] bool embedFonts() const { return mEmbedFonts; }
    // Applied in order to the drawn text.
    void setFilters(std::vector<std::shared_ptr<const BitmapFilter>> filters) { mFilters = std::move(filters); }
    // UTF-8. The text takes the default format.
    void setText(std::string_view text);
    [[nodiscard]] const std::string& text() const { return mText; }

    // The laid-out text's size without the gutters; 0 when nothing was laid out.
    [[nodiscard]] double textWidth() const;
    [[nodiscard]] double textHeight() const;
    // The family of the font the text is laid out in; empty when none.
    [[nodiscard]] std::string fontFamily() const;

    // Draws the box's text into the bitmap, the box's top-left corner at
    // (tx, ty) in bitmap pixels, "over" the pixels already there.
    void draw(BitmapData& target, double tx, double ty) const;

    // The embedded font families (fallback first).
    [[nodiscard]] static std::vector<std::string> embeddedFamilies();

    // platform-internal: one font face the renderer can open.
    struct Face;

private:
    struct Line {
        std::string text;
        int width = 0;
    };

    void changed() { mLaidOut = false; }
    void layout() const;
    [[nodiscard]] const Face* chooseFace() const;

    TextFormat mDefaultFormat;
    TextFormat mFormat;
    double mWidth = 100.0;
    double mHeight = 100.0;
    std::string mAntiAliasType = "normal";
    bool mSelectable = true;
    bool mMultiline = false;
    bool mWordWrap = false;
    bool mEmbedFonts = false;
    std::vector<std::shared_ptr<const BitmapFilter>> mFilters;
    std::string mText;

    // The layout of the current state; rebuilt on first use after a change.
    mutable bool mLaidOut = false;
    mutable const Face* mFace = nullptr;
    mutable int mPixelSize = 0;
    mutable std::vector<Line> mLines;
    mutable int mLineSkip = 0;
    mutable int mFontHeight = 0;
    mutable int mTextWidth = 0;
    mutable int mTextHeight = 0;
};

}  // namespace platform
