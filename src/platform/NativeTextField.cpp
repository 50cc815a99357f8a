/*
 * Turns a string, a format and a box into an RGBA picture on demand. Setters only store a value
 * and raise a version number; the first reading of the height or the picture after that runs the
 * layout, which renders the text with SDL_ttf, settles the height and blends the glyphs over the
 * background. Fonts are opened once per pixel size from bytes built into the program and shared by
 * all fields. A font that cannot be used still gives a valid picture, just without text.
 */
#include "platform/NativeTextField.h"

#include "platform/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>

// The embedded fallback font: DATA and SIZE come from the build's generated
// source (see src/platform/fonts/CMakeLists.txt), which also registers the
// bytes as the asset "fonts/Comfortaa-Regular.ttf".
#include "ComfortaaRegular.embedded.inc"

namespace platform {

namespace {

// Opened fonts by pixel size; they live until the process ends.
TTF_Font* fontOfSize(int size) {
    static std::map<int, TTF_Font*> fonts;
    if (auto it = fonts.find(size); it != fonts.end()) return it->second;
    // A failed start is not stored, so the next layout tries again, whereas a font that fails to
    // open is stored as null below and logged once for its size.
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::write(std::string("Text renderer unavailable: ") + TTF_GetError());
        return nullptr;
    }
    // SDL reads these bytes in place, so they must outlive the font; the 1 passed on the next line
    // makes SDL_ttf close the stream itself.
    SDL_RWops* rw = SDL_RWFromConstMem(DATA, static_cast<int>(SIZE));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!font) Log::write(std::string("Fallback font cannot be opened: ") + TTF_GetError());
    fonts[size] = font;
    return font;
}

constexpr int GUTTER = 2;  // pixels between a text field's edge and its text

}  // namespace

std::span<const std::uint8_t> NativeTextField::fallbackFont() {
    return {reinterpret_cast<const std::uint8_t*>(DATA), static_cast<std::size_t>(SIZE)};
}

void NativeTextField::changed() { ++mVersion; }

void NativeTextField::setDefaultTextFormat(TextFormat format) {
    mFormat = std::move(format);
    changed();
}
void NativeTextField::setWordWrap(bool value) {
    mWordWrap = value;
    changed();
}
void NativeTextField::setAutoSize(std::string value) {
    mAutoSize = std::move(value);
    changed();
}
void NativeTextField::setText(std::string text) {
    mText = std::move(text);
    changed();
}
void NativeTextField::setWidth(double value) {
    // Negative widths become 0, and so does NaN, since std::max keeps its first argument when the
    // comparison is false.
    mWidth = std::max(0.0, value);
    changed();
}
void NativeTextField::setBackground(bool value) {
    mBackground = value;
    changed();
}
void NativeTextField::setBackgroundColor(std::uint32_t value) {
    // The top byte is dropped so that layout() can put full opacity there.
    mBackgroundColor = value & 0xFFFFFF;
    changed();
}

double NativeTextField::width() const { return mWidth; }

double NativeTextField::height() const {
    layout();
    return mLaidOutHeight;
}

// A layout after a change replaces the picture, so pixel pointers taken from an earlier call must
// not be kept across a setter.
const BitmapData& NativeTextField::bitmap() const {
    layout();
    return *mBitmap;
}

void NativeTextField::layout() const {
    if (mLaidOutVersion == mVersion && mBitmap) return;
    // Recorded before the work, so a failed rendering leaves a blank field until the next change
    // instead of being retried on every read.
    mLaidOutVersion = mVersion;
    const int fieldWidth = std::max(1, static_cast<int>(std::lround(mWidth)));
    SDL_Surface* text = nullptr;
    TTF_Font* font = fontOfSize(std::clamp(mFormat.size, 1, 512));
    if (font && !mText.empty()) {
        const SDL_Color color{static_cast<Uint8>((mFormat.color >> 16) & 0xFF),
                              static_cast<Uint8>((mFormat.color >> 8) & 0xFF),
                              static_cast<Uint8>(mFormat.color & 0xFF), 0xFF};
        // The font is shared between fields, so its alignment is set before each rendering. It
        // places lines within the text surface; the surface itself is placed by `left` below.
        TTF_SetFontWrappedAlign(font, mFormat.align == "center"  ? TTF_WRAPPED_ALIGN_CENTER
                                      : mFormat.align == "right" ? TTF_WRAPPED_ALIGN_RIGHT
                                                                 : TTF_WRAPPED_ALIGN_LEFT);
        // A field 100 pixels wide wraps at 96; 0 makes SDL_ttf break at newlines only.
        const Uint32 wrap = mWordWrap ? static_cast<Uint32>(std::max(1, fieldWidth - 2 * GUTTER)) : 0;
        SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, mText.c_str(), color, wrap);
        if (rendered) {
            text = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);  // R, G, B, A bytes
            SDL_FreeSurface(rendered);
        }
    }
    const int lineHeight = font ? TTF_FontLineSkip(font) : mFormat.size;
    // Empty text keeps the height of one line: without a font, size 12 gives 12 + 4 = 16 pixels.
    const int textHeight = text ? text->h : lineHeight;
    const int fieldHeight = mAutoSize == "none" ? std::max(1, static_cast<int>(std::lround(mHeight)))
                                                : textHeight + 2 * GUTTER;
    mLaidOutHeight = fieldHeight;

    const std::uint32_t fill = mBackground ? (0xFF000000u | mBackgroundColor) : 0x00000000u;
    mBitmap.emplace(fieldWidth, fieldHeight, true, fill);
    if (!text) return;
    int left = GUTTER;
    // For a text 40 pixels wide in a field of 100, centring gives 30 and right alignment 58. Wider
    // text can make this negative; the column check below clips it.
    if (mFormat.align == "center") left = (fieldWidth - text->w) / 2;
    else if (mFormat.align == "right") left = fieldWidth - GUTTER - text->w;
    std::vector<std::uint8_t>& out = mBitmap->pixels();
    SDL_LockSurface(text);
    for (int row = 0; row < text->h; ++row) {
        const int ty = GUTTER + row;
        if (ty < 0 || ty >= fieldHeight) continue;
        const auto* src = static_cast<const std::uint8_t*>(text->pixels) + static_cast<std::ptrdiff_t>(row) * text->pitch;
        for (int col = 0; col < text->w; ++col) {
            const int tx = left + col;
            if (tx < 0 || tx >= fieldWidth) continue;
            const std::uint8_t* s = src + col * 4;
            std::uint8_t* d = &out[(static_cast<std::size_t>(ty) * fieldWidth + tx) * 4];
            const int a = s[3];
            const int da = d[3];
            // "over" in straight alpha
            const int outA = a + da * (255 - a) / 255;
            for (int c = 0; c < 3; ++c) {
                // Dividing by the resulting alpha keeps the colour straight; an alpha of 0 would
                // divide by zero. Black at a = 128 over opaque white gives outA = 255 and a
                // channel of 127, while over a transparent pixel the text colour stays as it is.
                d[c] = outA == 0 ? 0
                                 : static_cast<std::uint8_t>((s[c] * a + d[c] * da * (255 - a) / 255) / outA);
            }
            d[3] = static_cast<std::uint8_t>(outA);
        }
    }
    SDL_UnlockSurface(text);
    SDL_FreeSurface(text);
}

}  // namespace platform
