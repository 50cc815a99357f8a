/*
 * Owns one GPU texture, fills it from a bitmap, a baked mip chain, compressed data or a plain
 * colour, and rebuilds it when the context is created again. The filling methods share two flags:
 * mDataUploaded tells that content has arrived since createBase(), and mMipLevelsComplete whether
 * the levels below the first can be sampled. Mip levels are averaged as premultiplied floats and
 * turned back into straight-alpha bytes for upload. After setOnRestore(), a context event runs
 * createBase(), then the restore action, then clear() if the action uploaded nothing. dispose()
 * and the destructor take that listener off again.
 */
#include "engine/textures/ConcreteTexture.h"

#include "engine/core/Engine.h"
#include "engine/core/RenderSupport.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/MissingContextError.h"
#include "engine/events/Event.h"
#include "engine/textures/AtfData.h"
#include "engine/textures/MipChainData.h"
#include "engine/utils/getNextPowerOfTwo.h"
#include "platform/BitmapData.h"
#include "platform/NativeListener.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/RectangleTexture.h"
#include "platform/gpu/Texture.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace engine {

namespace {

// Premultiplied float copy of a bitmap (4 floats per pixel).
// One channel of a straight-alpha pixel, premultiplied (0 to 1).
inline float premultipliedChannel(const std::uint8_t* px, int c) {
    // Weighting colour by alpha keeps invisible pixels from tinting an average. Opaque red beside
    // transparent white averages to (0.5, 0, 0, 0.5), which toBitmap() turns back into pure red
    // with alpha 128.
    const float a = px[3] / 255.0f;
    return c == 3 ? a : px[c] / 255.0f * a;
}

std::vector<float> premultiplied(const platform::BitmapData& source) {
    const std::vector<std::uint8_t>& px = source.pixels();
    std::vector<float> out(px.size());
    for (std::size_t i = 0; i < px.size(); i += 4) {
        for (int c = 0; c < 4; ++c) out[i + c] = premultipliedChannel(&px[i], c);
    }
    return out;
}

// Halves a premultiplied image (each side to max(1, side / 2)), averaging the
// pixels each target pixel covers. For power-of-two sides this equals the
// average over the full-resolution pixels of the level.
// The averaging behind halve(); `channel(index, c)` reads channel c of the
// source pixel at `index` as a premultiplied float.
template <typename Channel>
std::vector<float> halveWith(Channel channel, int w, int h, int& outW, int& outH) {
    outW = std::max(1, w >> 1);
    outH = std::max(1, h >> 1);
    std::vector<float> out(static_cast<std::size_t>(outW) * outH * 4, 0.0f);
    // A side of one pixel is not halved, so it contributes one sample instead of two. A 4 x 1
    // image becomes 2 x 1 with two samples per pixel and a norm of 0.5; a 4 x 4 image uses four
    // samples and 0.25.
    const int fx = w > 1 ? 2 : 1;
    const int fy = h > 1 ? 2 : 1;
    const float norm = 1.0f / static_cast<float>(fx * fy);
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < fy; ++dy) {
                const int sy = std::min(h - 1, y * fy + dy);
                for (int dx = 0; dx < fx; ++dx) {
                    const int sx = std::min(w - 1, x * fx + dx);
                    const std::size_t index = (static_cast<std::size_t>(sy) * w + sx) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += channel(index, c);
                }
            }
            float* o = &out[(static_cast<std::size_t>(y) * outW + x) * 4];
            for (int c = 0; c < 4; ++c) o[c] = sum[c] * norm;
        }
    }
    return out;
}

std::vector<float> halve(const std::vector<float>& src, int w, int h, int& outW, int& outH) {
    return halveWith([&src](std::size_t index, int c) { return src[index + c]; }, w, h, outW, outH);
}

