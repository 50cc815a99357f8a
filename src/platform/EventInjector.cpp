#include "platform/EventInjector.h"

#include "platform/NativeStage.h"
#include "platform/PlatformError.h"

#include <SDL.h>

#include <string>

namespace platform {

namespace {

void push(SDL_Event& event) {
    if (SDL_PushEvent(&event) < 0) throw PlatformError(std::string("Cannot queue an event: ") + SDL_GetError());
}

Uint32 windowId() {
    NativeStage* stage = NativeStage::current();
    return stage != nullptr && stage->window() != nullptr ? SDL_GetWindowID(stage->window()) : 0;
}

}  // namespace

void EventInjector::pushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    event.quit.timestamp = SDL_GetTicks();
    push(event);
}

void EventInjector::pushKey(bool down, std::string_view keyName, bool shift, bool ctrl, bool alt) {
    const std::string name(keyName);
    const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
    if (key == SDLK_UNKNOWN) throw PlatformError("Unknown key name: " + name);
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = windowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Uint16 mods = KMOD_NONE;
    if (shift) mods |= KMOD_LSHIFT;
    if (ctrl) mods |= KMOD_LCTRL;
    if (alt) mods |= KMOD_LALT;
    event.key.keysym.mod = mods;
    push(event);
}

void EventInjector::pushWindowChange(WindowChange change) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.timestamp = SDL_GetTicks();
    event.window.windowID = windowId();
    switch (change) {
        case WindowChange::FocusGained: event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
        case WindowChange::FocusLost: event.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
        case WindowChange::Minimized: event.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
        case WindowChange::Restored: event.window.event = SDL_WINDOWEVENT_RESTORED; break;
    }
    push(event);
}

void EventInjector::pushResize(int width, int height) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.timestamp = SDL_GetTicks();
    event.window.windowID = windowId();
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = width;
    event.window.data2 = height;
    push(event);
}

}  // namespace platform
