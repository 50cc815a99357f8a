/*
 * Builds SDL events by hand and puts them on SDL's queue, so the program's event loop receives
 * them as it does real input. Most methods fill a zeroed event, stamp it with the current stage's
 * window and hand it to the shared push helper, which turns a queue failure into a PlatformError.
 * Resizing and setting modifiers work differently: they call SDL directly and act without waiting
 * for the loop.
 */
#include "platform/EventInjector.h"

#include "platform/NativeStage.h"
#include "platform/PlatformError.h"

#include <SDL.h>

#include <cmath>
#include <string>

namespace platform {

namespace {

// Only a negative result is an error: SDL returns 0 when an event filter drops the event, and that
// passes silently here.
void push(SDL_Event& event) {
    if (SDL_PushEvent(&event) < 0) throw PlatformError(std::string("Cannot queue an event: ") + SDL_GetError());
}

// 0 when there is no stage or window; the event is still queued, just tied to no window.
Uint32 windowId() {
    NativeStage* stage = NativeStage::current();
    return stage != nullptr && stage->window() != nullptr ? SDL_GetWindowID(stage->window()) : 0;
}

// The fallback of 1 keeps the division in pushFinger defined, and coordinates then pass through
// unscaled.
int stageWidth() {
    NativeStage* stage = NativeStage::current();
    return stage != nullptr ? stage->stageWidth() : 1;
}

int stageHeight() {
    NativeStage* stage = NativeStage::current();
    return stage != nullptr ? stage->stageHeight() : 1;
}

// SDL's mouse coordinates are whole window pixels.
Sint32 pixel(double value) { return static_cast<Sint32>(std::lround(value)); }

void pushWindowEvent(Uint8 change) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.timestamp = SDL_GetTicks();
    event.window.windowID = windowId();
    event.window.event = change;
    push(event);
}

}  // namespace

void EventInjector::pushQuit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    event.quit.timestamp = SDL_GetTicks();
    push(event);
}

// The modifiers travel only inside this event. SDL's own modifier and keyboard state stay as they
// were, so code that asks SDL_GetModState needs setModifiers as well.
void EventInjector::pushKey(bool down, std::string_view keyName, bool shift, bool ctrl, bool alt) {
    // SDL needs a terminated string, which a string_view does not promise.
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
    // There is no default: a new WindowChange without a case here would go out as event 0,
    // SDL_WINDOWEVENT_NONE.
    switch (change) {
        case WindowChange::FocusGained: event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
        case WindowChange::FocusLost: event.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
        case WindowChange::Minimized: event.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
        case WindowChange::Restored: event.window.event = SDL_WINDOWEVENT_RESTORED; break;
    }
    push(event);
}

// Needs a real window and throws without one, whereas the pushed events merely carry window id 0.
void EventInjector::pushResize(int width, int height) {
    NativeStage* stage = NativeStage::current();
    if (stage == nullptr || stage->window() == nullptr) throw PlatformError("No window to resize");
    // SDL queues the size-change event itself, as for a change the window system makes.
    SDL_SetWindowSize(stage->window(), width, height);
}

// Ties the header's constant to the touch id SDL gives fingers it makes from mouse input; the
// build stops if they differ.
static_assert(EventInjector::MOUSE_ECHO_DEVICE == SDL_MOUSE_TOUCHID);

void EventInjector::pushFinger(FingerAction action, std::int64_t fingerId, double stageX, double stageY,
                               float pressure, std::int64_t device) {
    SDL_Event event{};
    switch (action) {
        case FingerAction::Down: event.type = SDL_FINGERDOWN; break;
        case FingerAction::Move: event.type = SDL_FINGERMOTION; break;
        case FingerAction::Up: event.type = SDL_FINGERUP; break;
    }
    event.tfinger.timestamp = SDL_GetTicks();
    event.tfinger.touchId = device;
    event.tfinger.fingerId = fingerId;
    // SDL finger positions are fractions of the window: x 200 on a stage 800 wide becomes 0.25.
    event.tfinger.x = static_cast<float>(stageX / stageWidth());
    event.tfinger.y = static_cast<float>(stageY / stageHeight());
    event.tfinger.pressure = pressure;
    event.tfinger.windowID = windowId();
    push(event);
}

void EventInjector::pushMouseButton(bool down, double stageX, double stageY, bool fromTouch) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.timestamp = SDL_GetTicks();
    event.button.windowID = windowId();
    // SDL_TOUCH_MOUSEID is how SDL marks mouse events it makes from touches, so a handler can tell
    // them from a real mouse.
    event.button.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Pushed events bypass SDL's click counting, so two quick presses still arrive as two single
    // clicks.
    event.button.clicks = 1;
    event.button.x = pixel(stageX);
    event.button.y = pixel(stageY);
    push(event);
}

// The relative motion and held-button fields stay zero; only the position, rounded to whole
// pixels, is filled in.
void EventInjector::pushMouseMotion(double stageX, double stageY, bool fromTouch) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.timestamp = SDL_GetTicks();
    event.motion.windowID = windowId();
    event.motion.which = fromTouch ? SDL_TOUCH_MOUSEID : 0;
    event.motion.x = pixel(stageX);
    event.motion.y = pixel(stageY);
    push(event);
}

void EventInjector::pushMouseLeave() { pushWindowEvent(SDL_WINDOWEVENT_LEAVE); }

void EventInjector::pushMouseEnter() { pushWindowEvent(SDL_WINDOWEVENT_ENTER); }

// Replaces the whole modifier state at once, ahead of events still queued; a flag passed as false
// clears that modifier.
void EventInjector::setModifiers(bool shift, bool ctrl, bool alt) {
    int mods = KMOD_NONE;
    if (shift) mods |= KMOD_LSHIFT;
    if (ctrl) mods |= KMOD_LCTRL;
    if (alt) mods |= KMOD_LALT;
    SDL_SetModState(static_cast<SDL_Keymod>(mods));
}

}  // namespace platform
