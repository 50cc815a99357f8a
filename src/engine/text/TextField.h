#pragma once

#include "engine/display/DisplayObjectContainer.h"
#include "engine/events/EventListener.h"
#include "platform/TextRenderer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class BitmapData;
class BitmapFilter;
}  // namespace platform

namespace engine {

class BitmapFont;
class Image;
class Quad;
class QuadBatch;
class Sprite;

// A text box: one string in one font, colour and alignment inside a box of a
// fixed (or automatically grown) size. Two ways of drawing, chosen by the
// font name when it is set:
//   - composed: a bitmap font is registered under the name (case ignored);
//     the text is laid out into glyph quads collected in one QuadBatch child;
//   - rendered: otherwise the platform's text renderer draws the text into a
//     bitmap, which becomes the texture of one Image child.
// Every property change only marks the field stale; the contents are rebuilt
// once, just before they are needed (render, bounds, an ancestor's
// flattening, redraw()).
//
// Children, in the order they were added: the hit area (an invisible quad of
// the box's size; it takes the touches and gives the bounds), the border
// sprite when switched on, then the content object, added at its first
// redraw. Units: points.
//
// The registry of bitmap fonts by name lives in the current engine's
// per-context data, so fonts registered with one engine are not seen by
// another engine on another GPU context.
class TextField : public DisplayObjectContainer {
public:
    static constexpr const char* BITMAP_FONT_DATA_NAME = "engine.display.TextField.BitmapFonts";
    using NativeFilters = std::vector<std::shared_ptr<const platform::BitmapFilter>>;

    // text: nullopt stands for no text (the empty string).
    TextField(int width, int height, std::optional<std::string_view> text, std::string_view fontName = "Verdana",
              double fontSize = 12, std::uint32_t color = 0, bool bold = false);
    ~TextField() override;

    // Removes the "flatten" listener, disposes the content (the image with
    // its texture, or the quad batch), then the children.
    void dispose() override;
    // The hit area's bounds (the box); redraws first if stale. The text may
    // draw outside them.
    [[nodiscard]] platform::Rectangle getBounds(const DisplayObject* targetSpace,
                                                platform::Rectangle* result = nullptr) const override;
    void render(RenderSupport& support, double parentAlpha) override;
    // Builds what it draws while rendering: cannot tell beforehand.
    [[nodiscard]] bool appendRenderState(std::vector<std::uint64_t>&) const override { return false; }
    // Set the box's size (not a scale); mark the field stale even when unchanged.
    void setWidth(double value) override;
    void setHeight(double value) override;

    // Rebuilds the contents now if the field is stale. Errors of the rebuild
    // (an unregistered font, too many glyphs, the platform renderer's) leave
    // the field stale.
    virtual void redraw();

    [[nodiscard]] virtual bool isHorizontalAutoSize() const;
    [[nodiscard]] virtual bool isVerticalAutoSize() const;
    // Where the text lies inside the box (a copy); redraws first if stale.
    [[nodiscard]] virtual platform::Rectangle textBounds();

    [[nodiscard]] const std::string& text() const { return mText; }
    virtual void setText(std::optional<std::string_view> value);
    [[nodiscard]] const std::string& fontName() const { return mFontName; }
    virtual void setFontName(std::string_view value);
    [[nodiscard]] double fontSize() const { return mFontSize; }
    virtual void setFontSize(double value);
    [[nodiscard]] std::uint32_t color() const { return mColor; }
    virtual void setColor(std::uint32_t value);
    [[nodiscard]] const std::string& hAlign() const { return mHAlign; }
    // ArgumentError "Invalid horizontal align: <value>".
    virtual void setHAlign(std::string_view value);
    [[nodiscard]] const std::string& vAlign() const { return mVAlign; }
    // ArgumentError "Invalid vertical align: <value>".
    virtual void setVAlign(std::string_view value);
    [[nodiscard]] bool border() const { return mBorder != nullptr; }
    virtual void setBorder(bool value);
    [[nodiscard]] bool bold() const { return mBold; }
    virtual void setBold(bool value);
    [[nodiscard]] bool italic() const { return mItalic; }
    virtual void setItalic(bool value);
    [[nodiscard]] bool underline() const { return mUnderline; }
    virtual void setUnderline(bool value);
    [[nodiscard]] bool kerning() const { return mKerning; }
    virtual void setKerning(bool value);
    [[nodiscard]] bool autoScale() const { return mAutoScale; }
    virtual void setAutoScale(bool value);
    [[nodiscard]] const std::string& autoSize() const { return mAutoSize; }
    // Any text is accepted; the TextFieldAutoSize names have an effect.
    virtual void setAutoSize(std::string_view value);
    [[nodiscard]] bool batchable() const { return mBatchable; }
    virtual void setBatchable(bool value);
    [[nodiscard]] const std::optional<NativeFilters>& nativeFilters() const { return mNativeFilters; }
    // Error "The TextField.nativeFilters property cannot be used on Bitmap
    // fonts." on the composed path.
    virtual void setNativeFilters(std::optional<NativeFilters> value);

