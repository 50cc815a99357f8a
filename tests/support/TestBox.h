#pragma once

#include "engine/core/RenderSupport.h"
#include "engine/display/DisplayObject.h"
#include "engine/utils/MatrixUtil.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace lumiva_test {

// What a TestBox saw when it was drawn.
struct DrawRecord {
    std::string label;
    double alpha;
    std::string blendMode;
    platform::Matrix modelView;
};

// A leaf display object covering (0, 0, width, height) of its own space, like
// a quad without colour: bounds in any space are those of its four corners,
// and drawing only appends to a log.
class TestBox : public engine::DisplayObject {
public:
    TestBox(double width, double height, std::string label = {}, std::vector<DrawRecord>* log = nullptr)
        : engine::DisplayObject(SubclassTag{}), mWidth(width), mHeight(height), mLabel(std::move(label)), mLog(log) {}

    [[nodiscard]] platform::Rectangle getBounds(const engine::DisplayObject* targetSpace,
                                                platform::Rectangle* result = nullptr) const override {
        const platform::Matrix matrix = getTransformationMatrix(targetSpace);
        double minX = std::numeric_limits<double>::max(), maxX = -minX;
        double minY = minX, maxY = -minX;
        const double xs[] = {0.0, mWidth};
        const double ys[] = {0.0, mHeight};
        for (double x : xs) {
            for (double y : ys) {
                const platform::Point p = engine::MatrixUtil::transformCoords(matrix, x, y);
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
        const platform::Rectangle bounds(minX, minY, maxX - minX, maxY - minY);
        if (result) *result = bounds;
        return bounds;
    }

    void render(engine::RenderSupport& support, double parentAlpha) override {
        if (mLog) mLog->push_back({mLabel, parentAlpha * alpha(), support.blendMode(), support.modelViewMatrix()});
    }

private:
    double mWidth;
    double mHeight;
    std::string mLabel;
    std::vector<DrawRecord>* mLog;
};

}  // namespace lumiva_test
