/*
 * Reads a font description into glyph records and lays text out with them. Both constructors make
 * the helper image first and then parse, since parsing may set the smoothing on that image.
 * createSprite and fillQuadBatch share arrangeChars, which works in the font's own units and
 * converts to the requested size at the end. The locations it returns belong to a pool inside the
 * font, so they must be used up before the next arrangement reuses them.
 */
#include "engine/text/BitmapFont.h"

#include "engine/display/Image.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/Error.h"
#include "engine/text/BitmapChar.h"
#include "engine/text/CharLocation.h"
#include "engine/text/MiniBitmapFont.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureSmoothing.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/VAlign.h"
#include "engine/utils/toInt32.h"
#include "platform/Log.h"
#include "platform/PlatformError.h"
#include "platform/XmlDocument.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The leading number of the text, so that a value with trailing text
// ("10.5px") still counts: blanks skipped, then the longest prefix that is a
// decimal literal (or "Infinity"); none gives not-a-number.
double parseFloatText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    // The sign is part of the slice given to strtod, so start is taken before the sign is skipped.
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (text.substr(i).starts_with("Infinity")) return text[start] == '-' ? -INFINITY : INFINITY;
    // Counts digits on both sides of the point, so "5." and ".5" are numbers while "." and "-" are
    // not.
    std::size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    if (digits == 0) return NaN;
    // The exponent is taken only if a digit follows it: "1e3" gives 1000, but "12em" stops before
    // the "e" and gives 12.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            i = j;
        }
    }
    // strtod needs a terminated string, hence the copy. Passing only the scanned slice also keeps
    // it from reading forms of its own: "0x10" arrives as "0".
    return std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
}

// The leading integer of the text: blanks skipped, an optional sign, then
// decimal digits, or hexadecimal ones after "0x"; reading stops at the first
// other character (a "." included); none gives not-a-number.
double parseIntText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int radix = 10;
    // A bare "0x" is consumed here and leaves no digits, so it gives not-a-number rather than 0.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        radix = 16;
        i += 2;
    }
    // Summing in a double keeps a long run of digits from overflowing an integer; narrowing is
    // left to the caller. "0x1F" goes 1, then 1 * 16 + 15 = 31.
    double value = 0.0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (radix == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) break;
        value = value * radix + digit;
    }
    if (digits == 0) return NaN;
    return negative ? -value : value;
}

// The first match in document order wins. The pointer refers into the element's own child list and
// lives only as long as that does.
const platform::XmlElement* firstChild(const platform::XmlElement& element, std::string_view name) {
    for (const platform::XmlElement& child : element.children) {
        if (child.name == name) return &child;
    }
    return nullptr;
}

// A null element and a missing attribute both read as empty text, so callers may pass on a failed
// firstChild lookup unchecked.
std::string attributeText(const platform::XmlElement* element, std::string_view name) {
    if (!element) return {};
    const std::string* text = element->attribute(name);
    return text ? *text : std::string();
}

// A missing attribute gives not-a-number, not 0.
double number(const platform::XmlElement* element, std::string_view name) {
    return parseFloatText(attributeText(element, name));
}

int integer(const platform::XmlElement* element, std::string_view name) {
    return toInt32(parseIntText(attributeText(element, name)));
}

// Turns the parser's platform error into an engine Error, so callers of the constructor meet one
// kind of failure for a malformed document.
platform::XmlElement parseDocument(std::string_view fontXml) {
    try {
        return platform::XmlDocument::parse(fontXml, "font document");
    } catch (const platform::PlatformError& e) {
        throw Error(std::string("Invalid font document: ") + e.what());
    }
}

}  // namespace

