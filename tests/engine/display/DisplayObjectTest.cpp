/*
 * Checks how display objects turn position, pivot, scale, skew and rotation into a matrix, and how
 * those matrices combine along a parent chain. Most cases write properties through setters, then
 * read the matrix or another derived value and compare it with numbers worked out by hand or with
 * a closed form. Later cases cover bounds, hit testing, tree lookups, pivot alignment, disposal
 * and access by property name. The last suite runs twice, with the debugger flag on and off, and
 * resets that process-wide flag after each run.
 */
#include "engine/display/DisplayObject.h"

#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/errors/AbstractClassError.h"
#include "engine/errors/AbstractMethodError.h"
#include "engine/errors/ArgumentError.h"
#include "engine/events/Event.h"
#include "platform/Capabilities.h"
#include "support/TestBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace engine {
namespace {

using lumiva_test::TestBox;
using platform::Matrix;
using platform::Point;
using platform::Rectangle;

constexpr double PI = std::numbers::pi;
// Absolute tolerance for values that pass through trigonometry: cos(PI / 2) in doubles is about
// 6e-17, not 0, so exact comparison would fail.
constexpr double EPS = 1e-9;

// Compares field by field, so a failure names the matrix component that is off.
void expectMatrixNear(const Matrix& actual, const Matrix& expected, double eps = EPS) {
    EXPECT_NEAR(actual.a, expected.a, eps);
    EXPECT_NEAR(actual.b, expected.b, eps);
    EXPECT_NEAR(actual.c, expected.c, eps);
    EXPECT_NEAR(actual.d, expected.d, eps);
    EXPECT_NEAR(actual.tx, expected.tx, eps);
    EXPECT_NEAR(actual.ty, expected.ty, eps);
}

void expectRectNear(const Rectangle& actual, const Rectangle& expected, double eps = EPS) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.width, expected.width, eps);
    EXPECT_NEAR(actual.height, expected.height, eps);
}

// Every branch of the matrix build must agree with the closed form.
TEST(DisplayObject, TransformationMatrixMatchesClosedFormInEveryBranch) {
    struct Case {
        const char* name;
        double x, y, pivotX, pivotY, scaleX, scaleY, skewX, skewY, rotation;
    };
    const Case cases[] = {
        {"identity", 0, 0, 0, 0, 1, 1, 0, 0, 0},
        {"position and scale", 10, -4, 0, 0, 2, 3, 0, 0, 0},
        {"pivot and mirrored scale", 10, 20, 5, 6, -2, 0.5, 0, 0, 0},
        {"rotation", 7, 8, 0, 0, 1, 1, 0, 0, 0.3},
        {"rotation with pivot and scale", 7, 8, 3, -4, 2, 1.5, 0, 0, -1.2},
        {"skew only", 1, 2, 0, 0, 1, 1, 0.2, -0.4, 0},
        {"skew, rotation, pivot, scale", -3, 9, 12, 4, 1.5, -0.75, 0.6, 0.1, 2.5},
        {"skew with pivot, no rotation", 0, 0, 10, 10, 2, 2, 0.5, 0.5, 0},
    };
    // The setters run in a fixed order, but the expected matrix depends only on the final values,
    // and the trace names the failing case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = std::make_shared<TestBox>(10, 10);
        box->setX(c.x);
        box->setY(c.y);
        box->setPivotX(c.pivotX);
        box->setPivotY(c.pivotY);
        box->setScaleX(c.scaleX);
        box->setScaleY(c.scaleY);
        box->setSkewX(c.skewX);
        box->setSkewY(c.skewY);
        box->setRotation(c.rotation);

        // Skew and rotation simply add up: skewY turns the x axis (a, b) and skewX turns the y
        // axis (cc, d). With both skews 0 this is a plain rotation times scale.
        const double a = c.scaleX * std::cos(c.skewY + c.rotation);
        const double b = c.scaleX * std::sin(c.skewY + c.rotation);
        const double cc = -c.scaleY * std::sin(c.skewX + c.rotation);
        const double d = c.scaleY * std::cos(c.skewX + c.rotation);
        // The translation is chosen so that the pivot maps onto (x, y). For the mirrored case, a =
        // -2 and pivotX = 5 give tx = 10 + 10 = 20, and d = 0.5 with pivotY = 6 gives ty = 20 - 3
        // = 17.
        const Matrix expected(a, b, cc, d, c.x - c.pivotX * a - c.pivotY * cc, c.y - c.pivotX * b - c.pivotY * d);
        expectMatrixNear(box->transformationMatrix(), expected);
    }
}

