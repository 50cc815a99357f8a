#pragma once

#include "engine/display/DisplayObject.h"
#include "engine/utils/VertexData.h"

#include <cstdint>
#include <memory>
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
// GPU side: the 16-bit index buffer is built once per capacity; the vertex
// buffer is re-uploaded lazily, at most once per draw and only the quads in
// use. Buffers belong to one GPU context: a batch that finds another context
// at draw time (after a loss) re-creates its buffers and registers the
// programs again from its CPU data, so no quad is lost.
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
    [[nodiscard]] bool premultipliedAlpha() const { return mVertexData.premultipliedAlpha(); }
    [[nodiscard]] bool batchable() const { return mBatchable; }
    void setBatchable(bool value) { mBatchable = value; }
    [[nodiscard]] int capacity() const { return mVertexData.numVertices() / 4; }
    // Error "Capacity must be > 0" for 0 (RangeError for a negative value);
    // clamped to MAX_NUM_QUADS. Creates the GPU buffers, so it needs a context.
    void setCapacity(int value);
    [[nodiscard]] const VertexData& vertexData() const { return mVertexData; }
    [[nodiscard]] const std::vector<std::uint16_t>& indexData() const { return mIndexData; }
    [[nodiscard]] bool hasBuffers() const { return mVertexBuffer != nullptr; }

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
    // unless "QB_q" is already registered.
    static void registerPrograms();

private:
    static constexpr const char* QUAD_PROGRAM_NAME = "QB_q";

    void expand();
    void createBuffers();
    void syncBuffers();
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
    VertexData mVertexData;
    std::vector<std::uint16_t> mIndexData;
    std::unique_ptr<platform::VertexBuffer3D> mVertexBuffer;
    std::unique_ptr<platform::IndexBuffer3D> mIndexBuffer;
    std::uint64_t mBufferContextSerial = 0;  // the context the buffers belong to

    static platform::Matrix sHelperMatrix;
    static std::unordered_map<unsigned, std::string> sProgramNameCache;
};

}  // namespace engine
