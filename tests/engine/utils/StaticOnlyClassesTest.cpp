/*
 * Constructs each utility class that offers static members and expects the constructor to throw
 * the same error, with the same text and an error ID of 0.
 */
#include "engine/errors/AbstractClassError.h"
#include "engine/utils/Color.h"
#include "engine/utils/HAlign.h"
#include "engine/utils/MatrixUtil.h"
#include "engine/utils/RectangleUtil.h"
#include "engine/utils/ScaleMode.h"
#include "engine/utils/VAlign.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TEST(StaticOnlyClasses, RefuseConstruction) {
    // Each construction is wrapped in a callable, so building the table throws nothing; the error
    // arises inside the try block, under the trace with the class name.
    struct Case { const char* name; std::function<void()> construct; };
    const Case kCases[] = {
        {"MatrixUtil", [] { engine::MatrixUtil{}; }},
        {"RectangleUtil", [] { engine::RectangleUtil{}; }},
        {"Color", [] { engine::Color{}; }},
        {"HAlign", [] { engine::HAlign{}; }},
        {"VAlign", [] { engine::VAlign{}; }},
        {"ScaleMode", [] { engine::ScaleMode{}; }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            c.construct();
            FAIL() << "constructed";
        } catch (const engine::AbstractClassError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot instantiate abstract class");
            EXPECT_EQ(error.errorID(), 0);
        }
    }
}

}  // namespace
