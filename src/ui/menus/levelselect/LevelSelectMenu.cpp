/*
 * Runs the level select screen: it scatters one button per level at random, keeps them apart and
 * clear of the title and BACK, and starts the chosen level. showLevelPack() puts the screen on the
 * stage first, because placing the buttons reads the stage size. Places begin in a unit square,
 * are scaled to points and then corrected inside the area left free for button centres. Leaving is
 * staggered: the buttons drift off and destroy themselves by timer, the screen detaches by a
 * second timer, and the next screen or level follows after its own delay.
 */
#include "ui/menus/levelselect/LevelSelectMenu.h"

#include "Cookies.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
#include "engine/display/Image.h"
#include "engine/display/Stage.h"
#include "engine/events/Event.h"
#include "engine/events/TouchEvent.h"
#include "engine/events/TouchPhase.h"
#include "game/graphics/ReferenceSizes.h"
#include "game/graphics/optics/Optics.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "ui/IScreenLinks.h"
#include "ui/buttons/MenuTextButton.h"
#include "ui/menus/background/Background.h"
#include "ui/menus/levelpacks/LevelPacksList.h"
#include "ui/menus/levelselect/LevelButton.h"
#include "ui/menus/levelselect/LevelButtonEvent.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace ui {

namespace {

// Together with LEFT this spans 0.25 to 0.75 of the width; the jitter adds at most 0.05 either
// way, so x lies within 0.2 to 0.8 before any pushing.
constexpr double SPREAD = 0.5;         // of the width, shared by the levels in order
constexpr double LEFT = 0.25;
constexpr double JITTER_X = 0.1;       // full range, of the width
constexpr double BAND_Y = 0.45;        // of the height, centred
constexpr double MIN_DISTANCE = 0.075;  // in the unit square
// Share of their difference that each point of a close pair moves, so one push widens the gap 1 +
// 2 * 0.6 = 2.2 times.
constexpr double PUSH = 0.6;
constexpr int PASSES = 3;
constexpr double HEIGHT_USED = 0.975;
constexpr double BACK_MARGIN = 1.2;  // BACK's heights above the bottom edge
constexpr double FADE_MIN_S = 0.9;
constexpr double FADE_RANGE_S = 0.4;
constexpr double LOCKED_ALPHA = 0.4;
constexpr double LEAVE_MIN_S = 0.3;
constexpr double LEAVE_RANGE_S = 0.4;
constexpr double LEAVE_DISTANCE = 0.03;  // of the stage size
constexpr int APART_ROUNDS = 200;        // pushing rounds before the grid takes over
// Points beyond the distance asked for: the buttons rest on whole points,
// and truncating both coordinates of two places moves them less than this
// closer together.
constexpr double WHOLE_POINT_SLACK = 1.5;
constexpr double DISTANCE_TOLERANCE = 1e-9;  // points
constexpr double GOLDEN_ANGLE = 2.399963229728653;  // radians: directions for places on top of each other

// A negative width or height counts as zero. Without that, std::clamp could get a lower bound
// above its upper one, which is undefined behaviour.
platform::Point clampInto(const platform::Point& p, const platform::Rectangle& area) {
    return {std::clamp(p.x, area.x, area.x + std::max(area.width, 0.0)),
            std::clamp(p.y, area.y, area.y + std::max(area.height, 0.0))};
}

// Pushes every pair closer than distance apart along the line between them,
// half the shortfall each way, keeping both in the area; true once no pair
// is too close.
bool pushRound(std::vector<platform::Point>& places, double distance, const platform::Rectangle& area) {
    // Stays true only if the round moved nothing, so after the last correction one more round is
    // needed to confirm the result.
    bool apart = true;
    for (std::size_t i = 0; i < places.size(); ++i) {
        for (std::size_t j = i + 1; j < places.size(); ++j) {
            platform::Point& a = places[i];
            platform::Point& b = places[j];
            const double d = platform::Point::distance(a, b);
            // A pair pushed to the distance may measure a rounding error short.
            if (d >= distance - DISTANCE_TOLERANCE) continue;
            apart = false;
            double ux = 1;
            double uy = 0;
            if (d > DISTANCE_TOLERANCE) {
                ux = (b.x - a.x) / d;
                uy = (b.y - a.y) / d;
            } else {
                // Places on top of each other have no line between them to push along. The angle
                // changes with i + j, so a pile spreads in several directions instead of along one
                // line.
                const double angle = GOLDEN_ANGLE * static_cast<double>(i + j);
                ux = std::cos(angle);
                uy = std::sin(angle);
            }
            // With distance 100 and d 60, each place moves 20. Clamping at an edge can swallow
            // part of that, and a push can bring a place too near a third one, which is why
            // keepApart() repeats the rounds.
            const double push = (distance - d) / 2;
            a = clampInto(platform::Point(a.x - ux * push, a.y - uy * push), area);
            b = clampInto(platform::Point(b.x + ux * push, b.y + uy * push), area);
        }
    }
    return apart;
}

// An even grid over the area in reading order, the places taken left to
// right: of the column counts, the one whose grid spaces the places widest.
void layOutOnGrid(std::vector<platform::Point>& places, const platform::Rectangle& area) {
    const std::size_t n = places.size();
    if (n == 0) return;
    const double w = std::max(area.width, 0.0);
    const double h = std::max(area.height, 0.0);
    // The smaller of the horizontal and vertical gaps for a column count; a single column or row
    // sets no limit in its direction. Seven places in 600 by 300 give 150 with 3 columns (3 rows),
    // 200 with 4 (2 rows) and 150 with 5, so 4 columns win. On a tie the smaller count stays.
    const auto spacing = [w, h, n](std::size_t columns) {
        const std::size_t rows = (n + columns - 1) / columns;
        const double across = columns > 1 ? w / static_cast<double>(columns - 1) : std::numeric_limits<double>::infinity();
        const double down = rows > 1 ? h / static_cast<double>(rows - 1) : std::numeric_limits<double>::infinity();
        return std::min(across, down);
    };
    std::size_t columns = 1;
    for (std::size_t c = 2; c <= n; ++c) {
        if (spacing(c) > spacing(columns)) columns = c;
    }
    const std::size_t rows = (n + columns - 1) / columns;

    // Sorts indices rather than places, so each level keeps its slot in the vector while its
    // coordinates are replaced. The k-th place from the left gets cell k, and equal x keeps level
    // order.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&places](std::size_t a, std::size_t b) { return places[a].x < places[b].x; });
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t row = k / columns;
        const std::size_t column = k % columns;
        // A single column or row is centred, which also avoids dividing by zero.
        const double x = columns == 1 ? w / 2 : w * static_cast<double>(column) / static_cast<double>(columns - 1);
        const double y = rows == 1 ? h / 2 : h * static_cast<double>(row) / static_cast<double>(rows - 1);
        places[order[k]] = platform::Point(area.x + x, area.y + y);
    }
}

