#pragma once

// A program header that reaches past the platform to the libraries under it:
// the layer check refuses each include.
#include <SDL.h>
#include <GLES2/gl2.h>
#include <X11/Xlib.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
