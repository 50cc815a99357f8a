/*
 * Displays a text in a box, either as glyph quads from a registered bitmap font or as a bitmap
 * drawn by the platform's text renderer. The font name decides between the two: a name found in
 * the engine's font registry takes the quad path, any other the bitmap path. Setters mostly just
 * record a value and mark the contents stale; the work happens in redraw, which rendering,
 * flattening and bounds queries trigger on demand. An invisible quad holds the box size, and with
 * auto size a redraw writes the measured size back into it. The bitmap path shares one renderer
 * between fields, so every rendering sets it up anew.
 */
#include "engine/text/TextField.h"

#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/QuadBatch.h"
#include "engine/display/Sprite.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/Error.h"
#include "engine/events/Event.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextFieldAutoSize.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/VAlign.h"
#include "engine/utils/toInt32.h"
#include "platform/BitmapData.h"
#include "platform/gpu/Context3DTextureFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine {

namespace {

// Stands for an unlimited extent during auto size. It must still fit a 32-bit integer, because
// autoScaleNativeTextField converts the renderer's size minus 4, here 2147483643, to one.
constexpr double LARGEST_INT = 2147483647.0;

// Gives the registry its case-insensitive keys. The cast to unsigned char is required, as
// std::tolower is undefined for negative values and bytes of a multi-byte UTF-8 character can be
// negative in a plain char.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Clears the shared renderer's text when a rendering ends, also by an error:
// it keeps no text between renderings.
class ClearTextOnExit {
public:
    explicit ClearTextOnExit(platform::TextRenderer& field) : mField(field) {}
    ~ClearTextOnExit() { mField.setText(""); }
    ClearTextOnExit(const ClearTextOnExit&) = delete;
    ClearTextOnExit& operator=(const ClearTextOnExit&) = delete;

private:
    platform::TextRenderer& mField;
};

}  // namespace

TextField::TextField(int width, int height, std::optional<std::string_view> text, std::string_view fontName,
                     double fontSize, std::uint32_t color, bool bold)
    : DisplayObjectContainer(SubclassTag{}),
      mFontSize(fontSize),
      mColor(color),
      mText(text ? std::string(*text) : std::string()),
      mBold(bold) {
    // The font name is applied as a change from "no font yet".
    mFontName.assign(fontName);
    // The built-in font is registered on first use. Registration needs a current engine with
    // context data, so without one this throws.
    if (mFontName == BitmapFont::MINI) {
        const FontMap* fonts = bitmapFonts(false);
        if (!fonts || !fonts->contains(mFontName)) registerBitmapFont(std::make_shared<BitmapFont>());
    }
    // The path is chosen from the registry as it is now. A font registered under this name later
    // does not switch an existing field, since registerBitmapFont touches no fields.
    mIsRenderedText = getBitmapFont(mFontName) == nullptr;
    markStale();

    // The box is a 1 x 1 quad scaled to the box's size: a scale always
    // reaches any size, while a quad made 0 wide could never be widened by
    // its width setter again (its measured width stays 0).
    mHitArea = std::make_shared<Quad>(1.0, 1.0, 0xffffff);
    mHitArea->setAlpha(0.0);
    setHitAreaWidth(width);
    setHitAreaHeight(height);
    addChild(mHitArea);

    // The listener is kept in a member so that dispose can remove exactly this one.
    mFlattenListener = makeListener([this] { onFlatten(); });
    addEventListener(Event::FLATTEN, mFlattenListener);
}

TextField::~TextField() = default;

void TextField::dispose() {
    if (mFlattenListener) removeEventListener(Event::FLATTEN, mFlattenListener);
    // The texture was created by this field for its own text, so the field has to free it.
    if (mImage && mImage->texture()) mImage->texture()->dispose();
    if (mQuadBatch) mQuadBatch->dispose();
    DisplayObjectContainer::dispose();
}

// A pending redraw is done when the flatten event arrives instead of waiting for the next render.
void TextField::onFlatten() {
    if (mRequiresRedraw) redraw();
}

void TextField::render(RenderSupport& support, double parentAlpha) {
    if (mRequiresRedraw) redraw();
    DisplayObjectContainer::render(support, parentAlpha);
}

platform::Rectangle TextField::getBounds(const DisplayObject* targetSpace, platform::Rectangle* result) const {
    // Bounds are a query, but they need current contents: an auto-sized box
    // only knows its size after the text has been laid out.
    if (mRequiresRedraw) const_cast<TextField*>(this)->redraw();
    // Only the box counts: glyphs that reach beyond it do not enlarge the bounds.
    return mHitArea->getBounds(targetSpace, result);
}