// Negative or out-of-range indices read as false, so a level without an entry in the tables
// appears locked and not passed.
bool flag(const std::vector<std::vector<bool>>& table, int pack, int level) {
    if (pack < 0 || level < 0 || static_cast<std::size_t>(pack) >= table.size()) return false;
    const std::vector<bool>& row = table[static_cast<std::size_t>(pack)];
    return static_cast<std::size_t>(level) < row.size() && row[static_cast<std::size_t>(level)];
}

}  // namespace

LevelSelectMenu::LevelSelectMenu() : SingleInstance(this, "LevelSelectMenu") {}

void LevelSelectMenu::dispose() {
    // The leave timer's callback captures this and must not outlive the menu. Cancelling mTimers
    // also drops a level load or a pack list that is still waiting.
    mTimers.cancelAll();
    mLeaveTimer.cancelAll();
    if (mBackButton && mBackListener) mBackButton->removeEventListener(engine::TouchEvent::TOUCH, mBackListener);
    mBackListener.reset();
    // Has to come before mLaunchListener is reset, because the pointer identifies which listener
    // to remove.
    for (const auto& button : mButtons) button->removeEventListener(LevelButtonEvent::LAUNCH_LEVEL, mLaunchListener);
    mButtons.clear();
    mLaunchListener.reset();
    StageLayer::dispose();
}