// With neither argument the built-in font supplies both texture and description. A texture without
// a description gives a font with no glyphs until addChar is called.
BitmapFont::BitmapFont(std::shared_ptr<Texture> texture, const platform::XmlElement* fontXml) {
    if (!texture && !fontXml) {
        texture = MiniBitmapFont::texture();
        fontXml = &MiniBitmapFont::xml();
    }
    mTexture = std::move(texture);
    mHelperImage = std::make_shared<Image>(mTexture);  // refuses a null texture
    if (fontXml) parseFontXml(*fontXml);
}

BitmapFont::BitmapFont(std::shared_ptr<Texture> texture, std::string_view fontXml)
    : mTexture(std::move(texture)) {
    // The tree may be local because parsing copies the name and the numbers out of it and keeps no
    // pointer into it.
    const platform::XmlElement document = parseDocument(fontXml);
    mHelperImage = std::make_shared<Image>(mTexture);
    parseFontXml(document);
}

BitmapFont::~BitmapFont() = default;

// Releases only the font texture; the glyph map and the record pool stay as they are.
void BitmapFont::dispose() {
    if (mTexture) mTexture->dispose();
}

// Divides the document's measures by the texture scale to get points: at scale 2, a size of 32
// becomes 16. Glyphs have to be read before kernings, which are stored in them.
void BitmapFont::parseFontXml(const platform::XmlElement& fontXml) {
    const double scale = mTexture->scale();
    const platform::Rectangle frame = mTexture->frame();
    const platform::XmlElement* info = firstChild(fontXml, "info");
    const platform::XmlElement* common = firstChild(fontXml, "common");

    mName = attributeText(info, "face");
    mSize = number(info, "size") / scale;
    mLineHeight = number(common, "lineHeight") / scale;
    mBaseline = number(common, "base") / scale;

    // Only the exact text "0" turns smoothing off; a missing attribute leaves the helper image's
    // setting alone.
    if (attributeText(info, "smooth") == "0") setSmoothing(TextureSmoothing::NONE);

    // arrangeChars divides by the size, so 0 is replaced by 16. A negative size keeps its
    // magnitude: -16 becomes 16.
    if (mSize <= 0.0) {
        platform::trace("[Engine] Warning: invalid font size in '" + mName + "' font.");
        mSize = mSize == 0.0 ? 16.0 : -mSize;
    }

    if (const platform::XmlElement* chars = firstChild(fontXml, "chars")) {
        for (const platform::XmlElement& charElement : chars->children) {
            if (charElement.name != "char") continue;
            const int id = integer(&charElement, "id");
            const double xOffset = number(&charElement, "xoffset") / scale;
            const double yOffset = number(&charElement, "yoffset") / scale;
            const double xAdvance = number(&charElement, "xadvance") / scale;
            // The glyph position is shifted by the texture's frame after scaling: x = 20 at scale
            // 2 with a frame x of -3 gives 7.
            const platform::Rectangle region(number(&charElement, "x") / scale + frame.x,
                                             number(&charElement, "y") / scale + frame.y,
                                             number(&charElement, "width") / scale,
                                             number(&charElement, "height") / scale);
            std::shared_ptr<Texture> glyphTexture = Texture::fromTexture(mTexture, region);
            addChar(id, std::make_shared<BitmapChar>(id, std::move(glyphTexture), xOffset, yOffset, xAdvance));
        }
    }

    if (const platform::XmlElement* kernings = firstChild(fontXml, "kernings")) {
        for (const platform::XmlElement& kerning : kernings->children) {
            if (kerning.name != "kerning") continue;
            const int first = integer(&kerning, "first");
            const int second = integer(&kerning, "second");
            const double amount = number(&kerning, "amount") / scale;
            // The amount is kept in the second glyph under the first one's id, because layout asks
            // the glyph being placed about its predecessor. A pair whose second glyph is not in
            // the font is dropped.
            if (BitmapChar* glyph = getChar(second)) glyph->addKerning(first, amount);
        }
    }
}

// The font keeps ownership; replacing the same id through addChar may end the returned glyph's
// life.
BitmapChar* BitmapFont::getChar(int charID) const {
    const auto it = mChars.find(charID);
    return it == mChars.end() ? nullptr : it->second.get();
}

