/*
 * Builds textures from bitmaps, embedded assets, ATF containers, plain colours and regions of
 * other textures. The bitmap, mip chain and colour paths go through empty(), which picks the GPU
 * texture type and size; they then fill the texture returned by root(), since the result may be a
 * SubTexture wrapped around it. Every new GPU texture also gets a restore action that can rebuild
 * its content after a context loss, and a factory that adds content replaces the action set by
 * empty(). Engine::currentContext() must be available before a GPU texture is made.
 */
#include "engine/textures/Texture.h"

#include "engine/core/Engine.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/errors/ArgumentError.h"
#include "engine/errors/MissingContextError.h"
#include "engine/textures/AtfData.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/MipChainData.h"
#include "engine/textures/SubTexture.h"
#include "engine/utils/VertexData.h"
#include "engine/utils/getNextPowerOfTwo.h"
#include "platform/Assets.h"
#include "platform/BitmapData.h"
#include "platform/ImageDecoder.h"
#include "platform/Capabilities.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/RectangleTexture.h"
#include "platform/gpu/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace engine {

Texture::Texture() {
    // The protected SubclassTag constructor skips this check, so derived classes have to use that
    // one.
    if (platform::Capabilities::isDebugger()) throw AbstractClassError();
}

Texture::~Texture() = default;

void Texture::dispose() {}

// The four vertices are taken in the order top left, top right, bottom left, bottom right. Each
// corner moves inward by the empty margin on its side, and the quad is expected to have the
// frame's size beforehand.
void Texture::adjustVertexData(VertexData& vertexData, int vertexID, int numVertices) {
    if (!mFrame) return;
    if (numVertices != 4) throw ArgumentError("Textures with a frame can only be used on quads");
    const platform::Rectangle& f = *mFrame;
    // For a 32 point wide texture with frame x -2 and width 36, this is 36 - 2 - 32 = 2. The left
    // edge moves from 0 to 2 and the right edge from 36 to 34, which leaves the 32 points of
    // content.
    const double deltaRight = f.width + f.x - width();
    const double deltaBottom = f.height + f.y - height();
    vertexData.translateVertex(vertexID, -f.x, -f.y);
    vertexData.translateVertex(vertexID + 1, -deltaRight, -f.y);
    vertexData.translateVertex(vertexID + 2, -f.x, -deltaBottom);
    vertexData.translateVertex(vertexID + 3, -deltaRight, -deltaBottom);
}

void Texture::adjustTexCoords(std::vector<double>&, int, int, int) {}

platform::Rectangle Texture::frame() const {
    if (mFrame) return *mFrame;
    return {0.0, 0.0, width(), height()};
}

std::shared_ptr<Texture> Texture::empty(double width, double height, bool premultipliedAlpha, bool mipMapping,
                                        bool optimizeForRenderToTexture, double scale, std::string_view format) {
    // Zero counts as unset here, just like the default of -1.
    if (scale <= 0.0) scale = Engine::currentContentScaleFactor();
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError("Engine context is missing");

    // Pixel sizes truncate toward zero; negative and huge sizes are refused
    // here with a clear text instead of reaching the GPU layer as garbage.
    const double pixelWidth = width * scale;
    const double pixelHeight = height * scale;
    // The negated comparisons also refuse NaN, which would pass a plain "less than zero" test. The
    // upper bound is the largest power of two a 32-bit signed integer holds, so the casts below
    // and the rounding up stay in range.
    if (!(pixelWidth >= 0.0) || !(pixelHeight >= 0.0) || pixelWidth > (1 << 30) || pixelHeight > (1 << 30))
        throw ArgumentError("Invalid texture size: " + std::to_string(width) + " x " + std::to_string(height));
    const auto w = static_cast<std::int32_t>(pixelWidth);
    const auto h = static_cast<std::int32_t>(pixelHeight);
    const std::int32_t potWidth = getNextPowerOfTwo(w);
    const std::int32_t potHeight = getNextPowerOfTwo(h);
    // At scale 2, a request for 100 x 50 points is 200 x 100 pixels. It rounds up to 256 x 128, so
    // it is not a power-of-two size.
    const bool isPot = w == potWidth && h == potHeight;
    const Engine* engine = Engine::current();
    // A rectangle texture stores the exact pixel size without padding, but it is used only without
    // mip maps, outside the constrained profile and for uncompressed formats. Otherwise the padded
    // power-of-two texture is the fallback.
    const bool useRectangleTexture = !isPot && !mipMapping && engine &&
                                     engine->profile() != "baselineConstrained" &&
                                     context->supportsRectangleTextures() &&
                                     format.find("compressed") == std::string_view::npos;

    std::shared_ptr<ConcreteTexture> concrete;
    if (useRectangleTexture) {
        auto base = std::make_unique<platform::RectangleTexture>(
            context->createRectangleTexture(w, h, format, optimizeForRenderToTexture));
        concrete = std::make_shared<ConcreteTexture>(std::move(base), format, w, h, mipMapping, premultipliedAlpha,
                                                     optimizeForRenderToTexture, scale);
    } else {
        auto base = std::make_unique<platform::Texture>(
            context->createTexture(potWidth, potHeight, format, optimizeForRenderToTexture, 0));
        concrete = std::make_shared<ConcreteTexture>(std::move(base), format, potWidth, potHeight, mipMapping,
                                                     premultipliedAlpha, optimizeForRenderToTexture, scale);
    }
    ConcreteTexture* raw = concrete.get();
    // The action is held by the texture it works on, so it captures a raw pointer. A shared_ptr
    // here would form a cycle that keeps the texture alive forever.
    concrete->setOnRestore([raw] { raw->clear(); });

    if (isPot || useRectangleTexture) return concrete;
    // The region hides the padding: the 256 x 128 pixel texture from the example above is seen as
    // 100 x 50 points. The final true hands the larger texture over to the SubTexture, because no
    // one else has a handle to dispose it.
    return std::make_shared<SubTexture>(concrete, platform::Rectangle(0.0, 0.0, width, height), true);
}

