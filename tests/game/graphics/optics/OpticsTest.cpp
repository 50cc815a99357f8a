/*
 * Checks the layer that shows one view per optical element, and the registry that finds the view's
 * factory from the element's class name. To stay independent of the real views, the tests give
 * elements names of their own through toString() and register CountingBody under the view names
 * made from them. The registry is shared by the whole program, so StandIns takes its entries out
 * again when it goes. The layer tests build views with focus(), move them with update(), and run
 * fades by stepping the harness's clock.
 */
#include "game/graphics/optics/Optics.h"

#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/errors/Error.h"
#include "game/graphics/optics/AbstractBody.h"
#include "game/graphics/optics/BodyRegistry.h"
#include "game/optics/Luminophore.h"
#include "game/optics/Magnet.h"
#include "game/optics/Mirror.h"
#include "game/optics/RoundBlackBody.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using game::AbstractBody;
using game::BodyRegistry;

// A stand-in view that counts its position writes.
class CountingBody : public AbstractBody {
public:
    explicit CountingBody(std::shared_ptr<game::AbstractOpt> part) : AbstractBody(std::move(part)) {}
    // Counts position writes through x alone. Calls made while the AbstractBody constructor runs
    // would not be counted, as they do not reach this override.
    void setX(double value) override {
        ++writes;
        AbstractBody::setX(value);
    }
    int writes = 0;
};

// A class of element with a name of its own and no view in the game.
class Shade : public game::Luminophore {
public:
    Shade() : Luminophore(40, 40, 20, 0, game::Space::GREEN) {}
    // The registry lookup starts from this text: TestShade leads to the view name
    // game.graphics.optics::TestShadeBody.
    [[nodiscard]] std::string toString() const override { return "TestShade"; }
};

// Elements of the game's classes under names of their own, so that the
// layer tests draw them with stand-in views whatever views the game has.
template <typename Base>
class Renamed : public Base {
public:
    // Takes the name first and passes the rest on to Base. Base is built before the name is
    // stored, so a toString() call inside Base's constructor gets Base's own answer, not this one.
    template <typename... Args>
    explicit Renamed(std::string name, Args&&... args) : Base(std::forward<Args>(args)...), mName(std::move(name)) {}
    [[nodiscard]] std::string toString() const override { return mName; }

private:
    std::string mName;
};

// Registers stand-in views for the test's lifetime, under names the game has
// no view for.
class StandIns {
public:
    explicit StandIns(std::vector<std::string> classNames) {
        for (const std::string& className : classNames) {
            const std::string name = AbstractBody::viewName(className);
            if (BodyRegistry::add(name, BodyRegistry::factory<CountingBody, game::AbstractOpt>())) {
                mNames.push_back(name);
            }
        }
    }
    // Without this the names would still be taken in later tests; the next registry test, for one,
    // asserts that it can add TestShade itself.
    ~StandIns() {
        for (const std::string& name : mNames) BodyRegistry::remove(name);
    }

private:
    std::vector<std::string> mNames;
};

TEST(BodyRegistry, AnElementGetsTheViewOfItsOwnClassName) {
    test_support::ViewHarness harness;
    auto shade = harness.addElement<Shade>();
    try {
        (void)AbstractBody::GET_BODY(shade);
        FAIL() << "a view was found for an unregistered name";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "No element view is registered as game.graphics.optics::TestShadeBody");
    }
    // Registered after the failed lookup on purpose: the same element is refused before this line
    // and gets its view after it.
    StandIns standIns({"TestShade"});
    const auto view = AbstractBody::GET_BODY(shade);
    EXPECT_NE(std::dynamic_pointer_cast<CountingBody>(view), nullptr);
    EXPECT_EQ(view->element(), shade);
}