// The first level below a straight-alpha image, premultiplying on the fly: the
// same values as halve(premultiplied(source)) without the full-size float copy
// (64 MB for a 2048 x 2048 atlas).
std::vector<float> halveStraight(const platform::BitmapData& source, int& outW, int& outH) {
    const std::uint8_t* px = source.pixels().data();
    return halveWith([px](std::size_t index, int c) { return premultipliedChannel(px + index, c); },
                     source.width(), source.height(), outW, outH);
}

platform::BitmapData toBitmap(const std::vector<float>& pm, int w, int h) {
    std::vector<std::uint8_t> rgba(pm.size());
    for (std::size_t i = 0; i < pm.size(); i += 4) {
        const float a = pm[i + 3];
        for (int c = 0; c < 3; ++c) {
            // Undoes the premultiplication and must not divide by zero, so a fully transparent
            // pixel comes out black. Adding 0.5 rounds to the nearest byte: 0.25 at alpha 0.5
            // gives 0.5 * 255 + 0.5 = 128.
            const float straight = a > 0.0f ? pm[i + c] / a : 0.0f;
            rgba[i + c] = static_cast<std::uint8_t>(std::clamp(straight * 255.0f + 0.5f, 0.0f, 255.0f));
        }
        rgba[i + 3] = static_cast<std::uint8_t>(std::clamp(a * 255.0f + 0.5f, 0.0f, 255.0f));
    }
    return platform::BitmapData(w, h, std::move(rgba), true);
}

}  // namespace

// Takes ownership of the base. A scale of zero or less is stored as 1.
ConcreteTexture::ConcreteTexture(std::unique_ptr<platform::TextureBase> base, std::string_view format, int width,
                                 int height, bool mipMapping, bool premultipliedAlpha,
                                 bool optimizedForRenderTexture, double scale)
    : Texture(SubclassTag{}),
      mBase(std::move(base)),
      mFormat(format),
      mWidth(width),
      mHeight(height),
      mMipMapping(mipMapping),
      mPremultipliedAlpha(premultipliedAlpha),
      mOptimizedForRenderTexture(optimizedForRenderTexture),
      mScale(scale <= 0.0 ? 1.0 : scale) {}

// The restore listener captures a raw this, so it has to leave the engine before the object is
// gone.
ConcreteTexture::~ConcreteTexture() {
    stopListening();
}

void ConcreteTexture::dispose() {
    // The pointer is null afterwards, so a second call skips this block and clear() throws instead
    // of drawing into a disposed texture.
    if (mBase) {
        mBase->dispose();
        mBase.reset();
    }
    // Passing null detaches the context listener; otherwise a later context event would create a
    // new base for a disposed texture.
    setOnRestore(nullptr);
    mReadyListener.reset();
    Texture::dispose();
}

// Returns a single level without keeping the ones between. Level 3 of an 8 x 8 image takes
// halveStraight() to 4 x 4, then two rounds of halve() to 2 x 2 and 1 x 1. Level 0 keeps the size
// but still passes through the premultiplied form, which blackens fully transparent pixels.
platform::BitmapData ConcreteTexture::makeMipLevel(const platform::BitmapData& source, int level) {
    int w = source.width();
    int h = source.height();
    if (level <= 0) return toBitmap(premultiplied(source), w, h);
    std::vector<float> pm = halveStraight(source, w, h);
    for (int l = 1; l < level; ++l) {
        int nw = 0;
        int nh = 0;
        pm = halve(pm, w, h, nw, nh);
        w = nw;
        h = nh;
    }
    return toBitmap(pm, w, h);
}

