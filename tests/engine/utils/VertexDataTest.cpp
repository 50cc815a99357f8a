/*
 * Checks the vertex store: one flat array of doubles that the setters, the getters and direct
 * writes through rawData() all share. Much of it concerns alpha, because colours are stored either
 * straight or multiplied by alpha, and that mode decides how small an alpha may get and how a
 * colour is read back. The other tests cover resizing, copying, bounds, range errors and the text
 * form.
 */
#include "engine/utils/VertexData.h"

#include "engine/errors/RangeError.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The stride of one vertex in the raw array. It is 8, as four vertices take 32 doubles.
constexpr int E = VertexData::ELEMENTS_PER_VERTEX;
// Red, green and blue start here within a vertex, and alpha follows at C + 3.
constexpr int C = VertexData::COLOR_OFFSET;

TEST(VertexData, NewAndResizedVerticesHaveAlphaOne) {
    VertexData data(2);
    data.setPosition(0, 1, 2);
    data.setColorAndAlpha(1, 0x336699, 0.5);
    const std::vector<double> firstTwo = data.rawData();
    // Growing must keep the 2 * 8 = 16 values already there and append vertices that are zero
    // except for alpha.
    data.setNumVertices(4);
    ASSERT_EQ(data.rawData().size(), 32u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(data.rawData()[i], firstTwo[i]);
    for (int v = 2; v < 4; ++v)
        for (int k = 0; k < E; ++k) EXPECT_EQ(data.rawData()[v * E + k], k == C + 3 ? 1.0 : 0.0);
    EXPECT_TRUE(data.tinted());  // black
    data.setNumVertices(2);
    EXPECT_EQ(data.rawData(), firstTwo);
}

TEST(VertexData, ColourAndAlphaRules) {
    struct Case {
        bool premultiplied;
        double alpha;
        double r, g, b, a;
    };
    // setColorAndAlpha keeps alpha between 0.001 and 1 in both modes. Premultiplied colours are
    // stored times that clamped alpha: 0xff8000 at alpha 0 stores red as 0.001, so the colour can
    // still be divided back out. Straight mode stores red as 1 whatever the alpha.
    const Case cases[] = {
        {true, 0.0, 0.001, 0.001 * 128 / 255.0, 0.0, 0.001},
        {false, 0.0, 1.0, 128 / 255.0, 0.0, 0.001},
        {true, 0.5, 0.5, 0.5 * 128 / 255.0, 0.0, 0.5},
        {false, 2.0, 1.0, 128 / 255.0, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.premultiplied << " " << c.alpha);
        VertexData data(1, c.premultiplied);
        data.setColorAndAlpha(0, 0xff8000, c.alpha);
        EXPECT_DOUBLE_EQ(data.rawData()[C], c.r);
        EXPECT_DOUBLE_EQ(data.rawData()[C + 1], c.g);
        EXPECT_DOUBLE_EQ(data.rawData()[C + 2], c.b);
        EXPECT_DOUBLE_EQ(data.rawData()[C + 3], c.a);
    }
    VertexData straight(1, false), premultiplied(1, true);
    // Unlike setColorAndAlpha, setAlpha lets a straight vertex reach exactly 0; the floor of 0.001
    // applies to the premultiplied one.
    straight.setAlpha(0, 0);
    premultiplied.setAlpha(0, 0);
    EXPECT_EQ(straight.getAlpha(0), 0.0);
    EXPECT_EQ(premultiplied.getAlpha(0), 0.001);

    // 0.999 * 255 = 254.745, which reads as 254.
    straight.rawData()[C] = 0.999;
    EXPECT_EQ(straight.getColor(0) >> 16, 254u);  // truncated, not rounded
    // Writing the raw array gets round the floor. Reading the colour then has to answer 0 rather
    // than divide by an alpha of 0.
    premultiplied.rawData()[C + 3] = 0.0;
    EXPECT_EQ(premultiplied.getColor(0), 0u);
}

TEST(VertexData, PremultiplyConversion) {
    VertexData data(2, false);
    data.setColorAndAlpha(0, 0xffffff, 0.5);
    data.setColor(1, 0x808080);
    // Written directly so that the second vertex really has alpha 0 when the mode changes.
    data.rawData()[E + C + 3] = 0.0;
    data.setPremultipliedAlpha(true);
    EXPECT_DOUBLE_EQ(data.rawData()[C], 0.5);
    EXPECT_DOUBLE_EQ(data.rawData()[E + C], 0.0);  // alpha 0 zeroes the colour
    // The way back divides by alpha: 0.5 / 0.5 restores 1. Where alpha is 0 the colour was lost on
    // the way in and cannot be restored.
    data.setPremultipliedAlpha(false);
    EXPECT_DOUBLE_EQ(data.rawData()[C], 1.0);
    EXPECT_DOUBLE_EQ(data.rawData()[E + C], 0.0);  // skipped: stays 0

    VertexData relabel(1, false);
    relabel.setColorAndAlpha(0, 0xffffff, 0.5);
    // With false as second argument just the flag changes; the stored colours keep their values
    // and take on a new meaning.
    relabel.setPremultipliedAlpha(true, false);
    EXPECT_TRUE(relabel.premultipliedAlpha());
    EXPECT_DOUBLE_EQ(relabel.rawData()[C], 1.0);
}

TEST(VertexData, ScaleAlpha) {
    VertexData straight(2, false), premultiplied(2, true);
    // A count of -1 reaches to the last vertex, and a factor of 1 changes nothing.
    straight.scaleAlpha(0, 1.0, -1);
    EXPECT_EQ(straight.getAlpha(1), 1.0);
    straight.scaleAlpha(0, 0.0, -1);
    premultiplied.scaleAlpha(0, 0.0, -1);
    for (int v = 0; v < 2; ++v) {
        EXPECT_EQ(straight.getAlpha(v), 0.0);
        EXPECT_EQ(premultiplied.getAlpha(v), 0.001);
    }
}

TEST(VertexData, TintedOnlyWhenSomeChannelIsNotOne) {
    VertexData data(4);
    data.setUniformColor(0xffffff);
    EXPECT_FALSE(data.tinted());
    // One channel of the last vertex is enough, so the scan may not stop early. A store without
    // vertices counts as untinted.
    data.setAlpha(3, 0.99);
    EXPECT_TRUE(data.tinted());
    EXPECT_FALSE(VertexData(0).tinted());
}

TEST(VertexData, CloneCopyAndBounds) {
    VertexData data(4, true);
    for (int v = 0; v < 4; ++v) data.setPosition(v, v * 10.0, -v * 1.0);
    // Start 1 and count 2 take the vertices at x = 10 and x = 20, and the copy inherits the alpha
    // mode.
    auto part = data.clone(1, 2);
    ASSERT_EQ(part->numVertices(), 2);
    EXPECT_TRUE(part->premultipliedAlpha());
    platform::Point p;
    part->getPosition(0, p);
    EXPECT_EQ(p.x, 10);
    part->getPosition(1, p);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(data.clone()->rawData(), data.rawData());

    VertexData target(4);
    platform::Matrix shift;
    shift.translate(5, 7);
    // The last vertex (30, -3) moves by (5, 7) to (35, 4).
    data.copyTransformedTo(target, 0, &shift);
    target.getPosition(3, p);
    EXPECT_EQ(p.x, 35);
    EXPECT_EQ(p.y, 4);

    // y runs from -3 up to 0, so the top is -3 and the height 3. Without vertices the bounds
    // shrink to the origin, which a given matrix still transforms.
    platform::Rectangle bounds = data.getBounds();
    EXPECT_EQ(bounds, platform::Rectangle(0, -3, 30, 3));
    EXPECT_EQ(VertexData(0).getBounds(), platform::Rectangle(0, 0, 0, 0));
    EXPECT_EQ(VertexData(0).getBounds(&shift), platform::Rectangle(5, 7, 0, 0));
}

TEST(VertexData, OutOfRangeAccessIsARangeError) {
    VertexData data(2);
    platform::Point p;
    EXPECT_THROW(data.setPosition(2, 0, 0), RangeError);
    EXPECT_THROW(data.getPosition(-1, p), RangeError);
    EXPECT_THROW((void)data.getColor(5), RangeError);
    VertexData shortTarget(1);
    EXPECT_THROW(data.copyTo(shortTarget), RangeError);
    EXPECT_EQ(shortTarget.rawData()[C + 3], 1.0);  // the vertex that fit was written
}

TEST(VertexData, ToString) {
    VertexData data(1);
    data.setUniformColor(0xffffff);
    EXPECT_EQ(data.toString(), "[VertexData \n  [Vertex 0: x=0.0, y=0.0, rgb=ffffff, a=1.00, u=0.0000, v=0.0000]\n]");
}

}  // namespace
}  // namespace engine