// A repeated id replaces the earlier glyph, together with the kerning stored in it.
void BitmapFont::addChar(int charID, std::shared_ptr<BitmapChar> bitmapChar) {
    mChars[charID] = std::move(bitmapChar);
}

const std::string& BitmapFont::smoothing() const {
    return mHelperImage->smoothing();
}

// The helper image is the only place this setting is kept, so the image has to exist before the
// first call.
void BitmapFont::setSmoothing(std::string_view value) {
    mHelperImage->setSmoothing(value);
}

std::shared_ptr<Sprite> BitmapFont::createSprite(double width, double height, std::string_view text, double fontSize,
                                                 std::uint32_t color, std::string_view hAlign, std::string_view vAlign,
                                                 bool autoScale, bool kerning) {
    // The reference is to the font's own result list, which is read completely before anything
    // could arrange text again.
    const std::vector<CharLocation*>& locations =
        arrangeChars(width, height, text, fontSize, hAlign, vAlign, autoScale, kerning);
    auto sprite = std::make_shared<Sprite>();
    for (const CharLocation* location : locations) {
        std::shared_ptr<Image> image = location->bitmapChar->createImage();
        image->setX(location->x);
        image->setY(location->y);
        image->setScaleX(location->scale);
        image->setScaleY(location->scale);
        image->setColor(color);
        sprite->addChild(image);
    }
    return sprite;
}

// Passes the single helper image through all glyphs, adding it to the batch once per location, so
// no image is created per character.
void BitmapFont::fillQuadBatch(QuadBatch& quadBatch, double width, double height, std::string_view text,
                               double fontSize, std::uint32_t color, std::string_view hAlign, std::string_view vAlign,
                               bool autoScale, bool kerning) {
    const std::vector<CharLocation*>& locations =
        arrangeChars(width, height, text, fontSize, hAlign, vAlign, autoScale, kerning);
    mHelperImage->setColor(color);
    // Checked before the first quad is added, so a refused text leaves the batch untouched. Glyphs
    // without area, such as typical spaces, are not in the list and do not count.
    if (locations.size() > static_cast<std::size_t>(QuadBatch::MAX_NUM_QUADS))
        throw ArgumentError("Bitmap Font text is limited to 8192 characters.");
    for (const CharLocation* location : locations) {
        mHelperImage->setTexture(location->bitmapChar->texture());
        // Glyphs differ in size, so the image has to be refitted after each texture change or it
        // would keep the previous glyph's dimensions.
        mHelperImage->readjustSize();
        mHelperImage->setX(location->x);
        mHelperImage->setY(location->y);
        mHelperImage->setScaleX(location->scale);
        mHelperImage->setScaleY(location->scale);
        quadBatch.addImage(*mHelperImage, 1.0, nullptr);
    }
}