void ConcreteTexture::uploadBitmapData(const platform::BitmapData& data) {
    const platform::BitmapData* source = &data;
    std::optional<platform::BitmapData> copy;
    // The upload uses the texture's exact size. A smaller bitmap is placed at the top left with
    // transparent pixels around it, and a larger one is cropped: 100 x 50 in a 128 x 64 texture
    // copies 50 rows of 100 pixels.
    if (data.width() != mWidth || data.height() != mHeight) {
        copy.emplace(mWidth, mHeight, true, 0x00000000);
        const int rows = std::min(mHeight, data.height());
        const int cols = std::min(mWidth, data.width());
        for (int y = 0; y < rows; ++y) {
            // Rows are copied one at a time because the two images have different row lengths;
            // each pixel takes 4 bytes.
            std::copy_n(data.pixels().begin() + static_cast<std::ptrdiff_t>(y) * data.width() * 4, cols * 4,
                        copy->pixels().begin() + static_cast<std::ptrdiff_t>(y) * mWidth * 4);
        }
        source = &*copy;
    }

    if (auto* texture = dynamic_cast<platform::Texture*>(mBase.get())) {
        texture->uploadFromBitmapData(*source, 0);
        // With only level 0 uploaded, a mipmapped texture counts as incomplete until the levels
        // below have followed.
        mMipLevelsComplete = !mMipMapping;
        if (mMipMapping && source->width() > 1 && source->height() > 1) {
            // Counts level 0 as well, so after the last visit it holds the number of levels
            // uploaded, ready to compare with the full chain.
            int levels = 1;
            forEachMipLevel(*source, [&](int level, const platform::BitmapData& bitmap) {
                texture->uploadFromBitmapData(bitmap, level);
                levels = level + 1;
            });
            mMipLevelsComplete = levels >= MipChainData::fullChainLevels(mWidth, mHeight);
        }
    } else if (auto* rectangle = dynamic_cast<platform::RectangleTexture*>(mBase.get())) {
        rectangle->uploadFromBitmapData(*source);
        mMipLevelsComplete = true;  // no mip levels to sample
    }
    mDataUploaded = true;
}

void ConcreteTexture::forEachMipLevel(const platform::BitmapData& source,
                                      const std::function<void(int, const platform::BitmapData&)>& visit) {
    if (source.width() <= 1 || source.height() <= 1) return;
    // Each level from the one above, which for power-of-two sizes is the
    // average of the full-resolution pixels it covers. Every level is a fresh
    // image of its own size, so no pixel of an earlier level is left behind
    // in a smaller one.
    int w = source.width();
    int h = source.height();
    std::vector<float> pm;
    int cw = w >> 1;
    int ch = h >> 1;
    int level = 1;
    // Runs until both sides have shrunk away, so the longer side decides the number of levels. For
    // 8 x 2 the visits are 4 x 1, 2 x 1 and 1 x 1, as halving keeps the shorter side at 1 or more.
    while (cw >= 1 || ch >= 1) {
        int nw = 0;
        int nh = 0;
        // Level 1 reads the source bytes directly; later levels read the previous floats, which
        // avoids rounding to bytes between levels. The sides w and h must still describe the
        // previous level here and are updated afterwards.
        pm = level == 1 ? halveStraight(source, nw, nh) : halve(pm, w, h, nw, nh);
        w = nw;
        h = nh;
        visit(level, toBitmap(pm, w, h));
        ++level;
        cw >>= 1;
        ch >>= 1;
    }
}