void TextField::redraw() {
    if (!mRequiresRedraw) return;
    if (mIsRenderedText) createRenderedContents();
    else createComposedContents();
    // The border follows the contents because auto size may just have changed the box it is drawn
    // around.
    updateBorder();
    // Cleared last, so that a redraw that throws leaves the field stale and the next use tries
    // again.
    mRequiresRedraw = false;
}

// --- composed path -------------------------------------------------------------

void TextField::createComposedContents() {
    // An image is left over when the field used the bitmap path before. Its texture is disposed
    // first, while the image still leads to it.
    if (mImage) {
        if (mImage->texture()) mImage->texture()->dispose();
        mImage->removeFromParent(true);
        mImage.reset();
    }
    if (!mQuadBatch) {
        mQuadBatch = std::make_shared<QuadBatch>();
        mQuadBatch->setTouchable(false);
        addChild(mQuadBatch);
    } else {
        // fillQuadBatch appends, so without the reset the old glyphs would stay below the new
        // ones.
        mQuadBatch->reset();
    }

    // The font is looked up again at each redraw, as it may have been unregistered since the path
    // was chosen.
    const std::shared_ptr<BitmapFont> bitmapFont = getBitmapFont(mFontName);
    if (!bitmapFont) throw Error("Bitmap font not registered: " + mFontName);

    double width = mHitArea->width();
    double height = mHitArea->height();
    std::string hAlign = mHAlign;
    std::string vAlign = mVAlign;
    // An unlimited width keeps lines from wrapping. Left alignment has to go with it: centred in
    // that width, the glyphs would land about a billion points to the right.
    if (isHorizontalAutoSize()) {
        width = LARGEST_INT;
        hAlign = HAlign::LEFT;
    }
    if (isVerticalAutoSize()) {
        height = LARGEST_INT;
        vAlign = VAlign::TOP;
    }

    bitmapFont->fillQuadBatch(*mQuadBatch, width, height, mText, mFontSize, mColor, hAlign, vAlign, mAutoScale,
                              mKerning);
    mQuadBatch->setBatchable(mBatchable);

    // With auto size the box runs from 0 to the far edge of the glyphs, so glyphs from x = 1 to x
    // = 41 make it 41 wide, not 40.
    if (mAutoSize != TextFieldAutoSize::NONE) {
        platform::Rectangle& bounds = mTextBounds ? *mTextBounds : mTextBounds.emplace();
        (void)mQuadBatch->getBounds(mQuadBatch.get(), &bounds);
        if (isHorizontalAutoSize()) setHitAreaWidth(bounds.x + bounds.width);
        if (isVerticalAutoSize()) setHitAreaHeight(bounds.y + bounds.height);
    } else {
        // Dropping the old bounds makes textBounds measure the new glyphs when it is next asked.
        mTextBounds.reset();
    }
}

// --- rendered path -------------------------------------------------------------

void TextField::createRenderedContents() {
    // The counterpart of the cleanup in createComposedContents: a field shows either quads or an
    // image, not both.
    if (mQuadBatch) {
        mQuadBatch->removeFromParent(true);
        mQuadBatch.reset();
    }
    if (!mTextBounds) mTextBounds.emplace();

    const double scale = Engine::currentContentScaleFactor();
    std::shared_ptr<platform::BitmapData> bitmap = renderText(scale, *mTextBounds);
    // The platform offers the 16-bit packed format: half the memory of "bgra".
    const char* format = platform::Context3DTextureFormat::BGRA_PACKED;

    // The box takes the size of the bitmap, which auto size may have changed and which is a whole
    // number of pixels. At scale 2, a bitmap 200 pixels wide gives a box of 100 points.
    setHitAreaWidth(bitmap->width() / scale);
    setHitAreaHeight(bitmap->height() / scale);

    std::shared_ptr<Texture> texture = Texture::fromBitmapData(bitmap, false, false, scale, format);
    ConcreteTexture* root = texture->root();
    // After a context loss the text is rendered again (at the scale of its
    // creation, with the field's state of that moment) instead of keeping
    // the bitmap in memory.
    std::weak_ptr<EventDispatcher> self = weak_from_this();
    // The weak reference keeps the texture from prolonging the field's life; once the field is
    // gone, nothing is uploaded. The root is captured as a plain pointer because the handler is
    // stored in the root itself.
    root->setOnRestore([self, scale, root] {
        auto field = std::dynamic_pointer_cast<TextField>(self.lock());
        if (!field) return;
        if (!field->mTextBounds) field->mTextBounds.emplace();
        root->uploadBitmapData(*field->renderText(scale, *field->mTextBounds));
    });
    bitmap.reset();

    if (!mImage) {
        mImage = std::make_shared<Image>(texture);
        mImage->setTouchable(false);
        addChild(mImage);
    } else {
        if (mImage->texture()) mImage->texture()->dispose();
        mImage->setTexture(texture);
        // The new texture can differ in size from the old one, and the image does not follow that
        // by itself.
        mImage->readjustSize();
    }
}