// Lines are kept as lists of (text index, record). The index of each record
// decides what an overflow moves to the next line: exactly the glyphs placed
// after the last white space, whatever missing characters lie between (they
// take no entry, so counting text positions instead would also take the
// space and then a visible glyph before it).
const std::vector<CharLocation*>& BitmapFont::arrangeChars(double width, double height, std::string_view text,
                                                           double fontSize, std::string_view hAlign,
                                                           std::string_view vAlign, bool autoScale, bool kerning) {
    // The index is a position in the UTF-16 units, not in the line, and the record is owned here
    // until it goes to the pool.
    struct Placed {
        int index;
        std::unique_ptr<CharLocation> record;
    };
    using Line = std::vector<Placed>;

    // Pointers from the previous call are dropped first, since their records are about to be taken
    // from the pool and overwritten.
    mResult.clear();
    if (text.empty()) return mResult;
    const std::u16string units = toCodeUnits(text);
    const int numChars = static_cast<int>(units.size());

    // A negative size is a multiple of the font's own size: -2 with a 16 point font gives -2 * -16
    // = 32.
    if (fontSize < 0) fontSize *= -mSize;

    std::vector<Line> lines;
    bool finished = false;
    double scale = 1.0;
    double containerWidth = 0.0;
    double containerHeight = 0.0;
    double currentY = 0.0;

    // Each round lays out the whole text at one size. With autoScale, a round that cannot place
    // everything is repeated one point smaller; the last try is the first size of 3 or less, and
    // whatever fits then is kept.
    while (!finished) {
        scale = fontSize / mSize;
        lines.clear();  // an abandoned attempt's records are dropped, not pooled
        // The box is converted to font units so that glyph metrics can be used unscaled: at scale
        // 2, a width of 200 becomes 100.
        containerWidth = width / scale;
        containerHeight = height / scale;
        currentY = 0.0;

        if (mLineHeight <= containerHeight) {
            // -1 means that the current line has no white space to break at.
            int lastWhiteSpace = -1;
            int lastCharID = -1;
            double currentX = 0.0;
            Line currentLine;

            for (int i = 0; i < numChars; ++i) {
                bool lineFull = false;
                const int charID = units[static_cast<std::size_t>(i)];
                // Lookup is per UTF-16 unit, so a character above U+FFFF is looked up as two
                // separate ids.
                const BitmapChar* glyph = getChar(charID);

                // Line break characters get no record. A carriage return followed by a newline
                // ends two lines, the second one empty.
                if (charID == CHAR_NEWLINE || charID == CHAR_CARRIAGE_RETURN) {
                    lineFull = true;
                } else if (!glyph) {
                    platform::trace("[Engine] Missing character: " + std::to_string(charID));
                } else {
                    if (charID == CHAR_SPACE || charID == CHAR_TAB) lastWhiteSpace = i;
                    // lastCharID is -1 at the start of a line. A missing character does not change
                    // it, so kerning then applies between the visible neighbours.
                    if (kerning) currentX += glyph->getKerning(lastCharID);

                    std::unique_ptr<CharLocation> record;
                    if (!mCharLocationPool.empty()) {
                        record = std::move(mCharLocationPool.back());
                        mCharLocationPool.pop_back();
                        // A pooled record still holds old values: glyph and position are
                        // overwritten here, the scale in the final loop.
                        record->bitmapChar = glyph;
                    } else {
                        record = std::make_unique<CharLocation>(glyph);
                    }
                    record->x = currentX + glyph->xOffset();
                    record->y = currentY + glyph->yOffset();
                    const double recordRight = record->x + glyph->width();
                    currentLine.push_back({i, std::move(record)});

                    currentX += glyph->xAdvance();
                    lastCharID = charID;

                    // In "ab cd" with "d" overflowing, i is 4 and the space is at 2: "c" and "d"
                    // are removed, i goes back to 2, and the loop resumes at "c" on the next line.
                    // Without white space only the overflowing glyph moves. If the space itself
                    // overflows, nothing is removed here and i stays on it.
                    if (recordRight > containerWidth) {
                        int numCharsToRemove = 1;
                        if (lastWhiteSpace == -1) {
                            currentLine.pop_back();
                        } else {
                            numCharsToRemove = i - lastWhiteSpace;
                            while (!currentLine.empty() && currentLine.back().index > lastWhiteSpace)
                                currentLine.pop_back();
                        }
                        if (currentLine.empty()) break;  // one glyph is wider than the box
                        i -= numCharsToRemove;
                        lineFull = true;
                    }
                }

                // Reaching the last unit is what marks the attempt as complete. After an overflow
                // that removed glyphs i is smaller, so those glyphs still get their line.
                if (i == numChars - 1) {
                    lines.push_back(std::move(currentLine));
                    finished = true;
                } else if (lineFull) {
                    lines.push_back(std::move(currentLine));
                    currentLine = Line();
                    // The space or tab the line was broken at does not show.
                    if (lastWhiteSpace == i && !lines.back().empty()) lines.back().pop_back();
                    // currentY is the top of the line just ended, so the next one needs two line
                    // heights from there. With a line height of 20 and a box of 50, the second
                    // line fits (40) and a third does not (60).
                    if (currentY + 2.0 * mLineHeight <= containerHeight) {
                        currentX = 0.0;
                        currentY += mLineHeight;
                        lastWhiteSpace = -1;
                        lastCharID = -1;
                    } else {
                        break;  // no room for another line: the rest is not shown
                    }
                }
            }
        }

        // A size that never becomes finite (or not-a-number) would retry forever.
        if (autoScale && !finished && fontSize > 3 && std::isfinite(fontSize)) fontSize -= 1;
        else finished = true;
    }

    // Vertical alignment moves the block by whole font units: two lines of 20 in a box of 50 end
    // at 40, so centring adds 5.
    const double bottom = currentY + mLineHeight;
    int yOffset = 0;
    if (vAlign == VAlign::BOTTOM) yOffset = toInt32(containerHeight - bottom);
    else if (vAlign == VAlign::CENTER) yOffset = toInt32((containerHeight - bottom) / 2.0);

    for (Line& line : lines) {
        if (line.empty()) continue;
        const CharLocation& last = *line.back().record;
        // Taking the offset off and adding the advance gives the pen position after the last
        // glyph, which serves as the line's width. In a box of 100, a line ending at 70 moves by
        // 30 to the right edge or by 15 to the centre.
        const double right = last.x - last.bitmapChar->xOffset() + last.bitmapChar->xAdvance();
        int xOffset = 0;
        if (hAlign == HAlign::RIGHT) xOffset = toInt32(containerWidth - right);
        else if (hAlign == HAlign::CENTER) xOffset = toInt32((containerWidth - right) / 2.0);

        for (Placed& placed : line) {
            CharLocation& record = *placed.record;
            // Here font units become points: x = 10 with an offset of 15 at scale 2 ends at 50.
            record.x = scale * (record.x + xOffset);
            record.y = scale * (record.y + yOffset);
            record.scale = scale;
            // Glyphs without area are left out of the result but still recycled. The stored
            // pointer stays valid when the record is moved to the pool, since only its ownership
            // changes hands.
            if (record.bitmapChar->width() > 0.0 && record.bitmapChar->height() > 0.0) mResult.push_back(&record);
            mCharLocationPool.push_back(std::move(placed.record));
        }
    }
    return mResult;
}

