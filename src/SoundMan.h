#pragma once

#include "platform/NativeListener.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {
class NativeEvent;
class Sound;
class SoundChannel;
}  // namespace platform

namespace ui {

// The background music and the sound effects, by name. Static members only.
//
// Both obey the save record's switches at the moment of each request: the
// music switch (Cookies.INSTANCE.mmuted) and the effects switch (smuted).
// Effects have a repeat guard: a request within minInterval ms of the
// previous request of the same effect is dropped (the time is taken at every
// request, played or not), and a new play of an effect cuts its previous
// play, so rapid repeats never pile up. A "crash" silences "powerup".
// The music restarts from its beginning each time it completes, until
// stopMusic. All calls come from the main thread.
class SoundMan {
public:
    SoundMan() = delete;

    // How the switches are read: each answers true when that output is off.
    // The save record's owner installs readers of Cookies.INSTANCE.mmuted and
    // smuted at start-up; an unset reader means "on".
    using MuteSwitch = std::function<bool()>;
    static void setSwitches(MuteSwitch musicMuted, MuteSwitch effectsMuted);

    // Starts the music from its beginning unless the music is switched off.
    static void playMusic();
    // Stops the music now playing; a later playMusic starts it again.
    static void stopMusic();
    // Requests the embedded effect of that name (see above). An unknown name
    // is a PlatformError from the lookup.
    static void playSound(const std::string& name, int minInterval = 250);

    // The state, written only by the functions above; sounds and channels
    // stay referenced for the life of the process.
    static inline std::shared_ptr<platform::Sound> music;            // made at the first unmuted playMusic
    static inline std::shared_ptr<platform::SoundChannel> musicCh;   // the latest music play, or null
    static inline std::map<std::string, std::shared_ptr<platform::Sound>, std::less<>> sfx;
    static inline std::map<std::string, std::shared_ptr<platform::SoundChannel>, std::less<>> sfxChans;
    static inline std::map<std::string, int, std::less<>> sfxTimeouts;  // getTimer() at the latest request, ms

    // Forgets every sound, channel, request time and switch reader (tests).
    static void resetForTest();

private:
    static void onMusicComplete(platform::NativeEvent& event);
    // Plays the music from its beginning once and watches for its end.
    static void startMusic();

    static inline MuteSwitch musicMuted;
    static inline MuteSwitch effectsMuted;
    static inline platform::NativeListenerPtr musicCompleteListener;
};

}  // namespace ui