TEST(DisplayObject, PivotScaleAndQuarterTurn) {
    auto box = std::make_shared<TestBox>(10, 10);
    box->setPivotX(10);
    box->setScaleX(2);
    box->setScaleY(2);
    box->setRotation(PI / 2);
    box->setX(100);
    box->setY(50);
    // At a quarter turn with scale 2, a = 0 and b = 2, so tx = 100 - 10 * 0 = 100 and ty = 50 - 10
    // * 2 = 30.
    expectMatrixNear(box->transformationMatrix(), Matrix(0, 2, -2, 0, 100, 30));
    // The pivot lands on the position. A lone object's global space is its
    // own; in a parent it is the parent's.
    EXPECT_EQ(box->localToGlobal(Point(10, 0)), Point(10, 0));
    auto parent = std::make_shared<Sprite>();
    parent->addChild(box);
    // With a parent, the box's own matrix now counts: (10, 0) maps to x = 0 * 10 + 100 and y = 2 *
    // 10 + 30, which is the position (100, 50).
    const Point p = box->localToGlobal(Point(10, 0));
    EXPECT_NEAR(p.x, 100, EPS);
    EXPECT_NEAR(p.y, 50, EPS);
}

TEST(DisplayObject, AnglesAreNormalised) {
    struct Case {
        double in;
        double expected;
    };
    // Whole turns are added or removed until the angle fits: 3π/2 - 2π = -π/2 and 7π - 6π = π.
    // Both ends belong to the range, so π and -π keep their sign.
    const Case cases[] = {
        {3 * PI / 2, -PI / 2}, {PI, PI}, {-PI, -PI}, {7 * PI, PI}, {-5 * PI / 2, -PI / 2}, {0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        auto box = std::make_shared<TestBox>(1, 1);
        box->setRotation(c.in);
        EXPECT_NEAR(box->rotation(), c.expected, 1e-12);
        box->setSkewX(c.in);
        EXPECT_NEAR(box->skewX(), c.expected, 1e-12);
        box->setSkewY(c.in);
        EXPECT_NEAR(box->skewY(), c.expected, 1e-12);
    }
}

// Infinite angles read as not-a-number and huge finite ones are brought into
// [-pi, pi] at once: neither loops.
TEST(DisplayObject, ExtremeAnglesNeitherHangNorEscapeTheRange) {
    auto box = std::make_shared<TestBox>(1, 1);
    // Near 1e300 neighbouring doubles lie far more than 2π apart, so subtracting one turn at a
    // time would leave the value unchanged and never finish.
    box->setRotation(1e300);
    EXPECT_GE(box->rotation(), -PI);
    EXPECT_LE(box->rotation(), PI);
    box->setRotation(std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(box->rotation()));
    box->setSkewX(-std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(box->skewX()));
}

TEST(DisplayObject, AlphaIsClampedAndDoesNotDirtyTheMatrix) {
    auto box = std::make_shared<TestBox>(1, 1);
    box->setAlpha(-0.5);
    EXPECT_EQ(box->alpha(), 0.0);
    box->setAlpha(1.5);
    EXPECT_EQ(box->alpha(), 1.0);

    // An assigned matrix stays exactly as given until a placement property changes.
    const Matrix odd(1.0, 0.0, 0.0, 1.0, 5.0, 0.0);
    // Assignment also sets x to 5, which is why the setX(5.0) below counts as unchanged, while
    // setX(6.0) leads to a new tx.
    box->setTransformationMatrix(odd);
    box->setAlpha(0.3);
    box->setX(5.0);  // unchanged value
    EXPECT_EQ(box->transformationMatrix(), odd);
    box->setX(6.0);
    EXPECT_EQ(box->transformationMatrix().tx, 6.0);
}

TEST(DisplayObject, MatrixAssignmentDecomposes) {
    struct Case {
        const char* name;
        Matrix matrix;
        double x, y, scaleX, scaleY, skewX, skewY, rotation;
    };
    // The doubly mirrored matrix could also be read as scale 1 with rotation -π/2. The expected
    // reading is rotation π/2 with both scales -1, which gives b = -1 * sin(π/2) = -1 and c = 1.
    // In the underflow case, 1e-200 squared is too small for a double and becomes 0.
    const Case cases[] = {
        {"quarter turn", Matrix(0, 1, -1, 0, 5, 6), 5, 6, 1, 1, 0, 0, PI / 2},
        {"mirrored both ways", Matrix(0, -1, 1, 0, 0, 0), 0, 0, -1, -1, 0, 0, PI / 2},
        {"plain scale", Matrix(2, 0, 0, 3, 1, 1), 1, 1, 2, 3, 0, 0, 0},
        // A collapsed matrix has no angle: 0, not NaN.
        {"all zero", Matrix(0, 0, 0, 0, 4, 5), 4, 5, 0, 0, 0, 0, 0},
        {"x axis collapsed", Matrix(0, 0, 0, 2, 0, 0), 0, 0, 0, 2, 0, 0, 0},
        {"y axis collapsed", Matrix(3, 0, 0, 0, 0, 0), 0, 0, 3, 0, 0, 0, 0},
        {"underflowing axis", Matrix(1e-200, 0, 0, 1, 0, 0), 0, 0, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto box = std::make_shared<TestBox>(1, 1);
        // A non-zero pivot beforehand shows that assignment resets it. The matrix translation is
        // taken directly as x and y, which only holds with a pivot of 0.
        box->setPivotX(3);
        box->setTransformationMatrix(c.matrix);
        EXPECT_EQ(box->x(), c.x);
        EXPECT_EQ(box->y(), c.y);
        EXPECT_EQ(box->pivotX(), 0.0);
        EXPECT_NEAR(box->scaleX(), c.scaleX, EPS);
        EXPECT_NEAR(box->scaleY(), c.scaleY, EPS);
        EXPECT_NEAR(box->skewX(), c.skewX, EPS);
        EXPECT_NEAR(box->skewY(), c.skewY, EPS);
        EXPECT_NEAR(box->rotation(), c.rotation, EPS);
        EXPECT_EQ(box->transformationMatrix(), c.matrix);
        // Rebuilding from the decomposed properties gives the same map back.
        box->setX(c.x + 1);
        // Two writes are needed because setting x to its current value keeps the stored matrix.
        // Moving away and back forces a rebuild with the original x.
        box->setX(c.x);
        expectMatrixNear(box->transformationMatrix(), c.matrix, 1e-9);
    }
}

// Builds a small tree for the space conversion tests: root holds a and b, and leaf sits in a. That
// makes leaf and b relatives whose nearest common ancestor is root.
class TreeFixture : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so changes made by one test don't reach the next. The
    // uneven scale of a combined with the turned leaf gives a skewed product, so a wrong
    // multiplication order shows up.
    void SetUp() override {
        root = std::make_shared<Sprite>();
        a = std::make_shared<Sprite>();
        b = std::make_shared<Sprite>();
        leaf = std::make_shared<TestBox>(10, 20);
        root->addChild(a);
        root->addChild(b);
        a->addChild(leaf);
        root->setX(100);
        a->setX(10);
        a->setY(5);
        a->setScaleX(2);
        b->setRotation(PI / 2);
        b->setY(50);
        leaf->setPivotX(5);
        leaf->setRotation(0.25);
    }

    // These pointers keep the nodes alive while the tests pass raw pointers from get() as target
    // spaces.
    std::shared_ptr<Sprite> root, a, b;
    std::shared_ptr<TestBox> leaf;
};

TEST_F(TreeFixture, MatricesBetweenSpaces) {
    expectMatrixNear(leaf->getTransformationMatrix(leaf.get()), Matrix());
    expectMatrixNear(leaf->getTransformationMatrix(a.get()), leaf->transformationMatrix());

    // Concatenation runs from the inside out: leaf's matrix first, then a's. The matrix of root is
    // left out because the target is the space inside root.
    Matrix toRoot = leaf->transformationMatrix();
    toRoot.concat(a->transformationMatrix());
    expectMatrixNear(leaf->getTransformationMatrix(root.get()), toRoot);

    // A null target means the space above the topmost object, so root's own x of 100 is included
    // here.
    Matrix toAbove = toRoot;
    toAbove.concat(root->transformationMatrix());
    expectMatrixNear(leaf->getTransformationMatrix(nullptr), toAbove);

    // Parent into child is the inverse of child into parent.
    Matrix inverse = leaf->transformationMatrix();
    inverse.invert();
    expectMatrixNear(a->getTransformationMatrix(leaf.get()), inverse);

    // Result objects are filled and returned.
    Matrix result(9, 9, 9, 9, 9, 9);
    // The result starts as all nines, so if the call ignored it, it would differ from the returned
    // matrix.
    const Matrix returned = leaf->getTransformationMatrix(root.get(), &result);
    EXPECT_EQ(result, returned);
}

TEST_F(TreeFixture, CousinSpacesAgreeWithGlobalRoundTrip) {
    const Point local(3, 4);
    // The direct route climbs from leaf to root and then goes down into b by an inverse. The
    // second route goes through global coordinates, and both must reach the same point.
    const Point viaMatrix = MatrixUtil::transformCoords(leaf->getTransformationMatrix(b.get()), local.x, local.y);
    const Point viaGlobal = b->globalToLocal(leaf->localToGlobal(local));
    EXPECT_NEAR(viaMatrix.x, viaGlobal.x, EPS);
    EXPECT_NEAR(viaMatrix.y, viaGlobal.y, EPS);

    // The other way round, through the common ancestor.
    const Point back = MatrixUtil::transformCoords(b->getTransformationMatrix(leaf.get()), viaMatrix.x, viaMatrix.y);
    EXPECT_NEAR(back.x, local.x, EPS);
    EXPECT_NEAR(back.y, local.y, EPS);
}

TEST_F(TreeFixture, ObjectOfAnotherTreeIsNotConnected) {
    // Taken before the failing call, as the reference for the same search repeated after the
    // exception.
    const Matrix leafToB = leaf->getTransformationMatrix(b.get());
    auto stranger = std::make_shared<TestBox>(1, 1);
    auto other = std::make_shared<Sprite>();
    other->addChild(stranger);
    try {
        (void)leaf->getTransformationMatrix(stranger.get());
        FAIL() << "expected ArgumentError";
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Object not connected to target");
    }
    // The scratch list of ancestors was emptied: later searches still work.
    expectMatrixNear(leaf->getTransformationMatrix(b.get()), leafToB);
}

TEST_F(TreeFixture, BoundsInOtherSpaces) {
    // Own space: the box itself.
    expectRectNear(leaf->getBounds(leaf.get()), Rectangle(0, 0, 10, 20));

    // A 90° turn and an x-scale of 2 in the parent.
    auto box = std::make_shared<TestBox>(10, 20);
    auto holder = std::make_shared<Sprite>();
    holder->addChild(box);
    box->setRotation(PI / 2);
    box->setX(100);
    // The quarter turn maps (x, y) to (-y, x), so the 10 by 20 box covers x from -20 to 0 and y
    // from 0 to 10. Adding x = 100 gives 80 to 100.
    expectRectNear(box->bounds(), Rectangle(80, 0, 20, 10));
    holder->setScaleX(2);
    holder->setX(5);
    auto top = std::make_shared<Sprite>();
    top->addChild(holder);
    // The holder doubles x and adds 5: 80 * 2 + 5 = 165, and the width 20 becomes 40. The box's
    // own width below stays 20, since it is measured in the holder, before the holder's scale.
    expectRectNear(box->getBounds(top.get()), Rectangle(165, 0, 40, 10));
    // Width and height are those of the bounds in the parent.
    EXPECT_NEAR(box->width(), 20, EPS);
    EXPECT_NEAR(box->height(), 10, EPS);
}

TEST(DisplayObject, WidthWriteGoesThroughScale) {
    auto box = std::make_shared<TestBox>(10, 20);
    box->setScaleX(3);
    // The new scale comes from the unscaled width, 25 / 10 = 2.5, so the earlier scale of 3 does
    // not multiply into it.
    box->setWidth(25);
    EXPECT_NEAR(box->scaleX(), 2.5, EPS);
    box->setHeight(5);
    EXPECT_NEAR(box->scaleY(), 0.25, EPS);

    // With no width of its own there is no ratio to compute, as 50 / 0 is not finite. The scale
    // ends at 1, replacing the 4 set before.
    auto flat = std::make_shared<TestBox>(0, 20);
    flat->setScaleX(4);
    flat->setWidth(50);
    EXPECT_EQ(flat->scaleX(), 1.0);
}

TEST(DisplayObject, HitTestIsHalfOpenAndHonoursTouchFlags) {
    auto box = std::make_shared<TestBox>(10, 20);
    struct Case {
        Point point;
        bool hit;
    };
    // The left and top edges count as inside, the right and bottom edges do not, so boxes placed
    // side by side don't both claim a shared edge.
    const Case cases[] = {{{0, 0}, true}, {{9.99, 19.99}, true}, {{10, 5}, false}, {{5, 20}, false}, {{-0.01, 5}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(box->hitTest(c.point) == box.get(), c.hit);
    }

    box->setVisible(false);
    // The second argument asks for a touch test, and only then do the visible and touchable flags
    // matter. Left out, it behaves as false, as the last check shows.
    EXPECT_EQ(box->hitTest(Point(1, 1), true), nullptr);
    EXPECT_EQ(box->hitTest(Point(1, 1), false), box.get());
    box->setVisible(true);
    box->setTouchable(false);
    EXPECT_EQ(box->hitTest(Point(1, 1), true), nullptr);
    EXPECT_EQ(box->hitTest(Point(1, 1)), box.get());
}

// Contrasts three lookups: base is the topmost ancestor, whatever it is, while root is the stage's
// direct child on the path. Without a stage, both root and stage are null.
TEST(DisplayObject, BaseRootAndStage) {
    auto stage = std::make_shared<Stage>(400, 300);
    auto top = std::make_shared<Sprite>();
    auto child = std::make_shared<TestBox>(1, 1);
    top->addChild(child);

    EXPECT_EQ(child->base(), top.get());
    EXPECT_EQ(child->root(), nullptr);
    EXPECT_EQ(child->stage(), nullptr);
    EXPECT_EQ(top->base(), top.get());

    stage->addChild(top);
    EXPECT_EQ(child->base(), stage.get());
    EXPECT_EQ(child->root(), top.get());
    EXPECT_EQ(top->root(), top.get());
    EXPECT_EQ(child->stage(), stage.get());
    EXPECT_EQ(stage->stage(), stage.get());
}

TEST(DisplayObject, AlignPivot) {
    auto box = std::make_shared<TestBox>(10, 20);
    // Without arguments the pivot goes to the centre: half of 10 and half of 20.
    box->alignPivot();
    EXPECT_EQ(box->pivotX(), 5);
    EXPECT_EQ(box->pivotY(), 10);
    box->alignPivot("right", "top");
    EXPECT_EQ(box->pivotX(), 10);
    EXPECT_EQ(box->pivotY(), 0);

    try {
        box->alignPivot("middle");
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid horizontal alignment: middle");
    }
    try {
        box->alignPivot("left", "up");
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid vertical alignment: up");
    }
    EXPECT_EQ(box->pivotX(), 0);  // the horizontal part stays applied
    // A pivot of 10 would give tx = -10, so 0 shows that the half-applied change also reached the
    // matrix.
    EXPECT_EQ(box->transformationMatrix().tx, 0);
}

// Zero scale, zero alpha and invisibility are tried one at a time. Each earlier value is restored
// first, so that only one cause can explain the result.
TEST(DisplayObject, HasVisibleArea) {
    auto box = std::make_shared<TestBox>(1, 1);
    EXPECT_TRUE(box->hasVisibleArea());
    box->setScaleY(0);
    EXPECT_FALSE(box->hasVisibleArea());
    box->setScaleY(1);
    box->setAlpha(0);
    EXPECT_FALSE(box->hasVisibleArea());
    box->setAlpha(0.1);
    box->setVisible(false);
    EXPECT_FALSE(box->hasVisibleArea());
}

TEST(DisplayObject, RemoveFromParentWithDisposeDisposesEvenWithoutParent) {
    auto box = std::make_shared<TestBox>(1, 1);
    int calls = 0;
    // The counter shows whether the listener survives: disposal drops listeners, so the later
    // dispatch must leave it at 0.
    box->addEventListener("custom", makeListener([&] { ++calls; }));
    box->removeFromParent(true);
    box->dispatchEventWith("custom");
    EXPECT_EQ(calls, 0);
}

// Access by name follows the same rules as the setters: 3π/2 is stored as -π/2, and width 30 on a
// 10 wide box becomes scaleX 3. Unknown names are reported by false or an empty optional, not by
// an exception.
TEST(DisplayObject, PropertyTableReadsAndWritesThroughSetters) {
    auto box = std::make_shared<TestBox>(10, 10);
    EXPECT_TRUE(box->setProperty("x", 12));
    EXPECT_EQ(box->x(), 12);
    EXPECT_TRUE(box->setProperty("rotation", 3 * PI / 2));
    EXPECT_NEAR(*box->getProperty("rotation"), -PI / 2, 1e-12);
    EXPECT_TRUE(box->setProperty("width", 30));
    EXPECT_NEAR(box->scaleX(), 3, EPS);
    EXPECT_FALSE(box->setProperty("colour", 1));
    EXPECT_FALSE(box->getProperty("colour").has_value());
    EXPECT_FALSE(box->hasProperty(""));
}

class AbstractCheck : public ::testing::TestWithParam<bool> {
protected:
    // The flag is static and outlives the test object, so the override is cleared here, which also
    // happens after a failed assertion.
    void TearDown() override { platform::Capabilities::setIsDebugger(std::nullopt); }
};

TEST_P(AbstractCheck, DirectConstructionOfAbstractClasses) {
    const bool debugger = GetParam();
    // Must come before any object is built, because the constructors of the abstract classes
    // consult the flag.
    platform::Capabilities::setIsDebugger(debugger);
    if (debugger) {
        EXPECT_THROW((void)std::make_shared<DisplayObject>(), AbstractClassError);
        EXPECT_THROW((void)std::make_shared<DisplayObjectContainer>(), AbstractClassError);
    } else {
        // Without a debugger the bare object can be built, and the error moves to the first call
        // of a method that a subclass has to supply.
        auto bare = std::make_shared<DisplayObject>();
        try {
            (void)bare->getBounds(bare.get());
            FAIL();
        } catch (const AbstractMethodError& e) {
            EXPECT_STREQ(e.what(), "Method needs to be implemented in subclass");
        }
        RenderSupport support;
        EXPECT_THROW(bare->render(support, 1.0), AbstractMethodError);
        EXPECT_NO_THROW((void)std::make_shared<DisplayObjectContainer>());
    }
    // Subclasses are never refused.
    EXPECT_NO_THROW((void)std::make_shared<Sprite>());
    EXPECT_NO_THROW((void)std::make_shared<Stage>(10, 10));
    EXPECT_NO_THROW((void)std::make_shared<TestBox>(1, 1));
}

// Runs the suite once per flag value and gives each run a readable suffix in place of an index.
INSTANTIATE_TEST_SUITE_P(DebuggerFlag, AbstractCheck, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Debugger" : "Release"; });

}  // namespace
}  // namespace engine
