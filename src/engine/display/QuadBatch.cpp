/*
 * Collects quads that share one render state into a single vertex list and draws them with one
 * call. Quads are added with their transformation and alpha already worked into the vertices; the
 * first one fixes texture, smoothing, blend mode and alpha mode, and callers ask isStateChange
 * before adding more. Changes only mark the batch, and the next draw converts the vertices and
 * uploads them. compile flattens a whole display tree into a list of such batches, and the shader
 * programs for the possible states are generated and registered here as well.
 */
#include "engine/display/QuadBatch.h"

#include "engine/core/Engine.h"
#include "engine/core/RenderSupport.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/errors/Error.h"
#include "engine/errors/MissingContextError.h"
#include "engine/errors/RangeError.h"
#include "engine/filters/FragmentFilter.h"
#include "engine/filters/FragmentFilterMode.h"
#include "engine/textures/ConcreteTexture.h"
#include "engine/textures/Texture.h"
#include "engine/textures/TextureSmoothing.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/appendStateBits.h"
#include "platform/gpu/Context3D.h"
#include "platform/gpu/Context3DBufferUsage.h"
#include "platform/gpu/IndexBuffer3D.h"
#include "platform/gpu/Program3D.h"
#include "platform/gpu/VertexBuffer3D.h"
#include "shader_assembler/ShaderAssembler.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <typeinfo>

