/*
 * Plays a level run on an engine stage, to draw its last frame into a picture, to work the element
 * handles by scripted touches, or both. The world is updated by a frame listener that begin() puts
 * on the stage, so a step plays one stage frame and end() takes the listener off again. In a touch
 * run with targets, a planner compares the elements with the target values one after another and
 * queues drags and taps just before the touches of the frame are fed. The targets come from a
 * one-step run that records the elements of the built level. Layers and planner state start afresh
 * in begin(), so one view can play several runs in turn.
 */
#include "LevelView.h"

#include "Solution.h"
#include "ToolImage.h"

#include "engine/core/Engine.h"
#include "engine/display/Sprite.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"
#include "game/GameServices.h"
#include "game/HandleRules.h"
#include "game/Space.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/SpaceRenderer.h"
#include "game/graphics/controllers/Controllers.h"
#include "game/graphics/controllers/OpticController.h"
#include "game/graphics/controllers/UIButton.h"
#include "game/graphics/optics/Optics.h"
#include "game/optics/AbstractOpt.h"
#include "game/optics/AbstractSegmOpt.h"
#include "game/toInt32.h"
#include "platform/BitmapData.h"
#include "platform/Capabilities.h"
#include "platform/Clock.h"
#include "platform/NativeStage.h"
#include "platform/OutputFile.h"
#include "platform/TextExcerpt.h"
#include "platform/TimerQueue.h"
#include "platform/gpu/Context3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace level_runner {

namespace {

constexpr double PI = std::numbers::pi;
// Touch runs play a desktop-sized screen, whatever this machine reports, so
// that the handle sizes and margins are the same everywhere.
constexpr double TOUCH_RUN_DPI = 132;

using Phase = platform::TouchScript::Phase;

// Which handle a gesture uses.
enum class Handle { Move, Rotate, Scale, Parameter, Done };

// How many taps of the parameter handle take the element from its current
// value to the target's (nullopt: the handle never offers it).
std::optional<int> tapsNeeded(const game::AbstractOpt& e, const level_runner::ElementTarget& target) {
    using game::HandleRules;
    const std::string& type = e.lockedParameterType;
    const std::string& key = target.parameterProperty;
    // The target has no parameter to set, so no taps are needed.
    if (key.empty()) return 0;
    const bool straight = dynamic_cast<const game::AbstractSegmOpt*>(&e) != nullptr;
    const int count = HandleRules::tapCycle(type, e.toString(), straight, e.lockedParameterMin, e.lockedParameterMax);
    // A property the element does not give counts as 0, as it does when TargetReader records it.
    const double current = e.getProperty(key).value_or(0);
    switch (HandleRules::tapOf(type, e.toString(), straight)) {
        case HandleRules::Tap::Colour: {
            const std::optional<int> k = HandleRules::pickerValueID(type, target.parameter);
            if (!k) return std::nullopt;
            return HandleRules::tapsBetween(e.currentValueID, *k, count);
        }
        case HandleRules::Tap::BackState: {
            const std::optional<int> k = HandleRules::backStateValueID(target.parameter);
            if (!k) return std::nullopt;
            return HandleRules::tapsBetween(e.currentValueID, *k, count);
        }
        // A toggle is placed by its property value on both sides, where the other kinds start from
        // currentValueID.
        case HandleRules::Tap::Toggle:
            return HandleRules::tapsBetween(HandleRules::toggleIndex(current),
                                            HandleRules::toggleIndex(target.parameter), count);
        case HandleRules::Tap::Step:
        case HandleRules::Tap::Nothing:
            break;
    }
    // Limits that do not cycle leave the handle nothing to change, so the target is met only if
    // the value is already there.
    if (!HandleRules::parameterCycles(e.lockedParameterMin, e.lockedParameterMax)) {
        return current == target.parameter ? std::optional<int>(0) : std::nullopt;
    }
    const std::array<double, HandleRules::PARAMETER_STEPS> steps =
        HandleRules::parameterSteps(e.lockedParameterMin, e.lockedParameterMax);
    // The position k of the step that matches the target is what the taps count towards; a target
    // between two steps matches none and gives nullopt.
    for (int k = 0; k < HandleRules::PARAMETER_STEPS; ++k) {
        if (isHandleStep(key, target.parameter, steps[static_cast<std::size_t>(k)])) {
            return HandleRules::tapsBetween(e.currentValueID, k, count);
        }
    }
    return std::nullopt;
}

// A stage coordinate whose truncation, relative to `origin`, is `whole`.
double truncatesTo(double origin, int whole) { return origin + whole + (whole < 0 ? -0.5 : 0.5); }

// Records the element values of a built level in begin(); steps plainly.
class TargetReader : public RunView {
public:
    // Keeps a reference, so the vector has to outlive the reader.
    explicit TargetReader(std::vector<ElementTarget>& targets) : mTargets(targets) {}
    void begin(game::Space& space) override {
        // One entry per element in the order of space.optics(), because the planner pairs targets
        // with elements by index.
        for (const auto& e : space.optics()) {
            ElementTarget t;
            t.x = e->x();
            t.y = e->y();
            t.radius = e->radius();
            if (const auto* s = dynamic_cast<const game::AbstractSegmOpt*>(e.get())) t.angle = s->angle();
            if (e->parameterLocked) {
                const bool straight = dynamic_cast<const game::AbstractSegmOpt*>(e.get()) != nullptr;
                const std::optional<std::string> key =
                    game::HandleRules::handleProperty(e->lockedParameterType, e->toString(), straight);
                // Without a property the key stays empty, which tapsNeeded reads as zero taps.
                if (key && !key->empty()) {
                    t.parameterProperty = *key;
                    t.parameter = e->getProperty(*key).value_or(0);
                }
            }
            mTargets.push_back(t);
        }
    }
    void step(game::Space& space) override {
        // The same three calls in the same order as the plain step of runLevel, since a view's
        // step replaces it.
        platform::Clock::advanceFrame();
        platform::TimerQueue::runDue();
        space.update();
    }
    void end(game::Space&) override {}

private:
    std::vector<ElementTarget>& mTargets;
};

}  // namespace

