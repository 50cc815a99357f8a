#pragma once

#include "engine/display/BlendMode.h"
#include "engine/display/DisplayObject.h"
#include "engine/textures/TextureSmoothing.h"
#include "engine/utils/VertexData.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {
class IndexBuffer3D;
class VertexBuffer3D;
}  // namespace platform

namespace engine {

class Image;
class Quad;
class Texture;

// Up to MAX_NUM_QUADS quads in one vertex buffer, drawn with one draw call.
// All quads share one state, fixed by the first quad added after
// construction or reset(): texture (or none), smoothing, tint flag,
// premultiplied-alpha flag and blend mode. Callers ask isStateChange() before
// adding; a quad whose state differs starts the next batch.
//
// Vertex positions are stored in the batch's target space (the model-view
// matrix given when a quad is added is applied then). Quad i occupies
// vertices 4i..4i+3 and the indices 4i, 4i+1, 4i+2, 4i+1, 4i+3, 4i+2.
//
// GPU side: the 16-bit index buffer is built once per capacity. The vertex
// data the GPU reads is more compact than the CPU data: 32-bit floats x, y,
// u, v and, only when the program reads a colour (untextured or tinted), the
// colour and alpha as four normalised bytes (16 or 20 bytes a vertex). It is
// written into a scratch array sized once per capacity and uploaded lazily,
// at most once per draw and only the quads in use, into the next of a small
// ring of dynamic vertex buffers, so an upload never waits for the GPU to be
// done with the previous frame's data. Buffers belong to one GPU context: a
// batch that finds another context at draw time (after a loss) re-creates its
// buffers and registers the programs again from its CPU data, so no quad is
// lost.
//
// Programs: "QB_q" (untextured) and "QB_i." + flags (textured); all 73 are
// assembled and registered once per context by registerPrograms().
class QuadBatch : public DisplayObject {
public:
    static constexpr int MAX_NUM_QUADS = 8192;

    QuadBatch();
    ~QuadBatch() override;

    void dispose() override;
    [[nodiscard]] platform::Rectangle getBounds(const DisplayObject* targetSpace,
                                                platform::Rectangle* result = nullptr) const override;
    void render(RenderSupport& support, double parentAlpha) override;
    // False for a texture drawn into at run time (a render texture).
    [[nodiscard]] bool appendRenderState(std::vector<std::uint64_t>& state) const override;

    [[nodiscard]] virtual std::shared_ptr<QuadBatch> clone() const;
    // Draws the quads with the given model-view-projection matrix. A blend
    // mode that is empty means the batch's own. An empty batch draws nothing.
    virtual void renderCustom(const platform::Matrix& mvpMatrix, double parentAlpha = 1.0,
                              std::string_view blendMode = {});
    virtual void reset();
    virtual void addImage(Image& image, double parentAlpha = 1.0, const platform::Matrix* modelViewMatrix = nullptr,
                          std::string_view blendMode = {});
    virtual void addQuad(Quad& quad, double parentAlpha = 1.0, Texture* texture = nullptr,
                         std::string_view smoothing = {}, const platform::Matrix* modelViewMatrix = nullptr,
                         std::string_view blendMode = {});
    virtual void addQuadBatch(QuadBatch& quadBatch, double parentAlpha = 1.0,
                              const platform::Matrix* modelViewMatrix = nullptr, std::string_view blendMode = {});
    // Whether the given quads may NOT join this batch.
    [[nodiscard]] virtual bool isStateChange(bool tinted, double parentAlpha, const Texture* texture,
                                             std::string_view smoothing, std::string_view blendMode,
                                             int numQuads = 1) const;
    // The same with smoothing and blend mode as the engine's enums, as the
    // render support asks for every quad (empty smoothing: none given).
    [[nodiscard]] bool isStateChange(bool tinted, double parentAlpha, const Texture* texture,
                                     std::optional<TextureSmoothing::Mode> smoothing, BlendMode::Mode blendMode,
                                     int numQuads = 1) const;
    void setBlendMode(std::string_view value) override;
    // Quad and vertex accessors: RangeError "Invalid quad index" for a quad
    // outside 0..numQuads-1 and "Invalid vertex index" outside 0..3.
    virtual void transformQuad(int quadID, const platform::Matrix& matrix);
    [[nodiscard]] virtual std::uint32_t getVertexColor(int quadID, int vertexID) const;
    virtual void setVertexColor(int quadID, int vertexID, std::uint32_t color);
    [[nodiscard]] virtual double getVertexAlpha(int quadID, int vertexID) const;
    virtual void setVertexAlpha(int quadID, int vertexID, double alpha);
    [[nodiscard]] virtual std::uint32_t getQuadColor(int quadID) const;
    virtual void setQuadColor(int quadID, std::uint32_t color);
    [[nodiscard]] virtual double getQuadAlpha(int quadID) const;
    virtual void setQuadAlpha(int quadID, double alpha);
    [[nodiscard]] virtual platform::Rectangle getQuadBounds(int quadID, const platform::Matrix* matrix = nullptr,
                                                            platform::Rectangle* result = nullptr) const;

