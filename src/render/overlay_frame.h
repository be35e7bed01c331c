#pragma once
// What both renderer hooks run inside the game's end-of-frame call, guarded so
// that nothing thrown in the plug-in unwinds into the game: a failure prints
// one line and the game's own function is called as usual.

#include <cstdio>
#include <exception>

#include "platform/log.h"
#include "render/renderer_backend.h"

class ModRuntime;

// Runs work and reports whether it returned normally; whatever it throws is
// caught and printed as one line that begins with failure.
template <class Work>
bool runGuarded(const char* failure, Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        logMessage("%s: %s\n", failure, e.what());
    } catch (...) {
        logMessage("%s\n", failure);
    }
    return false;
}

// One overlay frame: backend new-frame, the runtime's update, backend render,
// then what the window procedure is to keep from the game is published. When
// the update throws, the frame begun is still rendered, so that the next one
// starts on a closed frame.
void runOverlayFrame(const char* failure, IRendererBackend& backend, ModRuntime& mod) noexcept;