void LevelSelectMenu::onAdded() {
    const double limit = game::ReferenceSizes::current().textButtonHeight;

    mTitleTF = MenuTextButton::create("x", 0, limit);
    mTitleTF->setTouchable(false);
    mTitleTF->setY(mTitleTF->height());
    addChild(mTitleTF);

    mButtonsContainer = std::make_shared<engine::Sprite>();
    addChild(mButtonsContainer);
    mButtons.clear();
    mLaunchListener = engine::makeListener([this](engine::Event& event) { onLevelLaunchRequest(event); });

    mBackButton = MenuTextButton::create("BACK", 0, limit);
    addChild(mBackButton);
    mBackListener = engine::makeListener([this](engine::TouchEvent& event) { onBackTouch(event); });
    mBackButton->addEventListener(engine::TouchEvent::TOUCH, mBackListener);
    mBackButton->setY(stage()->stageHeight() - mBackButton->height() * BACK_MARGIN);

    // Comes last for two reasons: it uses both text buttons, and it takes the screen off the
    // display list, after which stage() could no longer supply the height used above.
    hideImmidiately();
}

void LevelSelectMenu::onBackTouch(engine::TouchEvent& event) {
    if (!event.getTouch(this, engine::TouchPhase::ENDED)) return;
    hide();
    // The delay leaves time for this screen's exit. INSTANCE is tested when the timer fires, not
    // when BACK is tapped, as the list may have gone by then.
    mTimers.schedule(PACK_LIST_DELAY_MS, [] {
        if (LevelPacksList::INSTANCE) LevelPacksList::INSTANCE->show();
    });
}

// show() must precede placeButtons(): it returns the screen to its container, and the placing
// reads the size from stage().
void LevelSelectMenu::showLevelPack(int count, int startID, std::string_view title) {
    setTitle(title);
    show();
    placeButtons(count, startID);
}

std::string LevelSelectMenu::title() const { return mTitleTF ? mTitleTF->text() : std::string(); }

// Before onAdded() has made the title field, the text is dropped, not remembered.
void LevelSelectMenu::setTitle(std::string_view value) {
    if (mTitleTF) mTitleTF->setText(value);
}

std::vector<platform::Point> LevelSelectMenu::generateCoords(int n) const {
    const engine::Stage* s = stage();
    return generateCoords(n, s->stageWidth(), s->stageHeight());
}

std::vector<platform::Point> LevelSelectMenu::generateCoords(int n, double width, double height) {
    std::vector<platform::Point> points;
    if (n <= 0) return points;
    points.reserve(static_cast<std::size_t>(n));
    if (n == 1) {
        // The spread term i / (n - 1) is 0 / 0 for one level: centre it.
        points.emplace_back(0.5, 0.5);
    } else {
        for (int i = 0; i < n; ++i) {
            // Drawn in separate statements because C++ leaves the evaluation order of function
            // arguments open; this fixes which draw goes to x. For n = 5, level i = 2 gets 2 / 4 *
            // 0.5 + 0.25 = 0.5, plus or minus 0.05.
            const double r1 = platform::Random::uniform();
            const double r2 = platform::Random::uniform();
            points.emplace_back(static_cast<double>(i) / (n - 1) * SPREAD + LEFT + (r1 - 0.5) * JITTER_X,
                                (r2 - 0.5) * BAND_Y + 0.5);
        }
    }
    // Works on the unit square, so the minimum distance is stretched with the stage: at 1000 by
    // 600 points it means 75 across but about 44 down. restingPlaces() therefore checks again in
    // points.
    pushApart(points);
    for (platform::Point& p : points) {
        p.x *= width;
        p.y *= height * HEIGHT_USED;
    }
    return points;
}

void LevelSelectMenu::pushApart(std::vector<platform::Point>& points) {
    for (int pass = 0; pass < PASSES; ++pass) {
        for (platform::Point& a : points) {
            for (platform::Point& b : points) {
                // Each point also meets itself here, which changes nothing as both differences are
                // 0. Two points 0.05 apart move 0.03 each and end 0.11 apart. Points that coincide
                // exactly stay put; pushRound() separates those.
                if (platform::Point::distance(a, b) >= MIN_DISTANCE) continue;
                const double dx = (a.x - b.x) * PUSH;
                const double dy = (a.y - b.y) * PUSH;
                a.x += dx;
                b.x -= dx;
                a.y += dy;
                b.y -= dy;
            }
        }
    }
}