// Does nothing here. renderText calls it after the text is set and before auto scaling and
// measuring, so changes made to the renderer at this point are included in the final size.
void TextField::formatText(platform::TextRenderer&, platform::TextRenderer::TextFormat&) {}

// Works in pixels throughout, with box and font size multiplied by scale, and converts only the
// resulting text bounds back to points. The box itself is not changed; createRenderedContents does
// that from the bitmap's size.
std::shared_ptr<platform::BitmapData> TextField::renderText(double scale, platform::Rectangle& resultTextBounds) {
    double width = mHitArea->width() * scale;
    double height = mHitArea->height() * scale;
    std::string hAlign = mHAlign;
    std::string vAlign = mVAlign;
    if (isHorizontalAutoSize()) {
        width = LARGEST_INT;
        hAlign = HAlign::LEFT;
    }
    if (isVerticalAutoSize()) {
        height = LARGEST_INT;
        vAlign = VAlign::TOP;
    }

    platform::TextRenderer::TextFormat format;
    format.font = mFontName;
    format.size = mFontSize * scale;
    format.color = mColor;
    format.bold = mBold;
    format.italic = mItalic;
    format.underline = mUnderline;
    format.align = hAlign;
    format.kerning = mKerning;

    platform::TextRenderer& textField = nativeTextField();
    ClearTextOnExit clearText(textField);
    textField.setDefaultTextFormat(format);
    textField.setWidth(width);
    textField.setHeight(height);
    textField.setAntiAliasType("advanced");
    textField.setSelectable(false);
    textField.setMultiline(true);
    textField.setWordWrap(true);
    textField.setText(mText);
    textField.setEmbedFonts(true);
    // The shared renderer still has the filters of the field rendered before, so a field without
    // filters must set an empty list.
    textField.setFilters(mNativeFilters ? *mNativeFilters : NativeFilters());

    // Embedded fonts first; device fonts when no embedded one laid anything out.
    if (textField.textWidth() == 0.0 || textField.textHeight() == 0.0) textField.setEmbedFonts(false);

    formatText(textField, format);
    if (mAutoScale) autoScaleNativeTextField(textField);

    // Measured only now, because formatText and auto scaling can both change the size of the text.
    const double textWidth = textField.textWidth();
    const double textHeight = textField.textHeight();
    if (isHorizontalAutoSize()) {
        // Leaves room for the gutter and rounds up to whole pixels: a text 40.2 wide gives 45.2
        // and so a width of 46.
        width = std::ceil(textWidth + 5);
        textField.setWidth(width);
    }
    if (isVerticalAutoSize()) {
        height = std::ceil(textHeight + 4);
        textField.setHeight(height);
    }
    // (Also catches a size that is not a number.)
    if (!(width >= 1)) width = 1;
    if (!(height >= 1)) height = 1;

    // The 2s are the renderer's gutter.
    double textOffsetX = 0.0;
    if (hAlign == HAlign::LEFT) textOffsetX = 2;
    else if (hAlign == HAlign::CENTER) textOffsetX = (width - textWidth) / 2.0;
    else if (hAlign == HAlign::RIGHT) textOffsetX = width - textWidth - 2;
    // In a box 50 high, a text 20 high starts at 2 for top, 15 for center and 28 for bottom. The
    // renderer already places text 2 down, so the draw call shifts by 0, 13 and 26.
    double textOffsetY = 0.0;
    if (vAlign == VAlign::TOP) textOffsetY = 2;
    else if (vAlign == VAlign::CENTER) textOffsetY = (height - textHeight) / 2.0;
    else if (vAlign == VAlign::BOTTOM) textOffsetY = height - textHeight - 2;

    auto bitmap = std::make_shared<platform::BitmapData>(toInt32(width), toInt32(height), true, 0u);
    // The horizontal place is the renderer's own alignment; the vertical one is this shift.
    textField.draw(*bitmap, 0.0, toInt32(textOffsetY) - 2);

    resultTextBounds.setTo(textOffsetX / scale, textOffsetY / scale, textWidth / scale, textHeight / scale);
    return bitmap;
}