TEST(BodyRegistry, RefusesAnElementOfAnotherClassAndNoElement) {
    test_support::ViewHarness harness;
    const std::string name = AbstractBody::viewName("TestShade");
    // The name matches but the factory is made for mirrors, and a Shade is a Luminophore, so
    // finding the entry is not enough to build the view.
    ASSERT_TRUE(BodyRegistry::add(name, BodyRegistry::factory<CountingBody, game::Mirror>()));
    auto shade = harness.addElement<Shade>();
    EXPECT_THROW((void)AbstractBody::GET_BODY(shade), engine::Error);
    // The entry exists here, so the missing element alone causes the error.
    EXPECT_THROW((void)BodyRegistry::create(name, nullptr), engine::Error);
    EXPECT_THROW((void)AbstractBody::GET_BODY(nullptr), engine::Error);
    BodyRegistry::remove(name);
    EXPECT_FALSE(BodyRegistry::has(name));
}

class OpticsLayer : public ::testing::Test {
protected:
    void SetUp() override {
        harness = std::make_unique<test_support::ViewHarness>();
        layer = std::make_shared<game::Optics>();
        harness->root().addChild(layer);
    }
    void TearDown() override {
        // The layer goes before the harness whose root it was added to. It also has to be gone
        // before the next SetUp, because making a second Optics while one exists throws.
        layer->dispose();
        layer.reset();
        harness.reset();
    }
    // Frames on the virtual clock (the juggler advances 1/60 s each).
    void frames(int n) { harness->engine().step(n); }

    // As a member it is built before SetUp and destroyed after TearDown, so the names stay
    // registered for as long as the layer can ask for them. TestUnviewed is left out so that its
    // lookup fails.
    StandIns standIns{{"TestMirror", "TestRoundBlackBody", "TestLuminophore", "TestShade"}};

    // A mirror, a round black body and a luminophore shown by stand-ins, and
    // a magnet whose name has no view at all.
    std::shared_ptr<game::Mirror> addMirror(double x, double y, double radius, double angle) {
        return harness->addElement<Renamed<game::Mirror>>("TestMirror", x, y, radius, angle);
    }
    std::shared_ptr<game::RoundBlackBody> addBall(double x, double y, double radius) {
        return harness->addElement<Renamed<game::RoundBlackBody>>("TestRoundBlackBody", x, y, radius);
    }
    std::shared_ptr<game::Luminophore> addLuminophore(double x, double y, double radius) {
        return harness->addElement<Renamed<game::Luminophore>>("TestLuminophore", x, y, radius, 0.0,
                                                               game::Space::RED);
    }
    std::shared_ptr<game::Magnet> addUnviewed(double x, double y, double radius) {
        return harness->addElement<Renamed<game::Magnet>>("TestUnviewed", x, y, radius);
    }
    std::unique_ptr<test_support::ViewHarness> harness;
    std::shared_ptr<game::Optics> layer;
};

TEST_F(OpticsLayer, ASecondLayerIsRefused) {
    try {
        game::Optics second;
        FAIL() << "a second layer was made";
    } catch (const engine::Error& e) {
        EXPECT_STREQ(e.what(), "Call Optics.INSTANCE instead of creating a new instance!");
    }
    // The refused construction must leave the first layer in place as the instance.
    EXPECT_EQ(game::Optics::INSTANCE, layer.get());
    EXPECT_FALSE(layer->touchable());
}

TEST_F(OpticsLayer, FocusBuildsOneViewPerElementInOrderAndTwiceReplacesThem) {
    layer->focus();
    EXPECT_TRUE(layer->views().empty());  // an empty level: shown and empty
    EXPECT_EQ(layer->parent(), &harness->root());

    auto mirror = addMirror(50, 60, 30, 0.5);
    auto ball = addBall(120, 80, 15);
    auto lumi = addLuminophore(200, 100, 20);
    // The second round shows that focus() replaces: had it appended, there would be six views.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        layer->focus();
        ASSERT_EQ(layer->views().size(), 3u);
        ASSERT_EQ(layer->numChildren(), 3);
        const std::shared_ptr<game::AbstractOpt> expected[] = {mirror, ball, lumi};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(layer->views()[i]->element(), expected[i]);
            // The child order is the drawing order, so later elements lie above earlier ones.
            EXPECT_EQ(layer->getChildAt(i), layer->views()[i]);
        }
    }
}