// Builds and empties a world of its own through runLevel and so resets the shared clock, timers
// and generator: call it before a run, not during one.
std::vector<ElementTarget> readTargets(const RunOptions& options) {
    std::vector<ElementTarget> targets;
    RunOptions once = options;
    // The values are taken in begin(), before the first step, so one step is enough.
    once.steps = 1;
    once.quiet = true;
    // Otherwise this run would write the picture too.
    once.pngPath.clear();
    std::ostringstream ignored;
    TargetReader reader(targets);
    (void)runLevel(once, ignored, &reader);
    return targets;
}

// Holds the engine, the layers and the planner of one view. host is set by both constructors and
// is the pointer to use; own is set only when the view made the engine itself. The touch run
// belongs to the caller and has to outlive its use here.
struct LevelView::Parts {
    std::unique_ptr<LevelEngine> own;  // an engine of the view's own, or null
    LevelEngine* host = nullptr;       // the engine the view plays on
    std::shared_ptr<game::SpaceRenderer> renderer;
    std::shared_ptr<game::Optics> optics;
    std::shared_ptr<game::Controllers> controllers;
    engine::EventListenerPtr gameStep;
    TouchRun* touches = nullptr;
    bool drawing = true;
    std::uint64_t frame = 0;  // the frame being played, from 0 (the run's first step)
    bool started = false;     // a frame has been played
    std::vector<std::string> undrawn;  // element classes of the run without a view of their own

    // The gesture planner: element and handle it is at, taps still to make.
    std::size_t element = 0;
    Handle handle = Handle::Move;
    // -1 means not counted yet for this element; 0 means no taps left.
    int tapsLeft = -1;
    // The first frame on which a new gesture may start, so that gestures do not overlap.
    std::uint64_t nextGestureFrame = 0;
    bool done = false;  // every gesture planned
    std::vector<std::string> problems;

