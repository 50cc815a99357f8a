#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
struct XmlElement;
}

namespace engine {

class BitmapChar;
class CharLocation;
class Image;
class QuadBatch;
class Sprite;
class Texture;

// A font whose glyphs are regions of one texture, read from a font document
// (the XML flavour of the BMFont format: `info`, `common`, `chars/char`,
// `kernings/kerning`), and the layout of texts in it: line breaks at spaces,
// tabs and line feeds, breaking of over-long words, kerning, shrinking until
// the text fits (auto scale) and alignment in a box.
//
// Units: lengths in the document are pixels of the texture image; the font
// divides them by the texture's scale, so everything here is in points. A
// font size below 0 is a multiple of the native size (-1: the native size).
//
// Layout records come from the font's pool and are valid until the next
// layout with the same font; one image is re-pointed at each glyph when a
// quad batch is filled, so a steady text allocates nothing per glyph.
class BitmapFont {
public:
    static constexpr int NATIVE_SIZE = -1;
    static constexpr const char* MINI = "mini";
    static constexpr int CHAR_SPACE = 32;
    static constexpr int CHAR_TAB = 9;
    static constexpr int CHAR_NEWLINE = 10;
    static constexpr int CHAR_CARRIAGE_RETURN = 13;

    // Neither texture nor document: the built-in font "mini". A document with
    // a null texture is refused (ArgumentError "Texture cannot be null"); a
    // texture without a document gives a font without glyphs.
    explicit BitmapFont(std::shared_ptr<Texture> texture = nullptr, const platform::XmlElement* fontXml = nullptr);
    // The document as text; Error "Invalid font document: <reason>" when it
    // does not parse.
    BitmapFont(std::shared_ptr<Texture> texture, std::string_view fontXml);
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Disposes the font texture (the glyph regions with it).
    void dispose();
    // Null when the font has no glyph for the code.
    [[nodiscard]] BitmapChar* getChar(int charID) const;
    // Replaces an earlier glyph of the same code.
    void addChar(int charID, std::shared_ptr<BitmapChar> bitmapChar);

    // A new sprite with one image per visible glyph of the laid-out text.
    [[nodiscard]] std::shared_ptr<Sprite> createSprite(double width, double height, std::string_view text,
                                                       double fontSize = -1, std::uint32_t color = 0xffffff,
                                                       std::string_view hAlign = "center",
                                                       std::string_view vAlign = "center", bool autoScale = true,
                                                       bool kerning = true);
    // Appends one quad per visible glyph to the batch (which is not reset).
    // ArgumentError "Bitmap Font text is limited to 8192 characters." when
    // more glyphs than a batch holds would be appended; nothing is appended then.
    void fillQuadBatch(QuadBatch& quadBatch, double width, double height, std::string_view text,
                       double fontSize = -1, std::uint32_t color = 0xffffff, std::string_view hAlign = "center",
                       std::string_view vAlign = "center", bool autoScale = true, bool kerning = true);

    [[nodiscard]] const std::string& name() const { return mName; }
    [[nodiscard]] double size() const { return mSize; }
    [[nodiscard]] double lineHeight() const { return mLineHeight; }
    void setLineHeight(double value) { mLineHeight = value; }
    [[nodiscard]] const std::string& smoothing() const;
    // ArgumentError "Invalid smoothing mode: <value>" for an unknown name.
    void setSmoothing(std::string_view value);
    [[nodiscard]] double baseline() const { return mBaseline; }
    [[nodiscard]] const std::shared_ptr<Texture>& texture() const { return mTexture; }

    // The text as UTF-16 code units, the units the layout walks (a code
    // outside the basic plane becomes its two surrogates). Invalid UTF-8
    // bytes stand for themselves (Latin-1).
    [[nodiscard]] static std::u16string toCodeUnits(std::string_view text);

private:
    void parseFontXml(const platform::XmlElement& fontXml);
    // The layout: the visible glyphs in text order. Pool records; valid until
    // the next layout with this font.
    const std::vector<CharLocation*>& arrangeChars(double width, double height, std::string_view text,
                                                   double fontSize = -1, std::string_view hAlign = "center",
                                                   std::string_view vAlign = "center", bool autoScale = true,
                                                   bool kerning = true);

    std::shared_ptr<Texture> mTexture;
    std::map<int, std::shared_ptr<BitmapChar>> mChars;
    std::string mName = "unknown";
    double mSize = 14.0;
    double mLineHeight = 14.0;
    double mBaseline = 14.0;
    std::shared_ptr<Image> mHelperImage;  // re-pointed at each glyph; holds the font's smoothing
    std::vector<std::unique_ptr<CharLocation>> mCharLocationPool;  // spare records, taken from the end
    std::vector<CharLocation*> mResult;  // the last layout's records (owned by the pool)
};

}  // namespace engine