// Copies ready-made levels without computing any. Both flags are set at the very end, so if a
// level turns out to be malformed they keep their earlier values, although some rows may already
// be uploaded.
void ConcreteTexture::uploadMipChain(const MipChainData& chain) {
    auto* texture = dynamic_cast<platform::Texture*>(mBase.get());
    if (!texture) throw ArgumentError("A baked mip chain needs a texture with mip levels");
    if (chain.width() != mWidth || chain.height() != mHeight) {
        throw ArgumentError("The mip chain is " + std::to_string(chain.width()) + " x " +
                            std::to_string(chain.height()) + " pixels, the texture " + std::to_string(mWidth) +
                            " x " + std::to_string(mHeight));
    }
    // Each level goes in strips of rows through one small buffer that stays
    // in the cache, held only for this call: no level-sized copy is made on
    // the way, whose fresh pages would cost more than the copying.
    constexpr std::size_t STRIP_BYTES = 256 * 1024;
    std::vector<std::uint8_t> strip;
    // A texture without mip mapping takes the first level and ignores the rest of the chain.
    const int levels = mMipMapping ? chain.numLevels() : 1;
    for (int level = 0; level < levels; ++level) {
        const int width = std::max(1, mWidth >> level);
        const int height = std::max(1, mHeight >> level);
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        // At least one row goes through per round, even if a row is longer than the strip, so the
        // loop advances. At a width of 2048 a row is 8192 bytes and a strip holds 32 rows.
        const int stripRows = static_cast<int>(std::max<std::size_t>(1, STRIP_BYTES / rowBytes));
        MipChainData::LevelReader reader = chain.reader(level);
        for (int row = 0; row < height; row += stripRows) {
            const int rows = std::min(stripRows, height - row);
            strip.resize(rowBytes * static_cast<std::size_t>(rows));
            reader.read(strip);
            texture->uploadPremultipliedRows(strip, level, row);
        }
        // Leftover bytes mean that the stored level does not match the size worked out here.
        if (!reader.atEnd()) throw ArgumentError("Invalid mip chain data: level " + std::to_string(level) +
                                                 " holds bytes past its pixels");
    }
    mMipLevelsComplete = !mMipMapping || levels >= MipChainData::fullChainLevels(mWidth, mHeight);
    mDataUploaded = true;
}

void ConcreteTexture::uploadAtfData(std::span<const std::uint8_t> data, std::size_t offset, bool async) {
    if (async) {
        // The empty callback does nothing when called, but being set it selects the asynchronous
        // path; the default-constructed one below selects the synchronous path.
        uploadAtfData(data, offset, ReadyCallback([](Texture&) {}));
    } else {
        uploadAtfData(data, offset, ReadyCallback());
    }
}

void ConcreteTexture::uploadAtfData(std::span<const std::uint8_t> data, std::size_t offset, ReadyCallback async) {
    auto* texture = dynamic_cast<platform::Texture*>(mBase.get());
    if (!texture) throw MissingContextError("Engine context is missing");
    // Has to be read before the callback is moved into the listener, since a moved-from function
    // can no longer tell whether it was set.
    const bool isAsync = static_cast<bool>(async);
    if (isAsync) {
        // A weak pointer, because this texture holds the listener: a shared one would form a cycle
        // and keep the texture alive.
        std::weak_ptr<Texture> self = weak_from_this();
        auto callback = std::make_shared<ReadyCallback>(std::move(async));
        mReadyListener = std::make_shared<platform::NativeListener>([this, self, callback](platform::NativeEvent&) {
            // Holds the texture until the callback returns, in case the callback drops the last
            // other reference to it.
            std::shared_ptr<Texture> keep = self.lock();
            auto* base = dynamic_cast<platform::Texture*>(mBase.get());
            if (base && mReadyListener) base->events().removeEventListener(platform::Texture::TEXTURE_READY,
                                                                          mReadyListener);
            // A null listener means that dispose() ran or the notice was already handled, so the
            // callback is not called.
            if (!mReadyListener) return;
            mReadyListener.reset();
            (*callback)(*this);
        });
        // Registered before the upload starts, so that a ready event cannot come before anyone
        // listens.
        texture->events().addEventListener(platform::Texture::TEXTURE_READY, mReadyListener);
    }
    texture->uploadCompressedTextureFromByteArray(data, offset, isAsync);
    // The header tells how many levels the data holds.
    try {
        // Parsing starts at the same offset as the upload, because the header check expects the
        // signature in its first bytes.
        const AtfData atf(std::vector<std::uint8_t>(data.begin() + static_cast<std::ptrdiff_t>(offset), data.end()));
        mMipLevelsComplete = !mMipMapping || atf.numTextures() >= MipChainData::fullChainLevels(mWidth, mHeight);
    } catch (...) {
        // An unreadable header does not fail the upload; the level count is then unknown, so a
        // mipmapped texture is taken as incomplete.
        mMipLevelsComplete = !mMipMapping;
    }
    mDataUploaded = true;
}