namespace engine {

platform::Matrix QuadBatch::sHelperMatrix;
// Maps the state bits from getImageProgramName to the finished name, so each name is built once.
std::unordered_map<unsigned, std::string> QuadBatch::sProgramNameCache;

namespace {

std::array<double, 4> sRenderAlpha = {1.0, 1.0, 1.0, 1.0};  // vc0
platform::Matrix3D sRenderMatrix;                           // vc1..vc4

// Whether the texture is sampled with its mip levels: only when it has them
// and they were all filled; an incomplete chain would sample black.
bool samplesMipMaps(const Texture& texture) {
    if (!texture.mipMapping()) return false;
    const ConcreteTexture* root = texture.root();
    return root && root->mipLevelsComplete();
}

}  // namespace

QuadBatch::QuadBatch() : DisplayObject(SubclassTag{}), mVertexData(0, true) {}

QuadBatch::~QuadBatch() = default;

// Frees the vertex, index and scratch memory together with the GPU buffers, then lets the base
// class clean up.
void QuadBatch::dispose() {
    mVertexData.setNumVertices(0);
    mIndexData.clear();
    mGpuVertices.clear();
    mGpuVertices.shrink_to_fit();
    for (std::unique_ptr<platform::VertexBuffer3D>& buffer : mVertexBuffers) {
        if (buffer) buffer->dispose();
        buffer.reset();
    }
    // Points into mVertexBuffers without owning anything, so it must be cleared along with them.
    mVertexBuffer = nullptr;
    if (mIndexBuffer) mIndexBuffer->dispose();
    mIndexBuffer.reset();
    mNumQuads = 0;
    DisplayObject::dispose();
}

// Copies only the quads in use: 3 quads take 12 vertices and 18 indices, whatever the capacity is.
// GPU buffers and the scratch array are not shared; the clone has no index buffer yet, so its
// first draw creates its own.
std::shared_ptr<QuadBatch> QuadBatch::clone() const {
    auto clone = std::make_shared<QuadBatch>();
    clone->mVertexData = std::move(*mVertexData.clone(0, mNumQuads * 4));
    clone->mIndexData.assign(mIndexData.begin(), mIndexData.begin() + mNumQuads * 6);
    clone->mNumQuads = mNumQuads;
    clone->mTinted = mTinted;
    clone->mTexture = mTexture;
    clone->mSmoothing = mSmoothing;
    clone->mSmoothingMode = mSmoothingMode;
    clone->mSyncRequired = true;
    clone->setBlendMode(blendMode());
    clone->setAlpha(alpha());
    return clone;
}

// Growing needs a current engine context, because the buffers and programs are set up at the end;
// without one MissingContextError is raised after the arrays have been resized. A value above
// MAX_NUM_QUADS is cut down without an error, so callers that need the room must check the limit
// themselves.
void QuadBatch::setCapacity(int value) {
    const int oldCapacity = capacity();
    if (value == oldCapacity) return;
    if (value == 0) throw Error("Capacity must be > 0");
    if (value < 0) throw RangeError("Capacity must be > 0");
    value = std::min(value, MAX_NUM_QUADS);
    // Shrinking drops the quads at the end.
    if (mNumQuads > value) mNumQuads = value;
    mVertexData.setNumVertices(value * 4);
    // Sized for the layout with colour, the larger of the two, so that either layout fits without
    // another resize.
    mGpuVertices.resize(static_cast<std::size_t>(value) * 4 * GPU_VALUES_COLORED);
    mIndexData.resize(static_cast<std::size_t>(value) * 6);
    // Indices depend only on the quad's position in the list, so existing ones stay valid and only
    // new quads are filled in; when shrinking, the loop does not run. Quad 2 has base 8 and gets
    // the triangles 8, 9, 10 and 9, 11, 10, which share the diagonal from top-right to
    // bottom-left. Indices are 16 bits wide, so vertex numbers must stay below 65536.
    for (int i = oldCapacity; i < value; ++i) {
        const auto base = static_cast<std::uint16_t>(i * 4);
        std::uint16_t* idx = &mIndexData[static_cast<std::size_t>(i) * 6];
        idx[0] = base;
        idx[1] = static_cast<std::uint16_t>(base + 1);
        idx[2] = static_cast<std::uint16_t>(base + 2);
        idx[3] = static_cast<std::uint16_t>(base + 1);
        idx[4] = static_cast<std::uint16_t>(base + 3);
        idx[5] = static_cast<std::uint16_t>(base + 2);
    }
    createBuffers();
    registerPrograms();
}

// Doubling keeps the number of reallocations low while quads arrive one by one: 0 becomes 16, then
// 32, then 64.
void QuadBatch::expand() {
    const int oldCapacity = capacity();
    setCapacity(oldCapacity < 8 ? 16 : oldCapacity * 2);
}

// Drops all GPU buffers and creates the index buffer again. Vertex buffers are left to
// syncBuffers, because their layout depends on whether the next draw needs colours.
void QuadBatch::createBuffers() {
    const int numIndices = static_cast<int>(mIndexData.size());
    for (std::unique_ptr<platform::VertexBuffer3D>& buffer : mVertexBuffers) {
        if (buffer) buffer->dispose();
        buffer.reset();
    }
    mVertexBuffer = nullptr;
    mNextVertexBuffer = 0;
    // Zero matches neither layout, so the next draw sees a mismatch and uploads.
    mGpuValuesPerVertex = 0;
    if (mIndexBuffer) mIndexBuffer->dispose();
    mIndexBuffer.reset();
    mSyncRequired = true;
    // A batch without capacity has nothing to create and therefore needs no context.
    if (numIndices == 0) return;
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError("Engine context is missing");

    mIndexBuffer = std::make_unique<platform::IndexBuffer3D>(
        context->createIndexBuffer(numIndices, platform::Context3DBufferUsage::STATIC_DRAW));
    mIndexBuffer->uploadFromVector(std::span<const std::uint16_t>(mIndexData), 0, numIndices);
    // Remembered so that buffers belonging to an earlier context are recognised and replaced
    // before a draw.
    mBufferContextSerial = context->serial();
}

// Packs the vertices in use from doubles into interleaved floats: x, y, u, v and, if asked for,
// the colour as four bytes in one float slot. The order must match the offsets that renderCustom
// binds.
void QuadBatch::writeGpuVertices(bool withColor) {
    const int used = mNumQuads * 4;
    const double* from = mVertexData.rawData().data();
    float* to = mGpuVertices.data();
    for (int i = 0; i < used; ++i, from += VertexData::ELEMENTS_PER_VERTEX) {
        to[0] = static_cast<float>(from[VertexData::POSITION_OFFSET]);
        to[1] = static_cast<float>(from[VertexData::POSITION_OFFSET + 1]);
        to[2] = static_cast<float>(from[VertexData::TEXCOORD_OFFSET]);
        to[3] = static_cast<float>(from[VertexData::TEXCOORD_OFFSET + 1]);
        if (!withColor) {
            to += GPU_VALUES_PLAIN;
            continue;
        }
        // Red, green, blue, alpha in memory order, as "bytes4" reads them.
        std::array<std::uint8_t, 4> color{};
        for (std::size_t c = 0; c < 4; ++c) {
            // Clamped first, as a value outside 0..1 would not fit a byte. Adding 0.5 rounds to
            // the nearest step: 0.5 gives 127.5 + 0.5, so 128.
            const double value = std::clamp(from[VertexData::COLOR_OFFSET + c], 0.0, 1.0);
            color[c] = static_cast<std::uint8_t>(value * 255.0 + 0.5);
        }
        // The bytes are copied as they are; assigning them as a number would convert them and
        // change the bits.
        std::memcpy(&to[4], color.data(), sizeof(float));
        to += GPU_VALUES_COLORED;
    }
}

// Brings the GPU side up to date: buffers first if the context has changed, then conversion, then
// the upload into the next vertex buffer in turn. Leaves mVertexBuffer on the buffer just filled.
void QuadBatch::syncBuffers(bool withColor) {
    platform::Context3D* context = Engine::currentContext();
    if (!context) throw MissingContextError("Engine context is missing");
    if (!mIndexBuffer || context->serial() != mBufferContextSerial) {
        registerPrograms();
        createBuffers();
    }
    // Only the quads in use: the others are never drawn.
    const int used = mNumQuads * 4;
    const int values = withColor ? GPU_VALUES_COLORED : GPU_VALUES_PLAIN;
    const std::size_t scratch = static_cast<std::size_t>(capacity()) * 4 * GPU_VALUES_COLORED;
    if (mGpuVertices.size() < scratch) mGpuVertices.resize(scratch);  // a clone's first draw
    writeGpuVertices(withColor);
    std::unique_ptr<platform::VertexBuffer3D>& buffer = mVertexBuffers[static_cast<std::size_t>(mNextVertexBuffer)];
    // Sized by capacity and not by use, so quads added within the capacity reuse the buffer. A
    // change of capacity or layout replaces it when its turn comes.
    const int numVertices = capacity() * 4;
    if (!buffer || buffer->numVertices() != numVertices || buffer->data32PerVertex() != values) {
        if (buffer) buffer->dispose();
        buffer = std::make_unique<platform::VertexBuffer3D>(
            context->createVertexBuffer(numVertices, values, platform::Context3DBufferUsage::DYNAMIC_DRAW));
    }
    if (used > 0) {
        buffer->uploadFromVector(
            std::span<const float>(mGpuVertices.data(), static_cast<std::size_t>(used) * values), 0, used);
    }
    mVertexBuffer = buffer.get();
    mGpuValuesPerVertex = values;
    // Buffers are used in rotation, so a later upload goes to the one filled longest ago.
    mNextVertexBuffer = (mNextVertexBuffer + 1) % NUM_VERTEX_BUFFERS;
    mSyncRequired = false;
}

// Draws the batch at once with its own program and constants. parentAlpha is the whole alpha to
// apply: the batch's own alpha() is not multiplied in here, which is why render passes the
// product. An empty blendMode means the batch's own.
void QuadBatch::renderCustom(const platform::Matrix& mvpMatrix, double parentAlpha, std::string_view blendMode) {
    if (mNumQuads == 0) return;
    platform::Context3D* context = Engine::currentContext();
    Engine* engine = Engine::current();
    if (!context || !engine) throw MissingContextError("Engine context is missing");

    const bool pma = mVertexData.premultipliedAlpha();
    const bool tinted = mTinted || parentAlpha != 1.0;
    // Without a texture the colour is all there is to show, so it is sent even when the batch is
    // not tinted. A textured batch drawn at alpha 1 and then at 0.5 changes layout and is uploaded
    // again although its vertices are the same.
    const bool withColor = !mTexture || tinted;
    const int values = withColor ? GPU_VALUES_COLORED : GPU_VALUES_PLAIN;
    if (mSyncRequired || !mVertexBuffer || values != mGpuValuesPerVertex || context->serial() != mBufferContextSerial)
        syncBuffers(withColor);

    static const std::string kQuadProgram = QUAD_PROGRAM_NAME;
    const std::string& programName =
        mTexture ? getImageProgramName(tinted, samplesMipMaps(*mTexture), mTexture->repeat(), mTexture->format(),
                                       mSmoothing)
                 : kQuadProgram;
    const platform::Program3D* program = engine->getProgram(programName);
    // The current engine may not have the programs yet, for instance when the buffers were already
    // in place and no sync ran; register them and look once more before giving up.
    if (!program) {
        registerPrograms();
        program = engine->getProgram(programName);
        if (!program) throw Error("Missing shader program: " + programName);
    }

    // Premultiplied colours must fade together with their alpha: at 0.5 the constant is (0.5, 0.5,
    // 0.5, 0.5), otherwise (1, 1, 1, 0.5).
    const double p = pma ? parentAlpha : 1.0;
    sRenderAlpha = {p, p, p, parentAlpha};
    MatrixUtil::convertTo3D(mvpMatrix, &sRenderMatrix);
    RenderSupport::setBlendFactors(pma, blendMode.empty() ? std::string_view(this->blendMode()) : blendMode);

    using VertexFormat = platform::Context3DVertexBufferFormat::Format;
    constexpr auto VERTEX = platform::Context3DProgramType::Type::VERTEX;
    context->setProgram(program);
    context->setProgramConstantsFromVector(VERTEX, 0, std::span<const double>(sRenderAlpha), 1);
    context->setProgramConstantsFromMatrix(VERTEX, 1, sRenderMatrix, true);
    // Offsets count in floats and follow writeGpuVertices: position at 0, texture coordinates at
    // 2, colour at 4. The stream numbers match va0, va2 and va1 in the shader texts.
    context->setVertexBufferAt(0, mVertexBuffer, 0, VertexFormat::FLOAT_2);
    if (withColor) context->setVertexBufferAt(1, mVertexBuffer, 4, VertexFormat::BYTES_4);
    if (mTexture) {
        context->setTextureAt(0, mTexture->base());
        context->setVertexBufferAt(2, mVertexBuffer, 2, VertexFormat::FLOAT_2);
    }
    context->drawTriangles(*mIndexBuffer, 0, mNumQuads * 2);
    // Unbound again so that a following draw with fewer inputs does not inherit this batch's
    // texture or streams.
    if (mTexture) {
        context->setTextureAt(0, nullptr);
        context->setVertexBufferAt(2, nullptr);
    }
    context->setVertexBufferAt(1, nullptr);
    context->setVertexBufferAt(0, nullptr);
}

// Writes down everything that decides how the batch looks, so that two equal lists mean the same
// picture. Returns false when the texture is drawn into at run time, as its content can change
// behind the same pointers.
bool QuadBatch::appendRenderState(std::vector<std::uint64_t>& state) const {
    if (mTexture) {
        const ConcreteTexture* root = mTexture->root();
        if (root == nullptr || root->optimizedForRenderTexture()) return false;
        appendStateBits(state, mTexture.get());
        appendStateBits(state, root);
    } else {
        // Holds the texture's place, so that a batch without one still leaves a mark in the list.
        state.push_back(0);
    }
    appendStateBits(state, alpha());
    appendStateBits(state, std::string_view(blendMode()));
    appendStateBits(state, std::string_view(mSmoothing));
    // Three flags in one value: tinted and premultiplied but not batchable gives 1 + 4 = 5.
    state.push_back((mTinted ? 1u : 0u) | (mBatchable ? 2u : 0u) | (mVertexData.premultipliedAlpha() ? 4u : 0u));
    state.push_back(static_cast<std::uint64_t>(mNumQuads));
    const std::vector<double>& raw = mVertexData.rawData();
    // Vertices past the quads in use are leftovers and would make equal batches look different.
    const std::size_t used = static_cast<std::size_t>(mNumQuads) * 4 * VertexData::ELEMENTS_PER_VERTEX;
    for (std::size_t i = 0; i < used && i < raw.size(); ++i) appendStateBits(state, raw[i]);
    return true;
}

// A batchable batch is merged into the render support's current one; any other gets its own draw
// call.
void QuadBatch::render(RenderSupport& support, double parentAlpha) {
    if (mNumQuads == 0) return;
    if (mBatchable) {
        support.batchQuadBatch(*this, parentAlpha);
    } else {
        // What has been collected so far lies below this batch and must be drawn first, or the
        // order on screen would change.
        support.finishQuadBatch();
        support.raiseDrawCount();
        renderCustom(support.mvpMatrix(), alpha() * parentAlpha, support.blendMode());
    }
}

// Empties the batch for reuse but keeps its capacity and buffers. Blend mode, tint and alpha mode
// keep their old values until the first quad added next replaces them.
void QuadBatch::reset() {
    mNumQuads = 0;
    mTexture.reset();
    mSmoothing.clear();
    mSmoothingMode.reset();
    mSyncRequired = true;
}

void QuadBatch::addImage(Image& image, double parentAlpha, const platform::Matrix* modelViewMatrix,
                         std::string_view blendMode) {
    addQuad(image, parentAlpha, image.texture().get(), image.smoothing(), modelViewMatrix, blendMode);
}

// Appends one quad. It does not check whether the quad fits the batch's state: call isStateChange
// first, or the quad is drawn with the first one's texture and blend mode. parentAlpha must leave
// out the quad's own alpha, which is multiplied in here. A null matrix means the quad's own
// transformation.
void QuadBatch::addQuad(Quad& quad, double parentAlpha, Texture* texture, std::string_view smoothing,
                        const platform::Matrix* modelViewMatrix, std::string_view blendMode) {
    if (!modelViewMatrix) modelViewMatrix = &quad.transformationMatrix();
    const double alpha = parentAlpha * quad.alpha();
    const int vertexID = mNumQuads * 4;
    // Room has to exist before the vertices are copied, and a full batch is refused before
    // anything changes.
    if (mNumQuads + 1 > capacity()) {
        if (capacity() >= MAX_NUM_QUADS) throw RangeError("Quad batch is full: " + std::to_string(MAX_NUM_QUADS) +
                                                          " quads");
        expand();
    }
    if (mNumQuads == 0) {
        setBlendMode(!blendMode.empty() ? blendMode : std::string_view(quad.blendMode()));
        // The batch shares ownership, so the texture stays alive until the batch lets go of it;
        // the texture itself must be held by a shared_ptr.
        mTexture = texture ? texture->shared_from_this() : nullptr;
        // Without a texture the flag has no effect on the draw, since colours are sent anyway and
        // isStateChange ignores it.
        mTinted = texture ? (quad.tinted() || parentAlpha != 1.0) : false;
        mSmoothing.assign(smoothing);
        mSmoothingMode = TextureSmoothing::parse(smoothing);
        mVertexData.setPremultipliedAlpha(quad.premultipliedAlpha(), true);
    }
    quad.copyVertexDataTransformedTo(mVertexData, vertexID, modelViewMatrix);
    // The alpha goes into the vertices, so quads of different alpha can share a draw: parent 0.5
    // and quad 0.5 store 0.25 for an opaque vertex.
    if (alpha != 1.0) mVertexData.scaleAlpha(vertexID, alpha, 4);
    mSyncRequired = true;
    ++mNumQuads;
}

// Appends all quads of another batch in one copy, under the same rules as addQuad. An empty source
// leaves this batch as it is, so it does not set the state either.
void QuadBatch::addQuadBatch(QuadBatch& quadBatch, double parentAlpha, const platform::Matrix* modelViewMatrix,
                             std::string_view blendMode) {
    if (!modelViewMatrix) modelViewMatrix = &quadBatch.transformationMatrix();
    const double alpha = parentAlpha * quadBatch.alpha();
    const int vertexID = mNumQuads * 4;
    const int numQuads = quadBatch.numQuads();
    if (numQuads == 0) return;
    if (mNumQuads + numQuads > MAX_NUM_QUADS)
        throw RangeError("Quad batch is full: " + std::to_string(MAX_NUM_QUADS) + " quads");
    // Grows to exactly what is needed, without the doubling of expand: 10 quads plus 30 in a batch
    // of 16 give a capacity of 40.
    if (mNumQuads + numQuads > capacity()) setCapacity(mNumQuads + numQuads);
    if (mNumQuads == 0) {
        setBlendMode(!blendMode.empty() ? blendMode : std::string_view(quadBatch.blendMode()));
        mTexture = quadBatch.mTexture;
        mTinted = quadBatch.mTinted || parentAlpha != 1.0;
        mSmoothing = quadBatch.mSmoothing;
        mSmoothingMode = quadBatch.mSmoothingMode;
        mVertexData.setPremultipliedAlpha(quadBatch.mVertexData.premultipliedAlpha(), false);
    }
    quadBatch.mVertexData.copyTransformedTo(mVertexData, vertexID, modelViewMatrix, 0, numQuads * 4);
    if (alpha != 1.0) mVertexData.scaleAlpha(vertexID, alpha, numQuads * 4);
    mSyncRequired = true;
    mNumQuads += numQuads;
}

void QuadBatch::setBlendMode(std::string_view value) {
    DisplayObject::setBlendMode(value);
    // Kept in step with the text, because isStateChange compares the id and not the string.
    mBlendModeId = BlendMode::idOf(value);
}

bool QuadBatch::isStateChange(bool tinted, double parentAlpha, const Texture* texture, std::string_view smoothing,
                              std::string_view blendMode, int numQuads) const {
    return isStateChange(tinted, parentAlpha, texture, TextureSmoothing::parse(smoothing), BlendMode::idOf(blendMode),
                         numQuads);
}

// True when the quads cannot join this batch and a new one has to be started. An empty batch
// accepts anything, as the first quad sets its state.
bool QuadBatch::isStateChange(bool tinted, double parentAlpha, const Texture* texture,
                              std::optional<TextureSmoothing::Mode> smoothing, BlendMode::Mode blendMode,
                              int numQuads) const {
    if (mNumQuads == 0) return false;
    if (mNumQuads + numQuads > MAX_NUM_QUADS) return true;
    // Untextured quads share one program and carry their colours along, so only the blend mode can
    // separate them.
    if (!mTexture && !texture) return mBlendModeId != blendMode;
    if (!mTexture || !texture) return true;
    // Compares the underlying GPU texture, so different regions of one atlas can be drawn
    // together.
    if (mTexture->base() != texture->base()) return true;
    if (mTexture->repeat() != texture->repeat()) return true;
    if (mSmoothingMode != smoothing) return true;
    // Any parent alpha other than 1 counts as tinted, since the untinted program does not read the
    // alpha constant. An untinted quad under alpha 0.5 therefore fits a tinted batch but not a
    // plain one.
    if (mTinted != (tinted || parentAlpha != 1.0)) return true;
    return mBlendModeId != blendMode;
}

// Checks against the quads in use and not the capacity, so leftover vertices beyond them cannot be
// reached.
void QuadBatch::checkQuad(int quadID, int vertexID) const {
    if (quadID < 0 || quadID >= mNumQuads) throw RangeError("Invalid quad index");
    if (vertexID < 0 || vertexID > 3) throw RangeError("Invalid vertex index");
}

// Changes the stored vertices for good, so repeated calls add up; the GPU copy follows at the next
// draw.
void QuadBatch::transformQuad(int quadID, const platform::Matrix& matrix) {
    checkQuad(quadID);
    mVertexData.transformVertex(quadID * 4, matrix, 4);
    mSyncRequired = true;
}

std::uint32_t QuadBatch::getVertexColor(int quadID, int vertexID) const {
    checkQuad(quadID, vertexID);
    return mVertexData.getColor(quadID * 4 + vertexID);
}

void QuadBatch::setVertexColor(int quadID, int vertexID, std::uint32_t color) {
    checkQuad(quadID, vertexID);
    mVertexData.setColor(quadID * 4 + vertexID, color);
    mSyncRequired = true;
}

double QuadBatch::getVertexAlpha(int quadID, int vertexID) const {
    checkQuad(quadID, vertexID);
    return mVertexData.getAlpha(quadID * 4 + vertexID);
}

void QuadBatch::setVertexAlpha(int quadID, int vertexID, double alpha) {
    checkQuad(quadID, vertexID);
    mVertexData.setAlpha(quadID * 4 + vertexID, alpha);
    mSyncRequired = true;
}

// Reads the first corner only; the others may differ after setVertexColor.
std::uint32_t QuadBatch::getQuadColor(int quadID) const {
    return getVertexColor(quadID, 0);
}

void QuadBatch::setQuadColor(int quadID, std::uint32_t color) {
    for (int i = 0; i < 4; ++i) setVertexColor(quadID, i, color);
}

// Like getQuadColor, this reports the first corner for the whole quad.
double QuadBatch::getQuadAlpha(int quadID) const {
    return getVertexAlpha(quadID, 0);
}

void QuadBatch::setQuadAlpha(int quadID, double alpha) {
    for (int i = 0; i < 4; ++i) setVertexAlpha(quadID, i, alpha);
}

platform::Rectangle QuadBatch::getQuadBounds(int quadID, const platform::Matrix* matrix,
                                             platform::Rectangle* result) const {
    checkQuad(quadID);
    return mVertexData.getBounds(matrix, quadID * 4, 4, result);
}

// In its own space no matrix is needed. Only the quads in use count, not the spare capacity.
platform::Rectangle QuadBatch::getBounds(const DisplayObject* targetSpace, platform::Rectangle* result) const {
    const platform::Matrix* matrix = nullptr;
    platform::Matrix m;
    if (targetSpace != this) {
        m = getTransformationMatrix(targetSpace, &sHelperMatrix);
        matrix = &m;
    }
    return mVertexData.getBounds(matrix, 0, mNumQuads * 4, result);
}

// Flattens the object into quadBatches, reusing the batches already in the list and disposing
// those left over. The id -1 marks the outermost call.
void QuadBatch::compile(DisplayObject& object, std::vector<std::shared_ptr<QuadBatch>>& quadBatches) {
    compileObject(object, quadBatches, -1, platform::Matrix(), 1.0, {}, false);
}

// Walks the tree depth-first in drawing order and adds each quad to the last batch, opening a new
// one when the state changes. Returns the id of the batch in use at the end; every caller must
// carry it on, or later objects would land in an earlier batch and be drawn too soon.
int QuadBatch::compileObject(DisplayObject& object, std::vector<std::shared_ptr<QuadBatch>>& quadBatches,
                             int quadBatchID, const platform::Matrix& transformationMatrix, double alpha,
                             std::string_view blendMode, bool ignoreCurrentFilter) {
    const bool isRoot = quadBatchID == -1;
    double objectAlpha = object.alpha();
    std::string mode(blendMode);
    const std::shared_ptr<FragmentFilter> filter = object.filter();
    if (isRoot) {
        quadBatchID = 0;
        // The result is in the root's own space: the matrix starts as identity, a root container's
        // alpha is left out of its children, and a filter on the root is skipped.
        objectAlpha = 1.0;
        mode = object.blendMode();
        ignoreCurrentFilter = true;
        if (!quadBatches.empty()) quadBatches[0]->reset();
        else quadBatches.push_back(std::make_shared<QuadBatch>());
    }

    // Calls for the object itself pass true for ignoreCurrentFilter; without it they would come
    // back here endlessly.
    if (filter && !ignoreCurrentFilter) {
        // The filter's output (a batch in the object's own space) takes the
        // object's place; the modes put the object itself below or above it.
        if (filter->mode() == FragmentFilterMode::ABOVE)
            quadBatchID = compileObject(object, quadBatches, quadBatchID, transformationMatrix, alpha, mode, true);
        const std::shared_ptr<QuadBatch> output = filter->compile(object);
        quadBatchID = compileObject(*output, quadBatches, quadBatchID, transformationMatrix, alpha, mode, false);
        if (filter->mode() == FragmentFilterMode::BELOW)
            quadBatchID = compileObject(object, quadBatches, quadBatchID, transformationMatrix, alpha, mode, true);
        return quadBatchID;
    }
    objectAlpha *= alpha;

    if (auto* container = dynamic_cast<DisplayObjectContainer*>(&object)) {
        platform::Matrix childMatrix;
        const int numChildren = container->numChildren();
        for (int i = 0; i < numChildren; ++i) {
            const std::shared_ptr<DisplayObject> child = container->getChildAt(i);
            if (!child->hasVisibleArea()) continue;
            // A child set to AUTO takes the mode inherited from its parents.
            const std::string childMode = child->blendMode() == BlendMode::AUTO ? mode : child->blendMode();
            // Started afresh from the parent's matrix, so that one child's placement does not
            // carry over to the next.
            childMatrix = transformationMatrix;
            RenderSupport::transformMatrixForObject(childMatrix, *child);
            quadBatchID = compileObject(*child, quadBatches, quadBatchID, childMatrix, objectAlpha, childMode, false);
        }
    } else if (auto* quad = dynamic_cast<Quad*>(&object)) {
        auto* image = dynamic_cast<Image*>(quad);
        Texture* texture = image ? image->texture().get() : nullptr;
        const std::string smoothing = image ? image->smoothing() : std::string();
        if (quadBatches[static_cast<std::size_t>(quadBatchID)]->isStateChange(quad->tinted(), objectAlpha, texture,
                                                                             smoothing, mode, 1)) {
            ++quadBatchID;
            // A batch left from an earlier compile is emptied and used again; the list grows only
            // when none is left.
            if (static_cast<int>(quadBatches.size()) <= quadBatchID) quadBatches.push_back(std::make_shared<QuadBatch>());
            quadBatches[static_cast<std::size_t>(quadBatchID)]->reset();
        }
        // Passes alpha and not objectAlpha, because addQuad multiplies in the quad's own alpha.
        // With both at 0.5 the result is 0.25; passing objectAlpha would make it 0.125.
        quadBatches[static_cast<std::size_t>(quadBatchID)]->addQuad(*quad, alpha, texture, smoothing,
                                                                    &transformationMatrix, mode);
    } else if (auto* batch = dynamic_cast<QuadBatch*>(&object)) {
        if (quadBatches[static_cast<std::size_t>(quadBatchID)]->isStateChange(
                batch->tinted(), objectAlpha, batch->texture(), batch->smoothing(), mode, batch->numQuads())) {
            ++quadBatchID;
            if (static_cast<int>(quadBatches.size()) <= quadBatchID) quadBatches.push_back(std::make_shared<QuadBatch>());
            quadBatches[static_cast<std::size_t>(quadBatchID)]->reset();
        }
        quadBatches[static_cast<std::size_t>(quadBatchID)]->addQuadBatch(*batch, alpha, &transformationMatrix, mode);
    } else {
        throw Error(std::string("Unsupported display object: ") + typeid(object).name());
    }

    if (isRoot) {
        // Batches beyond the last one used stem from a longer earlier result. If the walk ends at
        // id 2 in a list of 5, the first three stay and two are disposed.
        while (static_cast<int>(quadBatches.size()) > quadBatchID + 1) {
            quadBatches.back()->dispose();
            quadBatches.pop_back();
        }
    }
    return quadBatchID;
}

// Builds the name from the state bits: tinted, repeat, trilinear and "compressed" give 1 + 4 + 16
// + 32 = 53, so "QB_i.35". Bilinear smoothing sets no bit, and neither does a format other than
// the two compressed ones, which thus shares the names of "bgra". Drawing and registration both
// get their names here and so agree.
const std::string& QuadBatch::getImageProgramName(bool tinted, bool mipMap, bool repeat, std::string_view format,
                                                  std::string_view smoothing) {
    unsigned bits = tinted ? 1u : 0u;
    if (mipMap) bits |= 2;
    if (repeat) bits |= 4;
    if (smoothing == TextureSmoothing::NONE) bits |= 8;
    else if (smoothing == TextureSmoothing::TRILINEAR) bits |= 16;
    if (format == "compressed") bits |= 32;
    else if (format == "compressedAlpha") bits |= 64;
    auto it = sProgramNameCache.find(bits);
    if (it == sProgramNameCache.end()) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", bits);
        it = sProgramNameCache.emplace(bits, std::string("QB_i.") + hex).first;
    }
    // The reference stays valid when the map grows, because unordered_map does not move its
    // elements.
    return it->second;
}