// Lowers the font size in steps of 1 until the text fits inside the gutter. The first pass applies
// the unchanged size, and sizes of 4 or less are not applied: starting at 12, the last one tried
// is 5, and a text that is still too large then stays so.
void TextField::autoScaleNativeTextField(platform::TextRenderer& textField) {
    double size = textField.defaultTextFormat().size;
    const int maxHeight = toInt32(textField.height() - 4);
    const int maxWidth = toInt32(textField.width() - 4);
    while (textField.textWidth() > maxWidth || textField.textHeight() > maxHeight) {
        if (size <= 4) break;
        platform::TextRenderer::TextFormat format = textField.defaultTextFormat();
        format.size = size;
        textField.setTextFormat(format);
        size -= 1;
    }
}

// One renderer, created on first use, serves all fields. Its settings outlive a rendering, so
// renderText has to set each property it depends on, and two renderings must not overlap.
platform::TextRenderer& TextField::nativeTextField() {
    static platform::TextRenderer sNativeTextField;
    return sNativeTextField;
}

// --- border ------------------------------------------------------------------

void TextField::setBorder(bool value) {
    // Setting the current state again changes nothing, so no second border is added.
    if (value && !mBorder) {
        mBorder = std::make_shared<Sprite>();
        addChild(mBorder);
        // The child order is a contract with updateBorder: top, right, bottom, left.
        for (int i = 0; i < 4; ++i) mBorder->addChild(std::make_shared<Quad>(1.0, 1.0));
        updateBorder();
    } else if (!value && mBorder) {
        mBorder->removeFromParent(true);
        mBorder.reset();
    }
}

void TextField::updateBorder() {
    if (!mBorder) return;
    const double width = mHitArea->width();
    const double height = mHitArea->height();
    const auto line = [this](int index) { return std::static_pointer_cast<Quad>(mBorder->getChildAt(index)); };
    const std::shared_ptr<Quad> topLine = line(0);
    const std::shared_ptr<Quad> rightLine = line(1);
    const std::shared_ptr<Quad> bottomLine = line(2);
    const std::shared_ptr<Quad> leftLine = line(3);

    topLine->setWidth(width);
    topLine->setHeight(1);
    bottomLine->setWidth(width);
    bottomLine->setHeight(1);
    leftLine->setWidth(1);
    leftLine->setHeight(height);
    rightLine->setWidth(1);
    rightLine->setHeight(height);
    // The lines lie inside the box, so in a box 100 wide the right line covers 99 to 100.
    rightLine->setX(width - 1);
    bottomLine->setY(height - 1);
    topLine->setColor(mColor);
    rightLine->setColor(mColor);
    bottomLine->setColor(mColor);
    leftLine->setColor(mColor);
}

// --- properties ----------------------------------------------------------------

bool TextField::isHorizontalAutoSize() const {
    return mAutoSize == TextFieldAutoSize::HORIZONTAL || mAutoSize == TextFieldAutoSize::BOTH_DIRECTIONS;
}

bool TextField::isVerticalAutoSize() const {
    return mAutoSize == TextFieldAutoSize::VERTICAL || mAutoSize == TextFieldAutoSize::BOTH_DIRECTIONS;
}

// The bitmap path and auto size store the bounds during the redraw. For other bitmap font texts
// they are measured on the first call and kept until the next redraw drops them.
platform::Rectangle TextField::textBounds() {
    if (mRequiresRedraw) redraw();
    if (!mTextBounds) mTextBounds = mQuadBatch ? mQuadBatch->getBounds(mQuadBatch.get()) : platform::Rectangle();
    return *mTextBounds;
}

// The quad is 1 x 1, so its scale is the size in points. This does not mark the contents stale,
// which lets a redraw adjust the box without asking for another redraw.
void TextField::setHitAreaWidth(double value) {
    mHitArea->setScaleX(value);
}

void TextField::setHitAreaHeight(double value) {
    mHitArea->setScaleY(value);
}

// Resizes the box and has the text laid out again rather than stretching it. A horizontally
// auto-sized field replaces the value at the next redraw.
void TextField::setWidth(double value) {
    setHitAreaWidth(value);
    markStale();
}

void TextField::setHeight(double value) {
    setHitAreaHeight(value);
    markStale();
}

// No value counts as an empty text. Setting the same text again returns early and spares a new
// layout or rendering.
void TextField::setText(std::optional<std::string_view> value) {
    const std::string_view text = value ? *value : std::string_view();
    if (mText == text) return;
    mText.assign(text);
    markStale();
}