// Fills the texture by drawing into it as a render target. Afterwards the back buffer is the
// target, whatever was bound before the call.
void ConcreteTexture::clear(std::uint32_t color, double alpha) {
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError("Engine context is missing");
    if (!mBase) throw MissingContextError("Engine context is missing");
    // Colour has to be scaled by alpha to match premultiplied content. With alpha 0.5, 0xff8040
    // becomes 0x7f4020, fractions being cut off.
    if (mPremultipliedAlpha && alpha < 1.0) {
        const auto r = static_cast<std::uint32_t>(((color >> 16) & 0xff) * alpha);
        const auto g = static_cast<std::uint32_t>(((color >> 8) & 0xff) * alpha);
        const auto b = static_cast<std::uint32_t>((color & 0xff) * alpha);
        color = (r << 16) | (g << 8) | b;
    }
    context->setRenderToTexture(*mBase, false, 0, 0);
    try {
        RenderSupport::clear(color, alpha);
    } catch (...) {
        // A failed clear leaves the content as it was; the target is reset below.
    }
    context->setRenderToBackBuffer();
    mDataUploaded = true;
    // Only level 0 was filled.
    mMipLevelsComplete = !mMipMapping || dynamic_cast<platform::RectangleTexture*>(mBase.get()) != nullptr;
}

void ConcreteTexture::createBase() {
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError("Engine context is missing");
    // A side is a power of two when rounding it up leaves it unchanged. 256 x 128 gets a regular
    // texture, while 300 x 200 gets a rectangle texture, which has no mip levels.
    if (mWidth == getNextPowerOfTwo(mWidth) && mHeight == getNextPowerOfTwo(mHeight)) {
        mBase = std::make_unique<platform::Texture>(
            context->createTexture(mWidth, mHeight, mFormat, mOptimizedForRenderTexture, 0));
    } else {
        mBase = std::make_unique<platform::RectangleTexture>(
            context->createRectangleTexture(mWidth, mHeight, mFormat, mOptimizedForRenderTexture));
    }
    // The new texture is empty. onContextCreated() relies on this reset to see whether the restore
    // action uploaded anything.
    mDataUploaded = false;
    mMipLevelsComplete = !mMipMapping;
}

void ConcreteTexture::setOnRestore(std::function<void()> action) {
    // Detaching first keeps at most one listener registered, however often the action is replaced.
    stopListening();
    Engine* engine = Engine::current();
    if (Engine::handleLostContext() && action && engine) {
        mOnRestore = std::move(action);
        mRestoreListener = makeListener([this] { onContextCreated(); });
        engine->addEventListener(Event::CONTEXT3D_CREATE, mRestoreListener);
        // Remembers the engine that holds the listener, as another one may be current when it is
        // removed. The weak reference does not keep that engine alive.
        mRestoreSource = engine->weak_from_this();
    } else {
        mOnRestore = nullptr;
    }
}

void ConcreteTexture::stopListening() {
    if (mRestoreListener) {
        // If the engine is already gone there is nothing to remove from, and only the references
        // held here are dropped.
        if (std::shared_ptr<EventDispatcher> source = mRestoreSource.lock())
            source->removeEventListener(Event::CONTEXT3D_CREATE, mRestoreListener);
        mRestoreListener.reset();
        mRestoreSource.reset();
    }
}

// The order matters: the action uploads into the base made just before it. If it uploads nothing,
// or none is set, the texture is cleared so that it has defined content.
void ConcreteTexture::onContextCreated() {
    createBase();
    if (mOnRestore) mOnRestore();
    if (!mDataUploaded) clear();
}

}  // namespace engine
