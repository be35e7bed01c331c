/*
 * Runs one overlay frame under guards. frameOpen is true only between newFrame and the end of
 * update, so render is retried only for a frame that was begun but not closed; capture is
 * published even after a failure.
 */
#include "render/overlay_frame.h"

#include "core/mod_runtime.h"

void runOverlayFrame(const char* failure, IRendererBackend& backend, ModRuntime& mod) noexcept {
    bool frameOpen = false;
    const bool done = runGuarded(failure, [&] {
        backend.newFrame();
        frameOpen = true;
        mod.update();
        frameOpen = false;
        backend.render();
    });
    if (!done && frameOpen) runGuarded(failure, [&] { backend.render(); });
    runGuarded(failure, [&] { backend.publishInputCapture(mod.overlay.debugWindowOpen); });
}
