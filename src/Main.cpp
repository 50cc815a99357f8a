/*
 * Brings the program up in stages and takes it down again. The constructor sets up the stage and
 * the game model at once and leaves the music and the engine to two timers. The second timer runs
 * init(), which makes the engine and only then listens for deactivation and activation. The
 * destructor may run before either timer has fired, so it has to cope with an engine and listeners
 * that were never made.
 */
#include "Main.h"

#include "Cookies.h"
#include "EngineRoot.h"
#include "SoundMan.h"
#include "Version.h"
#include "engine/core/Engine.h"
#include "game/Space.h"
#include "game/levelpacks/LevelMan.h"
#include "platform/Capabilities.h"
#include "platform/Multitouch.h"
#include "platform/MultitouchInputMode.h"
#include "platform/NativeApplication.h"
#include "platform/NativeEvent.h"
#include "platform/NativeStage.h"
#include "platform/TimerQueue.h"
#include "ui/Language.h"

Main::Main(platform::NativeStage& stage) : mStage(stage) {
    mStage.setScaleMode("noScale");
    mStage.setAlign("TL");
    platform::Multitouch::setInputMode(platform::MultitouchInputMode::TOUCH_POINT);
    Version::init();
    ui::Language::detect(platform::Capabilities::language());
    mCookies = std::make_unique<game::Cookies>();
    // Functions are handed over, not values, so a switch changed before the music timer fires
    // still counts.
    ui::SoundMan::setSwitches(&game::Cookies::musicMuted, &game::Cookies::effectsMuted);
    mLevels = std::make_unique<game::LevelMan>();
    mLevels->init();
    mSpace = std::make_unique<game::Space>();
    mMusicTimer = platform::setTimeout([] { ui::SoundMan::playMusic(); }, MUSIC_DELAY_MS);
    mInitTimer = platform::setTimeout([this] { init(); }, ENGINE_DELAY_MS);
}

Main::~Main() {
    // The engine timer's callback holds this object, so a pending one must not outlive it.
    platform::clearTimeout(mMusicTimer);
    platform::clearTimeout(mInitTimer);
    // Both listeners are null until init() has run, as when the program ends within the first 2000
    // ms.
    if (mDeactivateListener) mStage.removeEventListener(platform::NativeEvent::DEACTIVATE, mDeactivateListener);
    if (mActivateListener)
        platform::NativeApplication::nativeApplication().removeEventListener(platform::NativeEvent::ACTIVATE,
                                                                             mActivateListener);
    EngineRoot::shutdown();
    // Our reference keeps the engine alive throughout shutdown(), so it is dropped only
    // afterwards.
    mEngine.reset();
    ui::SoundMan::stopMusic();
    mSpace.reset();
    mLevels.reset();
    mCookies.reset();
}

void Main::init() {
    mEngine = EngineRoot::init(mStage);
    mEngineStarted = true;
    mDeactivateListener =
        mStage.addEventListener(platform::NativeEvent::DEACTIVATE, [this](platform::NativeEvent&) { deactivate(); });
    // The stage delivers "activate" to the application object too; the entry
    // object has no dispatcher of its own.
    mActivateListener = platform::NativeApplication::nativeApplication().addEventListener(
        platform::NativeEvent::ACTIVATE, [this](platform::NativeEvent&) { onActivate(); });
}

void Main::deactivate() {
    if (EngineRoot::ENGINE) EngineRoot::ENGINE->stop(true);
}

void Main::onActivate() {
    if (EngineRoot::ENGINE) EngineRoot::ENGINE->start();
}
