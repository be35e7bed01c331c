#include "render/input_filter.h"

#include "render/renderer_backend.h"

bool capturedMessage(UINT msg, const InputCapture& capture) {
    if (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) return capture.keyboard;
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) return capture.mouse;
    return false;
}

bool keptFromGame(const IRendererBackend* backend, HWND hwnd, UINT msg) {
    // The flags are a frame old at most: they decide a message or two.
    return backend && capturedMessage(msg, backend->inputCapture(hwnd));
}