// Decodes UTF-8 into UTF-16 units, the form in which glyph ids are looked up. Bytes that do not
// form a valid sequence are kept as units of their own value, so malformed input never fails.
std::u16string BitmapFont::toCodeUnits(std::string_view text) {
    std::u16string units;
    // No sequence yields more units than it has bytes, so this one reservation is enough.
    units.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        }
        // A length of 0 marks a byte that cannot start a sequence. The bounds test must come
        // before the loop reads the following bytes.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            // Each following byte adds six bits: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9.
            if ((next & 0xC0) != 0x80) valid = false;
            else code = (code << 6) | (next & 0x3F);
        }
        if (valid && length > 1) {
            // Overlong forms, surrogates and codes past the last plane are not text.
            static constexpr char32_t MIN_CODE[] = {0, 0, 0x80, 0x800, 0x10000};
            // The table is indexed by sequence length. 0xC0 0x80 decodes to 0, below the 0x80
            // required of two bytes, and is rejected.
            if (code < MIN_CODE[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) valid = false;
        }
        // Only the lead byte is consumed, so a valid character beginning right after it is still
        // recognised.
        if (!valid) {
            units.push_back(lead);
            ++i;
            continue;
        }
        // Codes beyond 16 bits become a surrogate pair: 0x1F600 leaves 0xF600, which splits into
        // 0xD83D and 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
        i += static_cast<std::size_t>(length);
    }
    return units;
}

}  // namespace engine