void LevelSelectMenu::keepApart(std::vector<platform::Point>& places, double distance,
                                const platform::Rectangle& area) {
    // Every place is clamped up front because pushRound() only clamps the pairs it moves; a lone
    // place outside the area would otherwise stay there.
    for (platform::Point& p : places) p = clampInto(p, area);
    for (int round = 0; round < APART_ROUNDS; ++round) {
        if (pushRound(places, distance, area)) return;
    }
    // Reached when the rounds never settle, for instance in an area too small for all the buttons.
    // The grid spaces them as widely as its column counts allow, but does not promise the
    // distance.
    layOutOnGrid(places, area);
}

platform::Rectangle LevelSelectMenu::buttonArea(double stageWidth, double titleBottom, double floor,
                                                double buttonSize) {
    // Whole points inside, as the buttons rest on truncated places.
    const double half = buttonSize / 2;
    // The area holds button centres, so it is inset by half a button and rounded inwards. For a
    // stage width of 800, titleBottom 61, floor 500 and size 65, x runs from 33 to 767 and y from
    // 94 to 467. If title and floor are too close the height turns negative, which clampInto() and
    // the grid treat as zero.
    const double left = std::ceil(half);
    const double top = std::ceil(titleBottom + half);
    return {left, top, std::floor(stageWidth - half) - left, std::floor(floor - half) - top};
}

std::vector<platform::Point> LevelSelectMenu::restingPlaces(int n) const {
    std::vector<platform::Point> places = generateCoords(n);
    const engine::Stage* s = stage();
    const double size = game::ReferenceSizes::current().roundButtonHeight * LevelButton::SIZE_IN_ROUND_BUTTONS;
    // The text buttons' resting height is at most the height limit, whatever
    // their show animation is doing now.
    const double textHeight = game::ReferenceSizes::current().textButtonHeight;
    // Half a text height above BACK's y is its upper edge, as y marks the middle of the text.
    double floor = mBackButton->y() - textHeight / 2;
    if (Background::INSTANCE && Background::INSTANCE->corvaNel() && Background::INSTANCE->corvaNel()->parent()) {
        // Smaller y is higher up, so the minimum keeps the buttons above both obstacles. An image
        // without a parent is not on display and takes no room.
        floor = std::min(floor, Background::INSTANCE->corvaNel()->getBounds(s).top());
    }
    const platform::Rectangle area = buttonArea(s->stageWidth(), mTitleTF->y() + textHeight / 2, floor, size);
    // Truncating shifts a pair by less than one point per axis relative to each other, so by less
    // than 1.42 in all; the slack of 1.5 covers it.
    keepApart(places, size * APART + WHOLE_POINT_SLACK, area);
    return places;
}

void LevelSelectMenu::placeButtons(int count, int startID) {
    // The old buttons are only sent off here; they stay in the container, untouchable, until their
    // timers destroy them, so both sets can be visible for a moment.
    disposeButtons();
    const std::vector<platform::Point> coords = restingPlaces(count);
    const game::Cookies* cookies = game::Cookies::INSTANCE;
    const int pack = game::LevelMan::INSTANCE ? game::LevelMan::INSTANCE->levelPackID() : 0;
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    for (int i = 0; i < count; ++i) {
        const platform::Point& p = coords[static_cast<std::size_t>(i)];
        // With startID 20, i = 3 shows the number 4 and loads level 23. The flags below are looked
        // up by i, the index within the pack.
        auto button = std::make_shared<LevelButton>(i + 1, startID + i, static_cast<int>(p.x), static_cast<int>(p.y));
        // Without cookies every level is locked. This must run before setPassed(), which it
        // resets.
        button->setLocked(!(cookies && flag(cookies->levelsUnlocked, pack, i)));
        button->setPassed(cookies && flag(cookies->levelsPassed, pack, i));
        mButtonsContainer->addChild(button);
        auto fade = std::make_shared<engine::Tween>(button, platform::Random::uniform() * FADE_RANGE_S + FADE_MIN_S,
                                                    "easeOut");
        // Locked buttons dim to 0.4, each over its own 0.9 to 1.3 seconds.
        fade->fadeTo(button->locked() ? LOCKED_ALPHA : 1.0);
        if (juggler) juggler->add(fade);
        button->addEventListener(LevelButtonEvent::LAUNCH_LEVEL, mLaunchListener);
        mButtons.push_back(button);
    }
}

