#include "platform/Mouse.h"

namespace platform {

namespace {

std::optional<bool> sSupportsCursor;

}  // namespace

bool Mouse::supportsCursor() { return sSupportsCursor.value_or(true); }

void Mouse::setSupportsCursor(std::optional<bool> value) { sSupportsCursor = value; }

}  // namespace platform