void QuadBatch::registerPrograms() {
    Engine* engine = Engine::current();
    if (!engine || !engine->context()) throw MissingContextError("Engine context is missing");
    // All programs are registered together, so this one name stands for the whole set.
    if (engine->hasProgram(QUAD_PROGRAM_NAME)) return;

    shader_assembler::ShaderAssembler assembler;
    const auto assemble = [&](std::string_view mode, const std::string& source) {
        std::vector<std::uint8_t> code = assembler.assemble(mode, source);
        if (!assembler.error().empty()) throw Error("Shader assembly failed: " + assembler.error());
        return code;
    };
    const auto registerOne = [&](const std::string& name, const std::string& vertex, const std::string& fragment) {
        const std::vector<std::uint8_t> vertexCode = assemble(shader_assembler::ShaderAssembler::VERTEX, vertex);
        const std::vector<std::uint8_t> fragmentCode =
            assemble(shader_assembler::ShaderAssembler::FRAGMENT, fragment);
        engine->registerProgram(name, vertexCode, fragmentCode);
    };

    for (const ProgramSource& source : getProgramSources())
        registerOne(source.name, source.vertexShader, source.fragmentShader);
}

std::vector<QuadBatch::ProgramSource> QuadBatch::getProgramSources() {
    std::vector<ProgramSource> sources;
    // One program for plain quads plus 2 * 2 * 2 * 3 * 3 = 72 for images.
    sources.reserve(73);
    sources.push_back({QUAD_PROGRAM_NAME, "m44 op, va0, vc1 \nmul v0, va1, vc0 \n", "mov oc, v0       \n"});
    // The texture lookup options replace this placeholder of the texts.
    static const std::string kPlaceholder = std::string("<?") + "?" + "?>";
    for (bool tinted : {true, false}) {
        for (bool repeat : {true, false}) {
            for (bool mipmap : {true, false}) {
                for (const char* smoothing : {TextureSmoothing::NONE, TextureSmoothing::BILINEAR,
                                              TextureSmoothing::TRILINEAR}) {
                    for (const char* format : {"bgra", "compressed", "compressedAlpha"}) {
                        // Only the tinted variant reads the vertex colour and the alpha constant;
                        // the other passes the texture coordinates alone and can do without the
                        // colour stream.
                        std::string vertex = tinted ? "m44 op, va0, vc1 \nmul v0, va1, vc0 \nmov v1, va2      \n"
                                                    : "m44 op, va0, vc1 \nmov v1, va2      \n";
                        // The backslashes keep the question marks from being read as a trigraph;
                        // the text itself holds the five characters that are replaced below.
                        std::string fragment = tinted ? "tex ft1,  v1, fs0 <?\?\?> \nmul  oc, ft1,  v0       \n"
                                                      : "tex  oc,  v1, fs0 <?\?\?> \n";
                        fragment.replace(fragment.find(kPlaceholder), 5,
                                         RenderSupport::getTextureLookupFlags(format, mipmap, repeat, smoothing));
                        sources.push_back({getImageProgramName(tinted, mipmap, repeat, format, smoothing),
                                           std::move(vertex), std::move(fragment)});
                    }
                }
            }
        }
    }
    return sources;
}

}  // namespace engine