    [[nodiscard]] engine::Engine& engine() const { return host->engine(); }
    // Ends the game step and disposes the layers of the last run (views,
    // handles, photon renderer).
    void dropLayers();
    void plan(game::Space& space);
    bool planGesture(game::Space& space);
    std::optional<platform::Point> reachable(const std::shared_ptr<game::UIButton>& button);
    void add(std::uint64_t at, platform::TouchScript::Phase phase, platform::Point p) {
        touches->touches.add({at, 1, phase, p.x, p.y});
    }
    void problem(const std::string& text) { problems.push_back(text); }
};

// The engine is made for touches exactly when a touch run is given, and an empty path means that
// nothing is drawn.
LevelView::LevelView(int width, int height, std::string pngPath, TouchRun* touches)
    : mParts(std::make_unique<Parts>()), mPngPath(std::move(pngPath)) {
    mParts->own = std::make_unique<LevelEngine>(width, height, touches != nullptr);
    mParts->host = mParts->own.get();
    mParts->touches = touches;
    mParts->drawing = !mPngPath.empty();
}

// The engine is borrowed and has to outlive the view, because the destructor still takes the
// layers off its stage.
LevelView::LevelView(LevelEngine& engine, std::string pngPath, TouchRun* touches)
    : mParts(std::make_unique<Parts>()), mPngPath(std::move(pngPath)) {
    if (touches && !engine.touches()) throw std::invalid_argument("LevelView: a touch run needs an engine for touches");
    mParts->host = &engine;
    mParts->touches = touches;
    mParts->drawing = !mPngPath.empty();
    if (mParts->drawing) engine.prepareToDraw();
}

void LevelView::Parts::dropLayers() {
    // The listener goes first, as it uses the layers and the space that are about to go. The null
    // checks let this run before a first begin() and again after an earlier drop.
    if (gameStep) engine().stage()->removeEventListener(engine::Event::ENTER_FRAME, gameStep);
    gameStep.reset();
    // GameServices holds a plain pointer to the renderer, so it is cleared before the renderer is
    // released.
    game::GameServices::setPhotonRenderer(nullptr);
    if (controllers) controllers->removeFromParent(true);
    if (optics) optics->removeFromParent(true);
    if (renderer) renderer->removeFromParent(true);
    controllers.reset();
    optics.reset();
    renderer.reset();
}

// mParts is destroyed after this body, so an engine of the view's own still exists while the
// layers leave it.
LevelView::~LevelView() { mParts->dropLayers(); }

bool LevelView::finished() const {
    const Parts& p = *mParts;
    // Without targets the view never ends a run early. With them the last gesture is played out
    // first: a drag on frames 10 to 12 sets nextGestureFrame to 13, the planner finds nothing more
    // on frame 13, and the run ends after that step.
    return p.touches && p.touches->targets && p.done && p.started && p.frame >= p.nextGestureFrame;
}

const std::vector<std::string>& LevelView::planProblems() const { return mParts->problems; }

const std::vector<std::string>& LevelView::undrawnClasses() const { return mParts->undrawn; }