TEST_F(OpticsLayer, FocusStopsAtAnElementWithoutView) {
    addMirror(50, 60, 30, 0.5);
    addUnviewed(100, 60, 30);
    EXPECT_THROW(layer->focus(), engine::Error);
    // The mirror's view, built before the error, stays in the list: focus() does not undo its work
    // when it throws.
    EXPECT_EQ(layer->views().size(), 1u);
}

TEST_F(OpticsLayer, ViewsFollowTheirElementsAndSkipStillOnes) {
    auto mirror = addMirror(50, 60, 30, 0.5);
    layer->focus();
    auto view = std::dynamic_pointer_cast<CountingBody>(layer->views()[0]);
    ASSERT_NE(view, nullptr);
    layer->update();
    EXPECT_DOUBLE_EQ(view->x(), 50);
    EXPECT_DOUBLE_EQ(view->y(), 60);
    const int writes = view->writes;
    // Building the view does not count as a write; the first update makes the one that places it.
    EXPECT_EQ(writes, 1);
    for (int i = 0; i < 5; ++i) layer->update();
    EXPECT_EQ(view->writes, writes);  // no move, no write
    mirror->setY(90);
    layer->update();
    EXPECT_DOUBLE_EQ(view->y(), 90);
    // Only y changed, yet the counter in setX went up, so a move along either axis writes x as
    // well.
    EXPECT_EQ(view->writes, writes + 1);
}

TEST_F(OpticsLayer, ShowFadesInHideFadesOutAndLeavesOnlyAtTheEnd) {
    layer->setAlpha(0);
    layer->show();
    frames(15);  // 0.25 s of 0.5 s
    EXPECT_NEAR(layer->alpha(), 0.5, 1e-6);
    frames(15);
    EXPECT_NEAR(layer->alpha(), 1.0, 1e-6);

    layer->hide();
    frames(12);  // 0.2 s of 0.4 s
    EXPECT_NEAR(layer->alpha(), 0.5, 1e-6);
    EXPECT_EQ(layer->parent(), &harness->root());
    // The fade takes 24 frames. After 23 the layer must still have its parent, and the frame that
    // completes the fade also removes it.
    frames(11);
    EXPECT_EQ(layer->parent(), &harness->root());
    frames(1);
    EXPECT_NEAR(layer->alpha(), 0.0, 1e-6);
    EXPECT_EQ(layer->parent(), nullptr);

    // show() puts it back on top of its first parent.
    harness->root().addChild(test_support::quadAt(0, 0, 4, 4, 0xffffff));
    layer->show();
    EXPECT_EQ(layer->parent(), &harness->root());
    // The quad was added while the layer was out, so being last again means that show() put the
    // layer above it.
    EXPECT_EQ(harness->root().getChildIndex(layer.get()), harness->root().numChildren() - 1);
}

TEST_F(OpticsLayer, ShowDuringHideCancelsIt) {
    layer->hide();
    frames(12);
    const double alpha = layer->alpha();
    layer->show();
    // 30 frames outlast the 12 that the hide had left, so a hide still running would have removed
    // the layer by now.
    frames(30);
    EXPECT_EQ(layer->parent(), &harness->root());
    EXPECT_NEAR(layer->alpha(), 1.0, 1e-6);
    // Confirms that the hide had really begun to fade the layer before show() took over.
    EXPECT_LT(alpha, 1.0);
}

TEST_F(OpticsLayer, ResetDestroysTheViewsAndStopsTheFade) {
    addMirror(50, 60, 30, 0.5);
    layer->focus();
    layer->reset();
    EXPECT_TRUE(layer->views().empty());
    // The views are held both in the list and as children, so each place is checked for leftovers.
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_FALSE(engine::Engine::currentJuggler()->containsTweens(layer.get()));
}

}  // namespace
