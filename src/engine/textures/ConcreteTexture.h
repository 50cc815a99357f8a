#pragma once

#include "engine/events/EventListener.h"
#include "engine/textures/Texture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {
class BitmapData;
class NativeListener;
class TextureBase;
}  // namespace platform

namespace engine {

class EventDispatcher;
class MipChainData;

// Owns one GPU texture: a power-of-two platform::Texture (with mip levels)
// or a platform::RectangleTexture. Uploads bitmaps with generated mip
// levels, uploads ATF data, clears to a colour, and - only while the engine's
// handleLostContext is on - re-creates its GPU storage after a context loss
// and refills it with its restore action.
//
// Mip levels: when a bitmap is uploaded with mipmapping on, every smaller
// level is made from the full-resolution data (box filter over premultiplied
// colours, so transparent pixels do not darken the edges); a chain baked at
// build time by the same code (MipChainData) is uploaded as it is. A mipmapped
// texture whose smaller levels were never filled (an empty texture drawn
// into, a clear, a one-pixel-wide bitmap) reports mipLevelsComplete() false
// and the renderer samples it without mipmaps instead of reading black.
class ConcreteTexture : public Texture {
public:
    // width, height: pixels of the GPU texture. A scale ≤ 0 becomes 1.
    ConcreteTexture(std::unique_ptr<platform::TextureBase> base, std::string_view format, int width, int height,
                    bool mipMapping, bool premultipliedAlpha, bool optimizedForRenderTexture = false,
                    double scale = 1.0);
    ~ConcreteTexture() override;

    // Releases the GPU texture and drops the restore action. Safe twice.
    void dispose() override;

    // Replaces the whole content, mip levels included. A bitmap of another
    // size is placed at the top-left of a transparent one of the texture's size.
    void uploadBitmapData(const platform::BitmapData& data);
    // Replaces the content from ATF data at `offset`. With a callback the
    // upload is asynchronous and the callback receives this texture once.
    void uploadAtfData(std::span<const std::uint8_t> data, std::size_t offset = 0, ReadyCallback async = nullptr);
    void uploadAtfData(std::span<const std::uint8_t> data, std::size_t offset, bool async);
    // Replaces the content from a chain baked at build time: level 0 and,
    // with mipmapping on, every level the chain holds, uploaded as they are.
    // ArgumentError when the chain's size is not the texture's or the texture
    // has no mip levels (a rectangle texture).
    void uploadMipChain(const MipChainData& chain);
    // Fills level 0 with the colour 0xRRGGBB (top byte ignored) and alpha
    // 0..1. MissingContextError without a GPU context. Afterwards the GPU
    // draws into the back buffer.
    void clear(std::uint32_t color = 0, double alpha = 0.0);
    // engine-internal: new GPU storage on the current context (after a loss).
    void createBase();

    [[nodiscard]] bool optimizedForRenderTexture() const { return mOptimizedForRenderTexture; }
    [[nodiscard]] const std::function<void()>& onRestore() const { return mOnRestore; }
    // Stored (and listened for) only while Engine::handleLostContext is on.
    void setOnRestore(std::function<void()> action);
    // Whether the current GPU storage has received content.
    [[nodiscard]] bool dataUploaded() const { return mDataUploaded; }
    // Whether every mip level below level 0 holds content.
    [[nodiscard]] bool mipLevelsComplete() const { return mMipLevelsComplete; }

    [[nodiscard]] double width() const override { return mWidth / mScale; }
    [[nodiscard]] double height() const override { return mHeight / mScale; }
    [[nodiscard]] double nativeWidth() const override { return mWidth; }
    [[nodiscard]] double nativeHeight() const override { return mHeight; }
    [[nodiscard]] double scale() const override { return mScale; }
    [[nodiscard]] platform::TextureBase* base() const override { return mBase.get(); }
    [[nodiscard]] ConcreteTexture* root() const override { return const_cast<ConcreteTexture*>(this); }
    [[nodiscard]] std::string format() const override { return mFormat; }
    [[nodiscard]] bool mipMapping() const override { return mMipMapping; }
    [[nodiscard]] bool premultipliedAlpha() const override { return mPremultipliedAlpha; }

    // Mip level `level` (≥ 1) of a bitmap, max(1, w >> level) × max(1, h >> level)
    // pixels, each the average of the source pixels it covers. Straight alpha
    // in and out; averaged premultiplied.
    [[nodiscard]] static platform::BitmapData makeMipLevel(const platform::BitmapData& source, int level);
    // Levels 1, 2, ... of a bitmap down to 1 × 1, each as makeMipLevel makes
    // it but from the level above, handed to `visit(level, bitmap)` one at a
    // time. Nothing for a bitmap narrower or lower than 2 pixels. Shared by
    // uploads and the build tool that bakes the atlas pages.
    static void forEachMipLevel(const platform::BitmapData& source,
                                const std::function<void(int, const platform::BitmapData&)>& visit);

private:
    void onContextCreated();
    void stopListening();

    std::unique_ptr<platform::TextureBase> mBase;
    std::string mFormat;
    int mWidth;
    int mHeight;
    bool mMipMapping;
    bool mPremultipliedAlpha;
    bool mOptimizedForRenderTexture;
    double mScale;
    std::function<void()> mOnRestore;
    bool mDataUploaded = false;
    bool mMipLevelsComplete = false;
    // The engine listened to for "context3DCreate" while a restore action is set.
    std::weak_ptr<EventDispatcher> mRestoreSource;
    EventListenerPtr mRestoreListener;
    std::shared_ptr<platform::NativeListener> mReadyListener;  // pending asynchronous upload
};

}  // namespace engine
