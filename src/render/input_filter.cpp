#include "render/input_filter.h"

#include "core/mod_runtime.h"
#include "render/renderer_backend.h"

bool capturedMessage(UINT msg, const InputCapture& capture) {
    if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) return capture.keyboard;
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) return capture.mouse;
    return false;
}

bool keptFromGame(const IRendererBackend* backend, const ModRuntime* mod, UINT msg) {
    // Both flags are written on the render thread and only read here: a
    // value one frame old decides at most a message or two.
    return backend && mod && mod->overlay.debugWindowOpen && capturedMessage(msg, backend->inputCapture());
}
