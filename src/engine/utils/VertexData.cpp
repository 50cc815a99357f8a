/*
 * Stores and edits vertex positions, colours and texture coordinates in one flat array of numbers.
 * Single-vertex access goes through indexOf, which checks the index, while functions taking a
 * range mostly shorten it with clampCount first. The premultiplied flag decides how colour numbers
 * are written and read back, so colour and alpha edits have to go together when it is set. Copying
 * and appending move the raw numbers without converting them between the two forms.
 */
#include "engine/utils/VertexData.h"

#include "engine/errors/ArgumentError.h"
#include "engine/errors/RangeError.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/formatString.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace engine {

// Scratch point shared by all instances and used by getBounds for transformed positions. Its value
// is rewritten before each read, so nothing carries over, but two calls must not run at once.
platform::Point VertexData::sHelperPoint;

namespace {

// A number's index is vertex * E plus its offset: the alpha of vertex 2 is at 2 * 8 + 2 + 3 = 21.
constexpr int E = VertexData::ELEMENTS_PER_VERTEX;
constexpr int C = VertexData::COLOR_OFFSET;
constexpr int T = VertexData::TEXCOORD_OFFSET;

// Text longer than 63 characters is cut to fit the buffer, which snprintf always terminates.
std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace

VertexData::VertexData(int numVertices, bool premultipliedAlpha) : mPremultipliedAlpha(premultipliedAlpha) {
    setNumVertices(numVertices);
}

void VertexData::setNumVertices(int value) {
    if (value < 0) throw ArgumentError(formatString("Invalid number of vertices: {0}", value));
    const std::size_t oldLength = mRawData.size();
    const std::size_t newLength = static_cast<std::size_t>(value) * E;
    mRawData.resize(newLength, 0.0);
    // Added vertices start as opaque black at the origin, since resize fills with zeros and only
    // alpha is set to 1. Growing from 1 vertex to 2 starts at 8 + 2 + 3 = 13, the alpha of vertex
    // 1. When shrinking, the start is already past the end and the loop does nothing.
    for (std::size_t i = oldLength + C + 3; i < newLength; i += E) mRawData[i] = 1.0;
    mNumVertices = value;
}

std::size_t VertexData::indexOf(int vertex) const {
    if (vertex < 0 || vertex >= mNumVertices)
        throw RangeError(formatString("Vertex index {0} is out of range (0..{1})", vertex, mNumVertices - 1));
    return static_cast<std::size_t>(vertex) * E;
}

int VertexData::clampCount(int vertexID, int numVertices) const {
    // A start at or past the end gives a count of zero or less, which callers treat as an empty
    // range. With 4 vertices, start 1 and count -1 give 3, while start 5 gives -1.
    if (numVertices < 0 || vertexID + numVertices > mNumVertices) numVertices = mNumVertices - vertexID;
    return numVertices;
}

void VertexData::setPremultipliedAlpha(bool value, bool updateData) {
    if (value == mPremultipliedAlpha) return;
    if (updateData) {
        const std::size_t end = static_cast<std::size_t>(mNumVertices) * E;
        for (std::size_t i = C; i < end; i += E) {
            const double alpha = mRawData[i + 3];
            // Dividing takes out the old alpha and multiplying puts in the new one; whichever side
            // is not premultiplied uses 1. A red of 0.5 at alpha 0.5 becomes 0.25 when switching
            // on, and 0.5 again when switching off.
            const double divisor = mPremultipliedAlpha ? alpha : 1.0;
            const double multiplier = value ? alpha : 1.0;
            // The divisor is zero only for premultiplied data with alpha 0, where the original
            // colour cannot be recovered. Those channels keep their stored numbers.
            if (divisor == 0.0) continue;
            for (std::size_t k = 0; k < 3; ++k) mRawData[i + k] = mRawData[i + k] / divisor * multiplier;
        }
    }
    // The flag changes even when updateData is false; the same stored numbers are then read under
    // the new meaning.
    mPremultipliedAlpha = value;
}

bool VertexData::tinted() const {
    const std::size_t end = static_cast<std::size_t>(mNumVertices) * E;
    // Freshly added vertices count as tinted, because their colour channels are 0 until white is
    // set.
    for (std::size_t i = C; i < end; i += E)
        for (std::size_t k = 0; k < 4; ++k)
            if (mRawData[i + k] != 1.0) return true;
    return false;
}

void VertexData::setPosition(int vertex, double x, double y) {
    const std::size_t i = indexOf(vertex);
    mRawData[i] = x;
    mRawData[i + 1] = y;
}

void VertexData::getPosition(int vertex, platform::Point& position) const {
    const std::size_t i = indexOf(vertex);
    position.x = mRawData[i];
    position.y = mRawData[i + 1];
}

void VertexData::setTexCoords(int vertex, double u, double v) {
    const std::size_t i = indexOf(vertex) + T;
    mRawData[i] = u;
    mRawData[i + 1] = v;
}

void VertexData::getTexCoords(int vertex, platform::Point& texCoords) const {
    const std::size_t i = indexOf(vertex) + T;
    texCoords.x = mRawData[i];
    texCoords.y = mRawData[i + 1];
}

void VertexData::translateVertex(int vertex, double deltaX, double deltaY) {
    const std::size_t i = indexOf(vertex);
    mRawData[i] += deltaX;
    mRawData[i + 1] += deltaY;
}

void VertexData::transformVertex(int vertex, const platform::Matrix& matrix, int numVertices) {
    // The count is not clamped here, unlike in scaleAlpha or getBounds. A range running past the
    // end raises RangeError from indexOf after the vertices before it have already been changed.
    for (int v = vertex; v < vertex + numVertices; ++v) {
        const std::size_t i = indexOf(v);
        // Both coordinates are read before either is written, because the new y also depends on
        // the old x.
        const double x = mRawData[i];
        const double y = mRawData[i + 1];
        mRawData[i] = matrix.a * x + matrix.c * y + matrix.tx;
        mRawData[i + 1] = matrix.d * y + matrix.b * x + matrix.ty;
    }
}

void VertexData::setColorAndAlpha(int vertex, std::uint32_t color, double alpha) {
    const std::size_t i = indexOf(vertex) + C;
    // The lower limit keeps alpha above zero, so that premultiplied channels do not collapse to 0
    // and getColor can still divide the alpha out.
    alpha = std::clamp(alpha, 0.001, 1.0);
    const double m = mPremultipliedAlpha ? alpha : 1.0;
    // With premultiplied data, 0xff8000 at alpha 0.5 is stored as about 0.5, 0.251, 0 and 0.5.
    mRawData[i] = ((color >> 16) & 0xff) / 255.0 * m;
    mRawData[i + 1] = ((color >> 8) & 0xff) / 255.0 * m;
    mRawData[i + 2] = (color & 0xff) / 255.0 * m;
    mRawData[i + 3] = alpha;
}

void VertexData::setColor(int vertex, std::uint32_t color) {
    const std::size_t i = indexOf(vertex) + C;
    // The stored alpha is used and kept, so set alpha first if both change; at a stored
    // premultiplied alpha of 0 the colour would be written as 0.
    const double m = mPremultipliedAlpha ? mRawData[i + 3] : 1.0;
    mRawData[i] = ((color >> 16) & 0xff) / 255.0 * m;
    mRawData[i + 1] = ((color >> 8) & 0xff) / 255.0 * m;
    mRawData[i + 2] = (color & 0xff) / 255.0 * m;
}

std::uint32_t VertexData::getColor(int vertex) const {
    const std::size_t i = indexOf(vertex) + C;
    const double divisor = mPremultipliedAlpha ? mRawData[i + 3] : 1.0;
    // No colour can be recovered from a zero alpha, so black is returned instead of dividing by
    // zero.
    if (mPremultipliedAlpha && divisor == 0.0) return 0;
    // Truncation toward zero; channels are not masked, as stored values
    // never exceed one byte for data written through this class.
    const auto channel = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(mRawData[i + k] / divisor * 255.0));
    };
    return (channel(0) << 16) | (channel(1) << 8) | channel(2);
}

