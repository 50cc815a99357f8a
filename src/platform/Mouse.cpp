#include "platform/Mouse.h"

#include "platform/MouseCursor.h"

#include <SDL.h>

namespace platform {

namespace {

std::optional<bool> sSupportsCursor;
std::string sCursor = MouseCursor::AUTO;

SDL_SystemCursor systemCursorFor(std::string_view name) {
    if (name == MouseCursor::BUTTON || name == MouseCursor::HAND) return SDL_SYSTEM_CURSOR_HAND;
    if (name == MouseCursor::IBEAM) return SDL_SYSTEM_CURSOR_IBEAM;
    return SDL_SYSTEM_CURSOR_ARROW;
}

// The cursor this module made and showed last. SDL frees every cursor when
// its video part shuts down, so it is freed here only while it is still the
// one shown (proof that it is still alive).
SDL_Cursor* sShownCursor = nullptr;

}  // namespace

bool Mouse::supportsCursor() { return sSupportsCursor.value_or(true); }

void Mouse::setSupportsCursor(std::optional<bool> value) { sSupportsCursor = value; }

const std::string& Mouse::cursor() { return sCursor; }

void Mouse::setCursor(std::string_view value) {
    if (sCursor == value) return;
    sCursor.assign(value);
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_Cursor* cursor = SDL_CreateSystemCursor(systemCursorFor(value));
    if (!cursor) return;
    SDL_Cursor* previous = sShownCursor;
    const bool previousAlive = previous && SDL_GetCursor() == previous;
    SDL_SetCursor(cursor);
    sShownCursor = cursor;
    if (previousAlive) SDL_FreeCursor(previous);
}

}  // namespace platform