double Texture::fittingScale(double width, double height, double scale) {
    if (scale <= 0.0) scale = Engine::currentContentScaleFactor();
    const platform::Context3D* context = Engine::currentContext();
    if (!context || !(width > 0.0) || !(height > 0.0) || !std::isfinite(width) || !std::isfinite(height))
        return scale;
    // The largest power of two within the limit: empty() rounds the pixel
    // sizes up to powers of two (truncated first), so a side fits while it
    // stays below that power plus one pixel.
    std::int32_t side = 1;
    while (side <= context->maxTextureSize() / 2) side *= 2;
    // Testing the larger side is enough, as the smaller one then fits too. With a limit of 4096, a
    // side of 4096.9 pixels still fits because it truncates to 4096. A side of 5000 points at
    // scale 1 does not, and gives 4096 / 5000 = 0.8192.
    const double larger = std::max(width, height);
    if (larger * scale < side + 1.0) return scale;
    return side / larger;
}

std::shared_ptr<Texture> Texture::fromBitmapData(std::shared_ptr<const platform::BitmapData> data,
                                                 bool generateMipMaps, bool optimizeForRenderToTexture, double scale,
                                                 std::string_view format) {
    if (!data) throw ArgumentError("Bitmap data cannot be null");
    // Must happen before the divisions below. An unusable scale, NaN included, becomes 1 here, not
    // the content scale factor that empty() would choose.
    if (!(scale > 0.0)) scale = 1.0;
    // Dividing by the scale cancels the multiplication in empty(): a 200 pixel wide bitmap at
    // scale 2 is requested as 100 points and gets 200 pixels again.
    std::shared_ptr<Texture> texture = empty(data->width() / scale, data->height() / scale, true, generateMipMaps,
                                             optimizeForRenderToTexture, scale, format);
    ConcreteTexture* root = texture->root();
    root->uploadBitmapData(*data);
    // Capturing the shared pointer keeps the bitmap in memory for as long as this action is set.
    root->setOnRestore([root, data] { root->uploadBitmapData(*data); });
    return texture;
}

std::shared_ptr<Texture> Texture::fromBitmapData(const platform::BitmapData& data, bool generateMipMaps,
                                                 bool optimizeForRenderToTexture, double scale,
                                                 std::string_view format) {
    // The copy gives the restore action its own pixels, so the caller may change or destroy the
    // bitmap afterwards.
    return fromBitmapData(std::make_shared<const platform::BitmapData>(data), generateMipMaps,
                          optimizeForRenderToTexture, scale, format);
}