void LevelSelectMenu::disposeButtons() {
    // If no stage is found, width and height are 0 and the buttons fade out without moving.
    const engine::Stage* s = stage();
    if (s == nullptr && !mButtons.empty()) s = mButtons.front()->stage();
    const double w = s ? s->stageWidth() : 0;
    const double h = s ? s->stageHeight() : 0;
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    for (const auto& button : mButtons) {
        button->setTouchable(false);
        // From here on a leaving button can no longer start a level.
        button->removeEventListener(LevelButtonEvent::LAUNCH_LEVEL, mLaunchListener);
        const platform::Point at = button->localToGlobal(platform::Point(0, 0));
        // Direction from the stage centre to the button, so each one drifts outwards. On a 1000 by
        // 600 stage a button straight right of the centre moves 30 points right, one straight
        // below it 18 down.
        const double a = std::atan2(at.y - h / 2, at.x - w / 2);
        const double t = platform::Random::uniform() * LEAVE_RANGE_S + LEAVE_MIN_S;
        // The timer must not keep a button alive that has gone earlier. It fires after the same t
        // as the tween, in milliseconds rather than seconds, when the button has faded out.
        std::weak_ptr<LevelButton> weak = button;
        mTimers.schedule(t * 1000, [weak] {
            if (auto b = weak.lock()) b->destroy();
        });
        auto away = std::make_shared<engine::Tween>(button, t, "easeInBack");
        away->moveTo(button->x() + w * std::cos(a) * LEAVE_DISTANCE, button->y() + h * std::sin(a) * LEAVE_DISTANCE);
        away->fadeTo(0);
        if (juggler) juggler->add(away);
    }
    mButtons.clear();
}

void LevelSelectMenu::onLevelLaunchRequest(engine::Event& event) {
    const auto* button = dynamic_cast<const LevelButton*>(event.target());
    if (button == nullptr) return;
    // Copied out for the timer below, since hide() has the button destroyed within 0.3 to 0.7
    // seconds.
    const int level = button->levelID;
    hide();
    if (Background::INSTANCE) Background::INSTANCE->hide();
    if (game::Optics::INSTANCE) game::Optics::INSTANCE->show();
    IScreenLinks* links = ScreenLinks::get();
    if (links) links->showElementHandles();
    if (game::Optics::INSTANCE) game::Optics::INSTANCE->reset();
    if (links) links->resetElementHandles();
    mTimers.schedule(LOAD_DELAY_MS, [level] {
        if (game::LevelMan::INSTANCE == nullptr) return;
        try {
            game::LevelMan::INSTANCE->loadLevel(level);
        } catch (const std::exception& error) {
            // The world is left empty; the player can leave through the bar's menu.
            platform::trace("LevelSelectMenu: level", level, "could not be loaded:", error.what());
        }
    });
}

void LevelSelectMenu::hide() {
    setTouchable(false);
    disposeButtons();
    mTitleTF->hide();
    mBackButton->hide();
    // Kept apart from mTimers so that show() can cancel the detachment alone; the buttons' pending
    // destruction and a waiting level load have to go on.
    mLeaveTimer.schedule(LEAVE_DELAY_MS, [this] { removeFromParent(); });
}

// Unlike hide(), detaches at once, so a pending detachment is pointless and gets cancelled. It
// leaves the level buttons as they are.
void LevelSelectMenu::hideImmidiately() {
    mLeaveTimer.cancelAll();
    setVisible(false);
    setTouchable(false);
    mTitleTF->hide();
    mBackButton->hide();
    removeFromParent();
}

// Undoes both ways of hiding, but creates no level buttons; showLevelPack() does that next.
void LevelSelectMenu::show() {
    // A detachment still pending from hide() would take the screen away again.
    mLeaveTimer.cancelAll();
    returnToContainer();
    setTouchable(true);
    setVisible(true);
    mTitleTF->show();
    mBackButton->show();
}

}  // namespace ui
