#pragma once

#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class BitmapData;
class TextureBase;
}  // namespace platform

namespace engine {

class ConcreteTexture;
class VertexData;

// The engine's handle on an image the GPU can sample: a whole GPU texture
// (ConcreteTexture) or a region of another texture (SubTexture). All textures
// are made by the static factories below and shared through shared_ptr.
//
// Sizes are in points; scale() is GPU pixels per point, so a whole texture's
// nativeWidth() is width() × scale(). Bitmap textures default to scale 1;
// textures made for drawing into (empty, fromColor) default to the engine's
// content scale factor.
//
// The frame (trimmed atlas regions): where the texture's content sits inside
// a larger logical area. adjustVertexData moves a quad's corners so that a
// quad of the frame's size shows the content at its place.
class Texture : public std::enable_shared_from_this<Texture> {
public:
    // Bytes of an ATF container, shared with the restore action.
    using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
    // Called once when an asynchronous ATF upload has finished.
    using ReadyCallback = std::function<void(Texture&)>;

    // Direct construction of this abstract class: refused with
    // AbstractClassError in a debug build or with LUMIVA_DEBUGGER=1
    // (Capabilities::isDebugger).
    Texture();
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    virtual void dispose();
    // Applies the frame to `numVertices` vertices from `vertexID` on.
    // ArgumentError "Textures with a frame can only be used on quads" when
    // there is a frame and the count is not 4.
    virtual void adjustVertexData(VertexData& vertexData, int vertexID, int numVertices);
    // Maps u, v pairs (each followed by `stride` other numbers) into the
    // root texture's coordinates; the base texture maps nothing.
    virtual void adjustTexCoords(std::vector<double>& texCoords, int startIndex = 0, int stride = 0,
                                 int count = -1);

    // A copy of the frame, or (0, 0, width, height) when there is none.
    [[nodiscard]] platform::Rectangle frame() const;
    [[nodiscard]] bool hasFrame() const { return mFrame.has_value(); }
    [[nodiscard]] bool repeat() const { return mRepeat; }
    void setRepeat(bool value) { mRepeat = value; }

    [[nodiscard]] virtual double width() const { return 0.0; }   // points
    [[nodiscard]] virtual double height() const { return 0.0; }  // points
    [[nodiscard]] virtual double nativeWidth() const { return 0.0; }   // pixels
    [[nodiscard]] virtual double nativeHeight() const { return 0.0; }  // pixels
    [[nodiscard]] virtual double scale() const { return 1.0; }
    // The GPU texture that is sampled; null after disposal.
    [[nodiscard]] virtual platform::TextureBase* base() const { return nullptr; }
    // The concrete texture at the bottom of a chain of sub-textures.
    [[nodiscard]] virtual ConcreteTexture* root() const { return nullptr; }
    [[nodiscard]] virtual std::string format() const { return "bgra"; }
    [[nodiscard]] virtual bool mipMapping() const { return false; }
    [[nodiscard]] virtual bool premultipliedAlpha() const { return false; }

    // --- factories ------------------------------------------------------
    // A texture holding the bitmap (premultiplied, its size divided by
    // scale in points). MissingContextError without a GPU context.
    [[nodiscard]] static std::shared_ptr<Texture> fromBitmapData(
        std::shared_ptr<const platform::BitmapData> data, bool generateMipMaps = true,
        bool optimizeForRenderToTexture = false, double scale = 1.0, std::string_view format = "bgra");
    [[nodiscard]] static std::shared_ptr<Texture> fromBitmapData(const platform::BitmapData& data,
                                                                 bool generateMipMaps = true,
                                                                 bool optimizeForRenderToTexture = false,
                                                                 double scale = 1.0,
                                                                 std::string_view format = "bgra");
    // A texture from a file embedded in the program, looked up by name: a
    // picture (PNG) gives a bitmap texture (never optimised for rendering
    // into), a mip chain baked by the build tools (MipChainData) the same
    // texture without decoding or averaging anything, an ATF container a
    // compressed one; anything else raises
    // ArgumentError "Invalid asset type: " and the name. After a context loss
    // the texture is restored from the embedded file again.
    [[nodiscard]] static std::shared_ptr<Texture> fromEmbeddedAsset(std::string_view assetName,
                                                                    bool generateMipMaps = true,
                                                                    bool optimizeForRenderToTexture = false,
                                                                    double scale = 1.0,
                                                                    std::string_view format = "bgra");
    // A compressed texture from an ATF container (header read by AtfData).
    // Async: with a callback the upload is asynchronous and the callback gets
    // the texture when it is ready.
    [[nodiscard]] static std::shared_ptr<Texture> fromAtfData(Bytes data, double scale = 1.0,
                                                              bool useMipMaps = true,
                                                              ReadyCallback async = nullptr);
    // Filled with the colour 0xAARRGGBB.
    [[nodiscard]] static std::shared_ptr<Texture> fromColor(double width, double height,
                                                            std::uint32_t color = 0xffffffff,
                                                            bool optimizeForRenderToTexture = false,
                                                            double scale = -1.0, std::string_view format = "bgra");
    // Undefined content until something is uploaded or drawn into it. A size
    // that is not a power of two (in pixels) gives a SubTexture of a larger
    // power-of-two texture that it owns.
    [[nodiscard]] static std::shared_ptr<Texture> empty(double width, double height, bool premultipliedAlpha = true,
                                                        bool mipMapping = true,
                                                        bool optimizeForRenderToTexture = false,
                                                        double scale = -1.0, std::string_view format = "bgra");
    // The scale (GPU pixels per point) to make a texture of width x height
    // points with: `scale` itself (<= 0: the content scale factor) when
    // empty() would make it within the GPU context's largest texture side,
    // otherwise the largest lower scale at which it fits, so that a drawing
    // too large for one texture is made at a lower resolution and scaled up
    // when shown. Without a context, or for sizes that are not positive
    // numbers, `scale` unchanged.
    [[nodiscard]] static double fittingScale(double width, double height, double scale = -1.0);
    // A region (in the parent's points; none: the whole parent) with an
    // optional frame.
    [[nodiscard]] static std::shared_ptr<Texture> fromTexture(
        std::shared_ptr<Texture> texture, const std::optional<platform::Rectangle>& region = std::nullopt,
        const std::optional<platform::Rectangle>& frame = std::nullopt);

protected:
    struct SubclassTag {};
    explicit Texture(SubclassTag) {}

    std::optional<platform::Rectangle> mFrame;

private:
    bool mRepeat = false;
};

}  // namespace engine
