#pragma once

#include "platform/BitmapData.h"
#include "platform/NativeDisplayObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace platform {

// A text box drawn by the platform's own text renderer (SDL2_ttf), for the
// native overlay: the engine's fatal-error text and the shell's preloader.
//
// Fonts: the format's font name is looked up among the fonts the platform
// embeds; any other name falls back to the one embedded fallback font
// (Comfortaa Regular, OFL), so "Verdana" renders with it.
//
// Layout: with word wrap the width stays as set and the text wraps inside it
// (2-pixel gutters on each side); the height follows the text when autoSize
// is not "none". Units are native stage pixels before the overlay's scaling.
class NativeTextField : public NativeDisplayObject {
public:
    struct TextFormat {
        std::string font = "Verdana";
        int size = 12;                   // pixels
        std::uint32_t color = 0x000000;  // 0xRRGGBB
        std::string align = "left";      // "left", "center", "right"
    };

    NativeTextField() = default;

    void setDefaultTextFormat(TextFormat format);
    [[nodiscard]] const TextFormat& defaultTextFormat() const { return mFormat; }
    void setWordWrap(bool value);
    [[nodiscard]] bool wordWrap() const { return mWordWrap; }
    // "none", "left", "center", "right".
    void setAutoSize(std::string value);
    void setText(std::string text);
    [[nodiscard]] const std::string& text() const { return mText; }
    void setWidth(double value);
    [[nodiscard]] double width() const;
    [[nodiscard]] double height() const;
    void setBackground(bool value);
    [[nodiscard]] bool background() const { return mBackground; }
    void setBackgroundColor(std::uint32_t value);
    [[nodiscard]] std::uint32_t backgroundColor() const { return mBackgroundColor; }

    // The field as drawn: width() × height() pixels, straight alpha. Made on
    // first use after a change.
    [[nodiscard]] const BitmapData& bitmap() const override;
    // Bumped by every change; the overlay redraws when it moves.
    [[nodiscard]] std::uint64_t version() const { return mVersion; }

    // The embedded fallback font's bytes (TrueType).
    [[nodiscard]] static std::span<const std::uint8_t> fallbackFont();

private:
    void changed();
    void layout() const;

    TextFormat mFormat;
    bool mWordWrap = false;
    std::string mAutoSize = "none";
    std::string mText;
    double mWidth = 100.0;
    double mHeight = 100.0;
    bool mBackground = false;
    std::uint32_t mBackgroundColor = 0xFFFFFF;
    std::uint64_t mVersion = 1;
    mutable std::uint64_t mLaidOutVersion = 0;
    mutable std::optional<BitmapData> mBitmap;
    mutable double mLaidOutHeight = 0.0;
};

}  // namespace platform
