#pragma once

#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// The flat store of vertex attributes behind every drawable: eight numbers
// per vertex (x, y, red, green, blue, alpha, u, v), laid out exactly as the
// GPU vertex buffer holds them, so a batch uploads it unchanged.
//
// Colour channels are 0..1 and, when the data is premultiplied, multiplied by
// the vertex alpha; alpha itself is never premultiplied. The array is fixed
// in length between operations: reading or writing a vertex at or beyond
// numVertices() raises a RangeError, and only numVertices(n) and append()
// change the length.
class VertexData {
public:
    static constexpr int ELEMENTS_PER_VERTEX = 8;
    static constexpr int POSITION_OFFSET = 0;
    static constexpr int COLOR_OFFSET = 2;
    static constexpr int TEXCOORD_OFFSET = 6;

    explicit VertexData(int numVertices, bool premultipliedAlpha = false);

    [[nodiscard]] int numVertices() const { return mNumVertices; }
    void setNumVertices(int value);
    [[nodiscard]] const std::vector<double>& rawData() const { return mRawData; }
    [[nodiscard]] std::vector<double>& rawData() { return mRawData; }

    [[nodiscard]] bool premultipliedAlpha() const { return mPremultipliedAlpha; }
    void setPremultipliedAlpha(bool value, bool updateData = true);
    // True if any colour or alpha number of any vertex differs from exactly 1.
    [[nodiscard]] bool tinted() const;

    void setPosition(int vertex, double x, double y);
    void getPosition(int vertex, platform::Point& position) const;
    void setTexCoords(int vertex, double u, double v);
    void getTexCoords(int vertex, platform::Point& texCoords) const;
    void translateVertex(int vertex, double deltaX, double deltaY);
    void transformVertex(int vertex, const platform::Matrix& matrix, int numVertices = 1);

    void setColorAndAlpha(int vertex, std::uint32_t color, double alpha);
    void setColor(int vertex, std::uint32_t color);
    [[nodiscard]] std::uint32_t getColor(int vertex) const;
    void setAlpha(int vertex, double alpha);
    [[nodiscard]] double getAlpha(int vertex) const;
    void setUniformColor(std::uint32_t color);
    void setUniformAlpha(double alpha);
    void scaleAlpha(int vertex, double factor, int numVertices = 1);

    void copyTo(VertexData& target, int targetVertexID = 0, int vertexID = 0, int numVertices = -1) const;
    void copyTransformedTo(VertexData& target, int targetVertexID = 0,
                           const platform::Matrix* matrix = nullptr, int vertexID = 0,
                           int numVertices = -1) const;
    void append(const VertexData& data);
    [[nodiscard]] std::unique_ptr<VertexData> clone(int vertexID = 0, int numVertices = -1) const;

    // Bounds of the vertices' positions, optionally transformed.
    platform::Rectangle getBounds(const platform::Matrix* matrix = nullptr, int vertexID = 0,
                                  int numVertices = -1, platform::Rectangle* result = nullptr) const;

    [[nodiscard]] std::string toString() const;

private:
    // Index of a vertex's first number; RangeError when outside the data.
    [[nodiscard]] std::size_t indexOf(int vertex) const;
    // The range rule: a negative count, or one running past the end, means
    // "up to the last vertex".
    [[nodiscard]] int clampCount(int vertexID, int numVertices) const;

    std::vector<double> mRawData;
    bool mPremultipliedAlpha;
    int mNumVertices = 0;

    static platform::Point sHelperPoint;
};

}  // namespace engine