void LevelView::begin(game::Space& space) {
    Parts& p = *mParts;
    // A view plays runs in turn, each on its own world: the last run's
    // layers go first.
    p.dropLayers();
    if (p.drawing && !p.host->drawsExactly())
        throw InputError("a picture is drawn on the stage size the view was made at (" +
                         std::to_string(p.host->stageWidth()) + "x" + std::to_string(p.host->stageHeight()) +
                         " is another)");
    engine::Engine& engine = p.engine();
    // Without a picture the run drives the engine's frames itself and draws
    // nothing.
    engine.setShareContext(!p.drawing);
    // The run has put the clock back to virtual zero since the engine started
    // (on the wall clock): restart the frame timing from now, so the first
    // frame advances the juggler by one virtual frame, not by a negative,
    // machine-dependent span, and animated views draw the same every run.
    engine.start();
    const double dpi = p.touches ? TOUCH_RUN_DPI : platform::Capabilities::screenDPI();
    // Set before the elements and handles are built; reachable() also takes the button radius from
    // these sizes.
    game::ReferenceSizes::setCurrent(game::ReferenceSizes::forStage(p.host->stageWidth(), p.host->stageHeight(), dpi));
    p.frame = 0;
    p.started = false;
    p.element = 0;
    p.handle = Handle::Move;
    p.tapsLeft = -1;
    p.nextGestureFrame = 0;
    p.done = false;
    p.problems.clear();
    p.undrawn.clear();
    auto* root = dynamic_cast<engine::Sprite*>(engine.root().get());
    // The photon layer is added first, then the elements, then the handles, which leaves the
    // handles on top for touches.
    if (p.drawing) {
        p.renderer = std::make_shared<game::SpaceRenderer>();
        root->addChild(p.renderer);
        game::GameServices::setPhotonRenderer(p.renderer.get());
    }
    // Made even when nothing is drawn, because the game step updates it every frame.
    p.optics = std::make_shared<game::Optics>();
    root->addChild(p.optics);
    // An element class without a view of its own is left undrawn (with a
    // warning naming the view) rather than refusing the whole picture.
    for (const auto& element : space.optics()) {
        const std::string name = element->toString();
        // The search keeps a class used by several elements from being listed more than once.
        if (!p.host->hasOwnView(name) && std::find(p.undrawn.begin(), p.undrawn.end(), name) == p.undrawn.end())
            p.undrawn.push_back(name);
    }
    // What the layers throw while being built is told as an input error, since it depends on the
    // level.
    try {
        p.optics->focus();
        // Only touch runs have handles, so the game step checks controllers for null.
        if (p.touches) {
            p.controllers = std::make_shared<game::Controllers>();
            root->addChild(p.controllers);
            p.controllers->focus();
        }
    } catch (const std::exception& e) {
        throw InputError(std::string("cannot draw the level: ") + e.what());
    }
    // The game step, as the UI root runs it every frame: handles first.
    p.gameStep = engine::makeListener([this, &space] {
        // The order matters: handle changes reach the elements before the world is updated, and
        // the photon renderer comes last to show the result of this frame.
        if (mParts->controllers) mParts->controllers->update();
        mParts->optics->update();
        space.update();
        if (mParts->renderer) mParts->renderer->update();
    });
    // The listener holds a reference to the space, so it must be off the stage before the caller
    // resets the world; end() sees to that.
    engine.stage()->addEventListener(engine::Event::ENTER_FRAME, p.gameStep);
}

void LevelView::step(game::Space& space) {
    Parts& p = *mParts;
    // The first step plays frame 0 and the second frame 1, so the counter is not raised on the
    // first call.
    if (p.started) ++p.frame;
    p.started = true;
    engine::Engine& engine = p.engine();
    if (p.touches) {
        // Planned before feeding, so a press planned for this frame is fed in this same frame.
        // Without targets the script is played as it was given.
        if (p.touches->targets) p.plan(space);
        p.touches->touches.feed(p.frame, engine.stage()->stageWidth(), engine.stage()->stageHeight());
    }
    p.host->stage().step();
    // Only a run without a picture advances the engine by hand, by 1/60 s at 60 frames per second;
    // doing so when drawing would add a second advance to the frame.
    if (!p.drawing) engine.advanceTime(1.0 / platform::Clock::FRAME_RATE);
}