void VertexData::setAlpha(int vertex, double alpha) {
    if (mPremultipliedAlpha) {
        // The channels contain the old alpha, so the colour is read back first and then stored
        // again with the new one. This path limits alpha to 0.001..1; the other branch stores it
        // as given.
        setColorAndAlpha(vertex, getColor(vertex), alpha);
    } else {
        mRawData[indexOf(vertex) + C + 3] = alpha;
    }
}

double VertexData::getAlpha(int vertex) const { return mRawData[indexOf(vertex) + C + 3]; }

void VertexData::setUniformColor(std::uint32_t color) {
    for (int v = 0; v < mNumVertices; ++v) setColor(v, color);
}

void VertexData::setUniformAlpha(double alpha) {
    for (int v = 0; v < mNumVertices; ++v) setAlpha(v, alpha);
}

void VertexData::scaleAlpha(int vertex, double factor, int numVertices) {
    // Returns before any index is looked at, so a factor of 1 raises no error even for a bad
    // vertex.
    if (factor == 1.0) return;
    numVertices = clampCount(vertex, numVertices);
    if (mPremultipliedAlpha) {
        // Goes through setAlpha so the colour channels follow the alpha. A factor of 0 therefore
        // leaves 0.001 here, but exactly 0 in the branch below.
        for (int v = vertex; v < vertex + numVertices; ++v) setAlpha(v, getAlpha(v) * factor);
    } else {
        for (int v = vertex; v < vertex + numVertices; ++v) mRawData[indexOf(v) + C + 3] *= factor;
    }
}

void VertexData::copyTo(VertexData& target, int targetVertexID, int vertexID, int numVertices) const {
    copyTransformedTo(target, targetVertexID, nullptr, vertexID, numVertices);
}