std::shared_ptr<Texture> Texture::fromEmbeddedAsset(std::string_view assetName, bool generateMipMaps,
                                                    bool optimizeForRenderToTexture, double scale,
                                                    std::string_view format) {
    (void)optimizeForRenderToTexture;  // embedded pictures are never render targets
    const std::string name(assetName);
    const platform::Assets::Bytes bytes = platform::Assets::get(name);
    constexpr std::uint8_t PNG_SIGNATURE[] = {0x89, 'P', 'N', 'G'};
    if (bytes.size() >= 4 && std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), bytes.begin())) {
        std::shared_ptr<Texture> texture =
            fromBitmapData(platform::ImageDecoder::decode(bytes, name), generateMipMaps, false, scale, format);
        ConcreteTexture* root = texture->root();
        // Replaces the action set by fromBitmapData(), which would hold on to the decoded bitmap.
        // Only the name is kept, at the price of decoding the picture again on a restore.
        root->setOnRestore([root, name] { root->uploadBitmapData(platform::ImageDecoder::decodeAsset(name)); });
        return texture;
    }
    if (MipChainData::isMipChainData(bytes)) {
        // Baked at build time: uploaded level by level straight from the
        // embedded bytes, which also serve a restore after a context loss.
        const MipChainData chain(bytes);
        // The same fallback as in fromBitmapData(), needed because this path divides by the scale
        // itself.
        if (!(scale > 0.0)) scale = 1.0;
        std::shared_ptr<Texture> texture =
            empty(chain.width() / scale, chain.height() / scale, true, generateMipMaps, false, scale, format);
        ConcreteTexture* root = texture->root();
        root->uploadMipChain(chain);
        root->setOnRestore([root, bytes] { root->uploadMipChain(MipChainData(bytes)); });
        return texture;
    }
    if (bytes.size() >= 3 && bytes[0] == 'A' && bytes[1] == 'T' && bytes[2] == 'F') {
        // fromAtfData() shares ownership of its bytes with the restore action, so they are copied
        // into a vector of their own. The format argument has no effect on this path; the
        // container's header decides.
        auto data = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
        return fromAtfData(std::move(data), scale, generateMipMaps);
    }
    throw ArgumentError("Invalid asset type: " + name);
}

std::shared_ptr<Texture> Texture::fromAtfData(Bytes data, double scale, bool useMipMaps, ReadyCallback async) {
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError("Engine context is missing");
    if (!data) throw ArgumentError("Invalid ATF data");
    const AtfData atf(data);
    auto base = std::make_unique<platform::Texture>(
        context->createTexture(atf.width(), atf.height(), atf.format(), false, 0));
    // Mip mapping needs both the caller's wish and a container with more than one texture,
    // otherwise there would be no smaller levels to sample. The two false arguments mean alpha is
    // not premultiplied and the texture is not optimised for rendering into.
    auto texture = std::make_shared<ConcreteTexture>(std::move(base), atf.format(), atf.width(), atf.height(),
                                                     useMipMaps && atf.numTextures() > 1, false, false, scale);
    texture->uploadAtfData(*data, 0, std::move(async));
    ConcreteTexture* raw = texture.get();
    // The restore passes no callback, so the caller is not told a second time that the texture is
    // ready.
    texture->setOnRestore([raw, data] { raw->uploadAtfData(*data, 0); });
    return texture;
}

std::shared_ptr<Texture> Texture::fromColor(double width, double height, std::uint32_t color,
                                            bool optimizeForRenderToTexture, double scale, std::string_view format) {
    std::shared_ptr<Texture> texture = empty(width, height, true, false, optimizeForRenderToTexture, scale, format);
    ConcreteTexture* root = texture->root();
    // Scales the top byte to 0..1: 0x80ff0000 gives 128 / 255, about 0.502.
    const double alpha = static_cast<double>(color >> 24) / 255.0;
    root->clear(color, alpha);
    // Takes the place of the plain clear() set by empty(), which would lose the colour on a
    // restore.
    root->setOnRestore([root, color, alpha] { root->clear(color, alpha); });
    return texture;
}

std::shared_ptr<Texture> Texture::fromTexture(std::shared_ptr<Texture> texture,
                                              const std::optional<platform::Rectangle>& region,
                                              const std::optional<platform::Rectangle>& frame) {
    if (!texture) throw ArgumentError("Texture cannot be null");
    // Passes false where empty() passes true: the parent is not owned, so many regions can share
    // one texture.
    auto sub = std::make_shared<SubTexture>(std::move(texture), region, false);
    sub->mFrame = frame;
    return sub;
}

}  // namespace engine