void LevelView::end(game::Space&) {
    Parts& p = *mParts;
    engine::Engine& engine = p.engine();
    // Removed before the extra render below, so that drawing the last frame again cannot step the
    // world once more.
    engine.stage()->removeEventListener(engine::Event::ENTER_FRAME, p.gameStep);
    p.gameStep.reset();
    // The layers stay on the stage until the next begin() or the destructor.
    if (!p.drawing) return;
    platform::Context3D* context = engine.context();
    platform::BitmapData frame(context->backBufferWidth(), context->backBufferHeight(), false, 0xFF000000);
    // The last frame once more, read back before it is presented.
    platform::NativeStage& stage = p.host->stage();
    // The callback refers to locals of this function, so it is removed right after the one render
    // it is for.
    auto capture = stage.addBeforePresent([&] { context->drawToBitmapData(frame); });
    engine.render();
    stage.removeBeforePresent(capture);

    tools::ToolImage image(frame.width(), frame.height());
    image.pixels = frame.pixels();
    // Each pixel takes four bytes with alpha last, at indices 3, 7, 11 and so on; setting them to
    // 255 makes the picture opaque.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 0xFF;
    // An empty string means the file was written; otherwise it holds the reason.
    const std::string why = platform::OutputFile::write(mPngPath, tools::encodePng(image));
    if (!why.empty()) throw OutputError("cannot write the picture " + platform::TextExcerpt::of(mPngPath) + ": " + why);
}

// --- the gesture planner -----------------------------------------------------

void LevelView::Parts::plan(game::Space& space) {
    // Waits until the last gesture has been released, so the next one is planned from the values
    // it left behind.
    if (done || frame < nextGestureFrame) return;
    // Handles that need nothing are passed over within the same frame until one gesture is
    // planned. The end is the Done state of the last element: with three elements, element 2. With
    // none, planGesture sets Done at once and the loop stops.
    while (handle != Handle::Done || element + 1 < space.optics().size()) {
        if (planGesture(space)) return;
    }
    done = true;
}

// A point of the button that a touch there reaches (no other handle above
// it): its centre, else a point further out on its face.
std::optional<platform::Point> LevelView::Parts::reachable(const std::shared_ptr<game::UIButton>& button) {
    const platform::Point centre = button->localToGlobal({0, 0});
    const double radius = game::ReferenceSizes::current().roundButtonHeight / 2;
    engine::Stage& s = *engine().stage();
    auto hits = [&](platform::Point p) {
        // The hit may be a child of the button, so its parents are followed upwards until the
        // button or the root is passed.
        for (const engine::DisplayObject* o = s.hitTest(p, true); o; o = o->parent()) {
            if (o == button.get()) return true;
        }
        return false;
    };
    if (hits(centre)) return centre;
    // Three rings at 30, 55 and 80 percent of the radius with 16 points each, 22.5 degrees apart:
    // with the centre, at most 49 points are tried.
    for (double share : {0.3, 0.55, 0.8}) {
        for (int k = 0; k < 16; ++k) {
            const platform::Point p(centre.x + share * radius * std::cos(k * PI / 8),
                                    centre.y + share * radius * std::sin(k * PI / 8));
            if (hits(p)) return p;
        }
    }
    return std::nullopt;
}

