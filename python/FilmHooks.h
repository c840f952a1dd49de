#pragma once

// How run() of the engine's module drives a film that the pictures' module
// makes: a table of plain functions in a capsule, so that the engine's
// module links no Qt. Both modules are built from the same headers, so the
// world is the same type on both sides. No exception crosses between them:
// a step that fails returns false and leaves its message in Error.

#include "World.h"

#include <string>

struct TFilmHooks {
    void* Film = nullptr;
    // After every pass, drawn or not (trails follow the gravons).
    void (*NotePass)(void* film, const TGravonWorld& w) = nullptr;
    // Adds the picture of the set as the next frame.
    bool (*Write)(void* film, const TGravonWorld& w, std::string& error) = nullptr;
    // Ends the film and gives it its name.
    bool (*Finish)(void* film, std::string& error) = nullptr;
};

// The capsule's name.
constexpr const char* FilmHooksName = "kestrovane._picture.film";
