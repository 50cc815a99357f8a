// What every straight element view shares: it follows its element's centre,
// radius and angle, and touches its drawing only when one of them changed.

#include "game/Space.h"
#include "game/graphics/optics/AbstractBody.h"
#include "game/graphics/optics/DirectorBody.h"
#include "game/graphics/optics/EmitterBody.h"
#include "game/graphics/optics/LuminophoreBody.h"
#include "game/graphics/optics/MirrorBody.h"
#include "game/graphics/optics/ModeratorBody.h"
#include "game/graphics/optics/SegmentBlackBodyBody.h"
#include "game/graphics/optics/StabilisatorBody.h"
#include "game/graphics/optics/primitives/Segment.h"
#include "game/optics/ColorFilter.h"
#include "game/optics/Director.h"
#include "game/optics/Emitter.h"
#include "game/optics/Luminophore.h"
#include "game/optics/Mirror.h"
#include "game/optics/Moderator.h"
#include "game/optics/SegmentBlackBody.h"
#include "game/optics/Stabilisator.h"
#include "support/ViewHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using game::AbstractBody;
using game::AbstractSegmOpt;
using game::Segment;
using H = test_support::ViewHarness;

struct Row {
    const char* name;
    std::function<std::shared_ptr<AbstractSegmOpt>(H&)> make;
    std::function<Segment&(AbstractBody&)> segment;
};

template <typename View>
std::function<Segment&(AbstractBody&)> segmentOf() {
    return [](AbstractBody& view) -> Segment& { return *dynamic_cast<View&>(view).drawing(); };
}

std::vector<Row> rows() {
    return {
        {"Mirror", [](H& h) { return h.addElement<game::Mirror>(100, 80, 40, 0.3); }, segmentOf<game::MirrorBody>()},
        {"SegmentBlackBody", [](H& h) { return h.addElement<game::SegmentBlackBody>(100, 80, 40, 0.3, true); },
         segmentOf<game::SegmentBlackBodyBody>()},
        {"Stabilisator", [](H& h) { return h.addElement<game::Stabilisator>(100, 80, 40, 0.3); },
         segmentOf<game::StabilisatorBody>()},
        {"Moderator", [](H& h) { return h.addElement<game::Moderator>(100, 80, 40, 0.3); },
         segmentOf<game::ModeratorBody>()},
        {"Director", [](H& h) { return h.addElement<game::Director>(100, 80, 40, 0.3, 0.5, true); },
         segmentOf<game::DirectorBody>()},
        {"Luminophore", [](H& h) { return h.addElement<game::Luminophore>(100, 80, 40, 0.3, game::Space::GREEN); },
         segmentOf<game::LuminophoreBody>()},
        {"ColorFilter", [](H& h) { return h.addElement<game::ColorFilter>(100, 80, 40, 0.3, game::Space::BLUE); },
         segmentOf<game::LuminophoreBody>()},
        {"Emitter", [](H& h) { return h.addElement<game::Emitter>(100, 80, 40, 0.3, 0.1, 3, game::Space::RED); },
         segmentOf<game::EmitterBody>()},
    };
}

TEST(StraightBodies, FollowTheElementAndTouchNothingWhileItStaysStill) {
    H h;
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        const std::shared_ptr<AbstractSegmOpt> element = row.make(h);
        const std::shared_ptr<AbstractBody> view = h.showView(element);
        Segment& s = row.segment(*view);
        EXPECT_DOUBLE_EQ(view->x(), 100);
        EXPECT_DOUBLE_EQ(view->y(), 80);
        EXPECT_DOUBLE_EQ(s.width(), 40);
        EXPECT_DOUBLE_EQ(s.rotation(), 0.3);

        // Marks on the drawing survive frames of a still element: the view
        // writes nothing while no value changed.
        view->setX(-1);
        s.setRotation(2.0);
        s.setWidth(5);
        for (int i = 0; i < 3; ++i) {
            h.engine().step(1);
            view->update();
        }
        EXPECT_DOUBLE_EQ(view->x(), -1);
        EXPECT_DOUBLE_EQ(s.rotation(), 2.0);
        EXPECT_DOUBLE_EQ(s.width(), 5);

        // Each change reaches only its own display value.
        element->setAngle(1.1);
        view->update();
        EXPECT_DOUBLE_EQ(s.rotation(), 1.1);
        EXPECT_DOUBLE_EQ(s.width(), 5);
        EXPECT_DOUBLE_EQ(view->x(), -1);
        element->setRadius(25);
        view->update();
        EXPECT_DOUBLE_EQ(s.width(), 25);
        EXPECT_DOUBLE_EQ(s.rotation(), 1.1);
        element->setY(60);
        view->update();
        EXPECT_DOUBLE_EQ(view->y(), 60);
        EXPECT_DOUBLE_EQ(view->x(), 100);
        EXPECT_DOUBLE_EQ(s.width(), 25);

        h.renderFrame();  // draws without error
        view->destroy();
        EXPECT_EQ(view->parent(), nullptr);
    }
}

}  // namespace
