#include "render/input_filter.h"

#include "core/mod_runtime.h"
#include "render/renderer_backend.h"

bool capturedMessage(UINT msg, const InputCapture& capture) {
    if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) return capture.keyboard;
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) return capture.mouse;
    return false;
}

bool keptFromGame(const IRendererBackend* backend, const ModRuntime* mod, UINT msg) {
    // The flag is the render thread's; in the games this runs in, that is also the window's thread.
    return backend && mod && mod->overlay.debugWindowOpen && capturedMessage(msg, backend->inputCapture());
}