void VertexData::copyTransformedTo(VertexData& target, int targetVertexID, const platform::Matrix* matrix,
                                   int vertexID, int numVertices) const {
    numVertices = clampCount(vertexID, numVertices);
    // An empty source range is no error, and the target index is then not checked either.
    if (numVertices <= 0) return;
    // Counts the vertices the target has room for. Copying 4 vertices to index 2 of a 4-vertex
    // target writes 2 of them, and the RangeError at the end then names index 4 as outside 0..3.
    const int fitting = std::clamp(target.mNumVertices - targetVertexID, 0, numVertices);
    if (targetVertexID < 0) throw RangeError(formatString("Vertex index {0} is out of range", targetVertexID));
    // Source vertices are validated as a range; the first one like any index.
    const std::size_t from = indexOf(vertexID);
    const double* source = mRawData.data() + from;
    double* dest = target.mRawData.data() + static_cast<std::size_t>(targetVertexID) * E;
    if (matrix) {
        const platform::Matrix& m = *matrix;
        for (int v = 0; v < fitting; ++v, source += E, dest += E) {
            const double x = source[0];
            const double y = source[1];
            dest[0] = m.a * x + m.c * y + m.tx;
            dest[1] = m.d * y + m.b * x + m.ty;
            // The matrix affects only the position; colour, alpha and texture coordinates are
            // copied as they are.
            std::copy(source + 2, source + E, dest + 2);
        }
    } else {
        std::copy(source, source + static_cast<std::size_t>(fitting) * E, dest);
    }
    // Raised only after the fitting vertices have been written, so the target is already changed
    // when a caller catches this.
    if (fitting < numVertices)
        throw RangeError(formatString("Target vertex index {0} is out of range (0..{1})",
                                      targetVertexID + fitting, target.mNumVertices - 1));
}

void VertexData::append(const VertexData& data) {
    // The numbers are taken over as they are, so both objects should have the same premultiplied
    // setting for the colours to keep their meaning.
    mRawData.insert(mRawData.end(), data.mRawData.begin(), data.mRawData.end());
    mNumVertices += data.mNumVertices;
}

std::unique_ptr<VertexData> VertexData::clone(int vertexID, int numVertices) const {
    numVertices = clampCount(vertexID, numVertices);
    // Starts without vertices and takes over the premultiplied flag, so the raw numbers assigned
    // below mean the same in the copy.
    auto result = std::make_unique<VertexData>(0, mPremultipliedAlpha);
    if (numVertices <= 0) return result;
    const std::size_t from = indexOf(vertexID);
    result->mRawData.assign(mRawData.begin() + static_cast<std::ptrdiff_t>(from),
                            mRawData.begin() + static_cast<std::ptrdiff_t>(from + static_cast<std::size_t>(numVertices) * E));
    result->mNumVertices = numVertices;
    return result;
}

platform::Rectangle VertexData::getBounds(const platform::Matrix* matrix, int vertexID, int numVertices,
                                          platform::Rectangle* result) const {
    platform::Rectangle bounds;
    numVertices = clampCount(vertexID, numVertices);
    if (numVertices <= 0) {
        // An empty range gives a rectangle without size, placed where the matrix maps the origin.
        if (matrix) {
            MatrixUtil::transformCoords(*matrix, 0, 0, &sHelperPoint);
            bounds.setTo(sHelperPoint.x, sHelperPoint.y, 0, 0);
        } else {
            bounds.setEmpty();
        }
    } else {
        // The limits start inverted, so the first vertex replaces all four of them.
        double minX = std::numeric_limits<double>::max(), maxX = -std::numeric_limits<double>::max();
        double minY = minX, maxY = maxX;
        for (int v = vertexID; v < vertexID + numVertices; ++v) {
            const std::size_t i = indexOf(v);
            double x = mRawData[i], y = mRawData[i + 1];
            if (matrix) {
                // Each position is transformed before it is compared, which gives the axis-aligned
                // box of the transformed vertices. Points (0, 0) and (10, 0) under a quarter turn
                // give a width of about 0 and a height of 10.
                MatrixUtil::transformCoords(*matrix, x, y, &sHelperPoint);
                x = sHelperPoint.x;
                y = sHelperPoint.y;
            }
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        bounds.setTo(minX, minY, maxX - minX, maxY - minY);
    }
    if (result) result->copyFrom(bounds);
    return bounds;
}

std::string VertexData::toString() const {
    std::string text = "[VertexData \n";
    platform::Point position, texCoords;
    for (int v = 0; v < mNumVertices; ++v) {
        getPosition(v, position);
        getTexCoords(v, texCoords);
        char rgb[16];
        // The hex text has no leading zeros, so pure blue appears as "ff".
        std::snprintf(rgb, sizeof rgb, "%x", static_cast<unsigned>(getColor(v)));
        text += "  [Vertex " + std::to_string(v) + ": x=" + fixed(position.x, 1) + ", y=" + fixed(position.y, 1) +
                ", rgb=" + rgb + ", a=" + fixed(getAlpha(v), 2) + ", u=" + fixed(texCoords.x, 4) +
                ", v=" + fixed(texCoords.y, 4) + "]" + (v == mNumVertices - 1 ? "\n" : ",\n");
    }
    return text + "]";
}

}  // namespace engine