void TextField::setFontName(std::string_view value) {
    if (mFontName == value) return;
    if (value == BitmapFont::MINI) {
        const FontMap* fonts = bitmapFonts(false);
        if (!fonts || !fonts->contains(std::string(value))) registerBitmapFont(std::make_shared<BitmapFont>());
    }
    mFontName.assign(value);
    markStale();
    // Looked up after the built-in font has been registered, otherwise its first use would take
    // the bitmap path. Contents of the previous path are removed by the next redraw.
    mIsRenderedText = getBitmapFont(value) == nullptr;
}

void TextField::setFontSize(double value) {
    change(mFontSize, value);
}

void TextField::setColor(std::uint32_t value) {
    change(mColor, value);
}

void TextField::setHAlign(std::string_view value) {
    // Checked before anything is assigned, so a refused value leaves the field as it was.
    if (!HAlign::isValid(value)) throw ArgumentError("Invalid horizontal align: " + std::string(value));
    change(mHAlign, value);
}

void TextField::setVAlign(std::string_view value) {
    if (!VAlign::isValid(value)) throw ArgumentError("Invalid vertical align: " + std::string(value));
    change(mVAlign, value);
}

void TextField::setBold(bool value) {
    change(mBold, value);
}

void TextField::setItalic(bool value) {
    change(mItalic, value);
}

void TextField::setUnderline(bool value) {
    change(mUnderline, value);
}

void TextField::setKerning(bool value) {
    change(mKerning, value);
}

void TextField::setAutoScale(bool value) {
    change(mAutoScale, value);
}

void TextField::setAutoSize(std::string_view value) {
    change(mAutoSize, value);
}

// Passed straight to an existing batch, as the glyphs do not depend on it. A batch created later
// receives the stored value in createComposedContents.
void TextField::setBatchable(bool value) {
    mBatchable = value;
    if (mQuadBatch) mQuadBatch->setBatchable(value);
}

// Depends on the current font: the call is refused while the field uses a bitmap font, even for
// clearing the filters.
void TextField::setNativeFilters(std::optional<NativeFilters> value) {
    if (!mIsRenderedText) throw Error("The TextField.nativeFilters property cannot be used on Bitmap fonts.");
    mNativeFilters = std::move(value);
    markStale();
}

// --- registry ------------------------------------------------------------------

TextField::FontMap* TextField::bitmapFonts(bool create) {
    // The registry lives in the context data of the current engine, so fields find only fonts
    // registered there. The result is null without an engine or its data, and also when no
    // registry exists and create is false.
    Engine* engine = Engine::current();
    Engine::ContextData* data = engine ? engine->contextData() : nullptr;
    if (!data) return nullptr;
    if (const auto it = data->find(BITMAP_FONT_DATA_NAME); it != data->end()) {
        // The cast gives null if the entry holds another type; with create set, that entry is then
        // replaced by a new registry.
        if (const auto* map = std::any_cast<std::shared_ptr<FontMap>>(&it->second)) return map->get();
    }
    if (!create) return nullptr;
    auto map = std::make_shared<FontMap>();
    (*data)[BITMAP_FONT_DATA_NAME] = map;
    return map.get();
}

// Stores the font under the lower-case name but returns the name as given: "Title" is stored as
// "title" and returned as "Title". An earlier font with the same key is replaced without being
// disposed.
std::string TextField::registerBitmapFont(std::shared_ptr<BitmapFont> bitmapFont, std::optional<std::string_view> name) {
    if (!bitmapFont) throw ArgumentError("Bitmap font cannot be null");
    FontMap* fonts = bitmapFonts(true);
    if (!fonts) throw Error("Bitmap fonts need a current engine");
    // The name has to be read before the font is moved into the map.
    std::string given = name ? std::string(*name) : bitmapFont->name();
    (*fonts)[lowerCase(given)] = std::move(bitmapFont);
    return given;
}

// An unknown name is ignored. Fields that still use the removed font keep their quads until their
// next redraw, which throws unless a font is registered under that name again.
void TextField::unregisterBitmapFont(std::string_view name, bool dispose) {
    FontMap* fonts = bitmapFonts(false);
    if (!fonts) return;
    const auto it = fonts->find(lowerCase(name));
    if (it == fonts->end()) return;
    // Disposed before the erase, which may release the last reference to the font.
    if (dispose && it->second) it->second->dispose();
    fonts->erase(it);
}

// Null is an ordinary answer here: it is what sends a field down the bitmap path.
std::shared_ptr<BitmapFont> TextField::getBitmapFont(std::string_view name) {
    FontMap* fonts = bitmapFonts(false);
    if (!fonts) return nullptr;
    const auto it = fonts->find(lowerCase(name));
    return it == fonts->end() ? nullptr : it->second;
}

}  // namespace engine
