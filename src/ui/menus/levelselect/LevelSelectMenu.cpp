#include "ui/menus/levelselect/LevelSelectMenu.h"

#include "Cookies.h"
#include "engine/animation/Juggler.h"
#include "engine/animation/Tween.h"
#include "engine/core/Engine.h"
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

#include <cmath>
#include <exception>

namespace ui {

namespace {

constexpr double SPREAD = 0.5;         // of the width, shared by the levels in order
constexpr double LEFT = 0.25;
constexpr double JITTER_X = 0.1;       // full range, of the width
constexpr double BAND_Y = 0.45;        // of the height, centred
constexpr double MIN_DISTANCE = 0.075;  // in the unit square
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

bool flag(const std::vector<std::vector<bool>>& table, int pack, int level) {
    if (pack < 0 || level < 0 || static_cast<std::size_t>(pack) >= table.size()) return false;
    const std::vector<bool>& row = table[static_cast<std::size_t>(pack)];
    return static_cast<std::size_t>(level) < row.size() && row[static_cast<std::size_t>(level)];
}

}  // namespace

LevelSelectMenu::LevelSelectMenu() : SingleInstance(this, "LevelSelectMenu") {}

void LevelSelectMenu::dispose() {
    mTimers.cancelAll();
    mLeaveTimer.cancelAll();
    if (mBackButton && mBackListener) mBackButton->removeEventListener(engine::TouchEvent::TOUCH, mBackListener);
    mBackListener.reset();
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

    hideImmidiately();
}

void LevelSelectMenu::onBackTouch(engine::TouchEvent& event) {
    if (!event.getTouch(this, engine::TouchPhase::ENDED)) return;
    hide();
    mTimers.schedule(PACK_LIST_DELAY_MS, [] {
        if (LevelPacksList::INSTANCE) LevelPacksList::INSTANCE->show();
    });
}

void LevelSelectMenu::showLevelPack(int count, int startID, std::string_view title) {
    setTitle(title);
    show();
    placeButtons(count, startID);
}

std::string LevelSelectMenu::title() const { return mTitleTF ? mTitleTF->text() : std::string(); }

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
            const double r1 = platform::Random::uniform();
            const double r2 = platform::Random::uniform();
            points.emplace_back(static_cast<double>(i) / (n - 1) * SPREAD + LEFT + (r1 - 0.5) * JITTER_X,
                                (r2 - 0.5) * BAND_Y + 0.5);
        }
    }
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

void LevelSelectMenu::placeButtons(int count, int startID) {
    disposeButtons();
    const std::vector<platform::Point> coords = generateCoords(count);
    const game::Cookies* cookies = game::Cookies::INSTANCE;
    const int pack = game::LevelMan::INSTANCE ? game::LevelMan::INSTANCE->levelPackID() : 0;
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    for (int i = 0; i < count; ++i) {
        const platform::Point& p = coords[static_cast<std::size_t>(i)];
        auto button = std::make_shared<LevelButton>(i + 1, startID + i, static_cast<int>(p.x), static_cast<int>(p.y));
        button->setLocked(!(cookies && flag(cookies->levelsUnlocked, pack, i)));
        button->setPassed(cookies && flag(cookies->levelsPassed, pack, i));
        mButtonsContainer->addChild(button);
        auto fade = std::make_shared<engine::Tween>(button, platform::Random::uniform() * FADE_RANGE_S + FADE_MIN_S,
                                                    "easeOut");
        fade->fadeTo(button->locked() ? LOCKED_ALPHA : 1.0);
        if (juggler) juggler->add(fade);
        button->addEventListener(LevelButtonEvent::LAUNCH_LEVEL, mLaunchListener);
        mButtons.push_back(button);
    }
}

void LevelSelectMenu::disposeButtons() {
    const engine::Stage* s = stage();
    if (s == nullptr && !mButtons.empty()) s = mButtons.front()->stage();
    const double w = s ? s->stageWidth() : 0;
    const double h = s ? s->stageHeight() : 0;
    engine::Juggler* juggler = engine::Engine::currentJuggler();
    for (const auto& button : mButtons) {
        button->setTouchable(false);
        button->removeEventListener(LevelButtonEvent::LAUNCH_LEVEL, mLaunchListener);
        const platform::Point at = button->localToGlobal(platform::Point(0, 0));
        const double a = std::atan2(at.y - h / 2, at.x - w / 2);
        const double t = platform::Random::uniform() * LEAVE_RANGE_S + LEAVE_MIN_S;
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
    mLeaveTimer.schedule(LEAVE_DELAY_MS, [this] { removeFromParent(); });
}

void LevelSelectMenu::hideImmidiately() {
    mLeaveTimer.cancelAll();
    setVisible(false);
    setTouchable(false);
    mTitleTF->hide();
    mBackButton->hide();
    removeFromParent();
}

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