    [[nodiscard]] int numQuads() const { return mNumQuads; }
    [[nodiscard]] bool tinted() const { return mTinted; }
    [[nodiscard]] Texture* texture() const { return mTexture.get(); }
    [[nodiscard]] const std::string& smoothing() const { return mSmoothing; }
    [[nodiscard]] std::optional<TextureSmoothing::Mode> smoothingMode() const { return mSmoothingMode; }
    [[nodiscard]] bool premultipliedAlpha() const { return mVertexData.premultipliedAlpha(); }
    [[nodiscard]] bool batchable() const { return mBatchable; }
    void setBatchable(bool value) { mBatchable = value; }
    [[nodiscard]] int capacity() const { return mVertexData.numVertices() / 4; }
    // Error "Capacity must be > 0" for 0 (RangeError for a negative value);
    // clamped to MAX_NUM_QUADS. Creates the GPU buffers, so it needs a context.
    void setCapacity(int value);
    [[nodiscard]] const VertexData& vertexData() const { return mVertexData; }
    [[nodiscard]] const std::vector<std::uint16_t>& indexData() const { return mIndexData; }
    [[nodiscard]] bool hasBuffers() const { return mIndexBuffer != nullptr; }

    // Flattens a display subtree into the list of batches (the list holds
    // exactly the batches in use afterwards). The root's own transformation,
    // alpha and filter are left out; filters inside the subtree are drawn in
    // with their output as it is now (the filtered objects must be on the
    // stage). Error "Unsupported display object: <name>" for an object that
    // is neither a container, a quad nor a batch.
    static void compile(DisplayObject& object, std::vector<std::shared_ptr<QuadBatch>>& quadBatches);

    // "QB_i." + the flag set in lowercase hexadecimal.
    [[nodiscard]] static const std::string& getImageProgramName(bool tinted, bool mipMap = true, bool repeat = false,
                                                                std::string_view format = "bgra",
                                                                std::string_view smoothing = "bilinear");
    // Assembles and registers all 73 batch programs with the current engine,
    // unless "QB_q" is already registered. The GPU layer compiles each for the
    // driver the first time it is drawn with.
    static void registerPrograms();

    // The assembly texts of one batch program.
    struct ProgramSource {
        std::string name;
        std::string vertexShader;
        std::string fragmentShader;
    };
    // "QB_q" first, then the 72 textured programs in the order registerPrograms()
    // registers them (tinted, repeat, mipmaps, smoothing, format; format innermost).
    [[nodiscard]] static std::vector<ProgramSource> getProgramSources();

private:
    static constexpr const char* QUAD_PROGRAM_NAME = "QB_q";

    // Vertex buffers in the ring: enough that the one written to is never
    // still read by a frame in flight.
    static constexpr int NUM_VERTEX_BUFFERS = 3;
    // 32-bit values per GPU vertex: x, y, u, v, then the colour when read.
    static constexpr int GPU_VALUES_PLAIN = 4;
    static constexpr int GPU_VALUES_COLORED = 5;

    void expand();
    void createBuffers();
    void syncBuffers(bool withColor);
    void writeGpuVertices(bool withColor);
    void checkQuad(int quadID, int vertexID = 0) const;
    static int compileObject(DisplayObject& object, std::vector<std::shared_ptr<QuadBatch>>& quadBatches,
                             int quadBatchID, const platform::Matrix& transformationMatrix, double alpha,
                             std::string_view blendMode, bool ignoreCurrentFilter);

    int mNumQuads = 0;
    bool mSyncRequired = false;
    bool mBatchable = false;
    bool mTinted = false;
    std::shared_ptr<Texture> mTexture;
    std::string mSmoothing;  // empty: none
    std::optional<TextureSmoothing::Mode> mSmoothingMode;  // mSmoothing as a mode; empty for none or another name
    BlendMode::Mode mBlendModeId = BlendMode::Mode::AUTO;  // blendMode() as a mode
    VertexData mVertexData;
    std::vector<std::uint16_t> mIndexData;
    std::vector<float> mGpuVertices;  // capacity × GPU_VALUES_COLORED; the first quads in use are valid
    // Ring of vertex buffers, made on first use; mVertexBuffer is the one
    // holding the quads' current data, null until the first upload.
    std::array<std::unique_ptr<platform::VertexBuffer3D>, NUM_VERTEX_BUFFERS> mVertexBuffers;
    platform::VertexBuffer3D* mVertexBuffer = nullptr;
    int mNextVertexBuffer = 0;
    int mGpuValuesPerVertex = 0;  // layout of the data in mVertexBuffer
    std::unique_ptr<platform::IndexBuffer3D> mIndexBuffer;
    std::uint64_t mBufferContextSerial = 0;  // the context the buffers belong to

    static platform::Matrix sHelperMatrix;
    static std::unordered_map<unsigned, std::string> sProgramNameCache;
};

}  // namespace engine