// Plans the next needed gesture of the element the planner is at and moves
// on; true when a gesture was planned.
bool LevelView::Parts::planGesture(game::Space& space) {
    const auto& optics = space.optics();
    // Done means the element is finished. The tap count goes back to -1 here, so that the next
    // element counts its own.
    if (handle == Handle::Done) {
        ++element;
        handle = Handle::Move;
        tapsLeft = -1;
    }
    // Elements, targets and handle sets are matched by index, so planning ends at the shortest of
    // the three lists. Done with element at the end makes the loop in plan() stop.
    if (element >= optics.size() || element >= touches->targets->size() ||
        element >= controllers->all().size()) {
        handle = Handle::Done;
        element = optics.size();
        return false;
    }
    game::AbstractOpt& e = *optics[element];
    const ElementTarget& target = (*touches->targets)[element];
    const game::OpticController& c = *controllers->all()[element];
    auto* segment = dynamic_cast<game::AbstractSegmOpt*>(&e);
    const std::string who = "element " + std::to_string(element) + " (" + e.toString() + ")";
    const double w = engine().stage()->stageWidth();
    const double h = engine().stage()->stageHeight();
    // Keeps the finger one pixel away from the stage edges.
    auto inside = [&](platform::Point p) { return p.x >= 1 && p.y >= 1 && p.x <= w - 1 && p.y <= h - 1; };
    // A drag takes three frames: press on 10, move on 11, release on 12, and the next gesture from
    // 13. A covered handle is noted as a problem and gives false, so planning goes on with the
    // next handle.
    auto drag = [&](const std::shared_ptr<game::UIButton>& button, platform::Point to, const char* name) {
        const auto from = reachable(button);
        if (!from) {
            problem(who + ": its " + name + " handle is covered by another handle");
            return false;
        }
        add(frame, Phase::Down, *from);
        add(frame + 1, Phase::Move, to);
        add(frame + 2, Phase::Up, to);
        nextGestureFrame = frame + 3;
        return true;
    };

    const Handle at = handle;
    // Advanced before the handle is treated, so each early return below already leaves the planner
    // at the next one. This relies on the order of the enum: Move, Rotate, Scale, Parameter, Done.
    handle = static_cast<Handle>(static_cast<int>(handle) + 1);
    switch (at) {
        case Handle::Move: {
            if (!c.moveHandle() || (e.x() == target.x && e.y() == target.y)) return false;
            const int tx = game::toInt32(target.x);
            const int ty = game::toInt32(target.y);
            // The finger is put in the middle of the whole pixel: a target of 100.7 becomes 100
            // and is touched at 100.5, and -3 is touched at -3.5, which truncates back to -3.
            return drag(c.moveHandle(), {truncatesTo(0, tx), truncatesTo(0, ty)}, "move");
        }
        case Handle::Rotate: {
            if (!c.rotateHandle() || !segment) return false;
            // The shortest turn, between -PI and PI: from 0.1 to 6.2 it is about -0.18 and not
            // 6.1. Angles a full turn apart differ by about 0 and need no gesture.
            double d = std::remainder(target.angle - segment->angle(), 2 * PI);
            if (std::fabs(d) < 1e-12) return false;
            // The handle may stand at an angle to its element, so the finger goes to the target
            // angle plus that offset.
            const double tau = target.angle + game::HandleRules::turnHandleOffset(e.toString());
            const platform::Point centre = c.localToGlobal({0, 0});
            // The longest reach that fits is taken, because a pixel of error turns the element
            // less further out: about 0.003 rad at 300 pixels, but 0.025 at 40.
            for (double reach : {300.0, 200.0, 120.0, 80.0, 40.0}) {
                const platform::Point to(centre.x + reach * std::cos(tau), centre.y + reach * std::sin(tau));
                if (inside(to)) return drag(c.rotateHandle(), to, "rotate");
            }
            problem(who + ": no room on the stage to turn it to " + std::to_string(target.angle));
            return false;
        }
        case Handle::Scale: {
            if (!c.scaleHandle() || e.radius() == target.radius) return false;
            const platform::Point centre = c.localToGlobal({0, 0});
            const double most = game::HandleRules::radiusLimit(space.diag, e.lockedMaxDiameter);
            const double least = game::HandleRules::radiusLimit(space.diag, e.lockedMinDiameter);
            const platform::Point handleAt = c.scaleHandle()->localToGlobal({0, 0});
            // The unit direction from the element to its handle, used for overshooting the
            // maximum; a handle right on the centre gives no direction, so the x axis stands in.
            double dirX = handleAt.x - centre.x;
            double dirY = handleAt.y - centre.y;
            const double len = std::hypot(dirX, dirY);
            if (len > 0) {
                dirX /= len;
                dirY /= len;
            } else {
                dirX = 1;
                dirY = 0;
            }
            // A limit value: a finger beyond it (the minimum wins over the maximum).
            if (std::fabs(target.radius - least) < 1e-9) {
                return drag(c.scaleHandle(), {truncatesTo(centre.x, 0), truncatesTo(centre.y, 0)}, "scale");
            }
            // With a maximum of 100 the finger is tried at 140, 110 and 102 from the centre. If
            // none of these is on the stage, the search below looks for the closest distance
            // instead.
            if (std::fabs(target.radius - most) < 1e-9) {
                for (double beyond : {40.0, 10.0, 2.0}) {
                    const platform::Point to(centre.x + (most + beyond) * dirX, centre.y + (most + beyond) * dirY);
                    if (inside(to)) return drag(c.scaleHandle(), to, "scale");
                }
            }
            // Whole-pixel offsets (a, b) whose length comes nearest the radius.
            double bestError = 1e300;
            std::optional<platform::Point> best;
            // Mirroring the offset keeps its length, so the four quadrants are tried until one
            // lies on the stage.
            auto fitting = [&](int a, int b) -> std::optional<platform::Point> {
                for (int sx : {1, -1}) {
                    for (int sy : {1, -1}) {
                        const platform::Point to(truncatesTo(centre.x, sx * a), truncatesTo(centre.y, sy * b));
                        if (inside(to)) return to;
                    }
                }
                return std::nullopt;
            };
            const int top = static_cast<int>(std::ceil(target.radius));
            // For each a the matching b follows from the circle. For a radius of 10.3, a = 5
            // leaves 106.09 - 25 = 81.09, so b0 = 9, and the length of (5, 9) is about 10.296, an
            // error of 0.004. At a = 11 the rest is negative and is skipped.
            for (int a = 0; a <= top; ++a) {
                const double rest = target.radius * target.radius - double(a) * a;
                if (rest < 0) continue;
                const int b0 = static_cast<int>(std::lround(std::sqrt(rest)));
                // The neighbours give shorter and longer offsets to fall back on where the nearest
                // one is off the stage.
                for (int b : {b0 - 1, b0, b0 + 1}) {
                    if (b < 0) continue;
                    const double error = std::fabs(std::hypot(a, b) - target.radius);
                    // Equal errors keep the earlier find, so (5, 9) stays ahead of (9, 5). A
                    // candidate becomes the best only if it also fits on the stage.
                    if (error >= bestError) continue;
                    if (const auto to = fitting(a, b)) {
                        bestError = error;
                        best = to;
                    }
                }
            }
            if (!best) {
                problem(who + ": no room on the stage to size it to " + std::to_string(target.radius));
                return false;
            }
            return drag(c.scaleHandle(), *best, "scale");
        }
        case Handle::Parameter: {
            if (!c.parameterHandle()) return false;
            // Counted once per element and then only counted down, so taps already made do not
            // change the plan.
            if (tapsLeft < 0) {
                const std::optional<int> taps = tapsNeeded(e, target);
                if (!taps) {
                    problem(who + ": its parameter handle (" + e.lockedParameterType + ") cannot reach " +
                            target.parameterProperty + " " + std::to_string(target.parameter));
                    // Zero makes the next line skip the handle after the problem has been noted.
                    tapsLeft = 0;
                } else {
                    tapsLeft = *taps;
                }
            }
            if (tapsLeft == 0) return false;
            const auto from = reachable(c.parameterHandle());
            if (!from) {
                problem(who + ": its parameter handle is covered by another handle");
                // handle is already at Done here, so the taps that remain are dropped and the next
                // element follows.
                return false;
            }
            --tapsLeft;
            handle = Handle::Parameter;  // the next tap, if any
            // Three taps from frame 20 press on 20, 22 and 24 and release one frame later each;
            // the count goes 2, 1, 0, and only then is the element done.
            if (tapsLeft == 0) handle = Handle::Done;
            add(frame, Phase::Down, *from);
            add(frame + 1, Phase::Up, *from);
            nextGestureFrame = frame + 2;
            return true;
        }
        // Not reached on entry with Done, which was turned into Move of the next element above;
        // the case keeps the switch complete.
        case Handle::Done:
            break;
    }
    return false;
}

}  // namespace level_runner