    // Whether the field draws through the platform's text renderer.
    [[nodiscard]] bool isRenderedText() const { return mIsRenderedText; }
    [[nodiscard]] bool requiresRedraw() const { return mRequiresRedraw; }
    // The content objects (null when the other path is in use or before the first redraw).
    [[nodiscard]] const std::shared_ptr<Image>& image() const { return mImage; }
    [[nodiscard]] const std::shared_ptr<QuadBatch>& quadBatch() const { return mQuadBatch; }
    [[nodiscard]] const std::shared_ptr<Quad>& hitArea() const { return mHitArea; }

    // --- the bitmap-font registry (needs a current engine) -------------
    // Stores the font under the lower-cased name (the font's own name when
    // none is given), replacing an earlier one; returns the name as given.
    // Error "Bitmap fonts need a current engine" without one.
    static std::string registerBitmapFont(std::shared_ptr<BitmapFont> bitmapFont,
                                          std::optional<std::string_view> name = std::nullopt);
    static void unregisterBitmapFont(std::string_view name, bool dispose = true);
    // Null when none is registered under the name (or there is no engine).
    [[nodiscard]] static std::shared_ptr<BitmapFont> getBitmapFont(std::string_view name);

protected:
    virtual void onFlatten();
    virtual void createRenderedContents();
    // Called after the text is set and before auto scaling; a subclass may
    // format parts of the text here.
    virtual void formatText(platform::TextRenderer& textField, platform::TextRenderer::TextFormat& textFormat);
    // Renders the text into a new bitmap (pixels = points x scale) and
    // writes where the text lies, in points, into resultTextBounds.
    virtual std::shared_ptr<platform::BitmapData> renderText(double scale, platform::Rectangle& resultTextBounds);
    // Lowers the renderer's font size until the text fits its box (5 at least).
    virtual void autoScaleNativeTextField(platform::TextRenderer& textField);
    virtual void createComposedContents();
    virtual void updateBorder();

private:
    using FontMap = std::map<std::string, std::shared_ptr<BitmapFont>>;
    [[nodiscard]] static FontMap* bitmapFonts(bool create);
    [[nodiscard]] static platform::TextRenderer& nativeTextField();
    void markStale() { mRequiresRedraw = true; }
    // Stores a changed property and asks for a redraw; an equal value changes nothing.
    template <typename Field, typename Value>
    void change(Field& field, const Value& value) {
        if (field == value) return;
        field = value;
        markStale();
    }
    void setHitAreaWidth(double value);
    void setHitAreaHeight(double value);

    double mFontSize;
    std::uint32_t mColor;
    std::string mText;
    std::string mFontName;
    std::string mHAlign = "center";
    std::string mVAlign = "center";
    bool mBold;
    bool mItalic = false;
    bool mUnderline = false;
    bool mAutoScale = false;
    std::string mAutoSize = "none";
    bool mKerning = true;
    std::optional<NativeFilters> mNativeFilters;
    bool mRequiresRedraw = true;
    bool mIsRenderedText = true;
    std::optional<platform::Rectangle> mTextBounds;  // none: computed when asked for
    bool mBatchable = false;
    std::shared_ptr<Quad> mHitArea;
    std::shared_ptr<Sprite> mBorder;
    std::shared_ptr<Image> mImage;
    std::shared_ptr<QuadBatch> mQuadBatch;
    EventListenerPtr mFlattenListener;
};

}  // namespace engine
