#pragma once
// Dear ImGui's device objects (font texture, vertex and index buffers, and the
// Direct3D 10 backend's shaders and states) across the renderer's resets:
// Direct3D 9 Reset and Direct3D 10 ResizeBuffers.
//
// They are dropped once before the first reset of a cycle and rebuilt at the
// first overlay frame after the device can be drawn with again. Dropping
// them a second time with no frame between, as a game that retries Reset
// would make us do, leaves Dear ImGui's font texture half-destroyed: the next
// frame frees it while the font atlas still points at it. After a Direct3D 9
// Reset that failed the device stays lost, so no overlay frame runs until a
// Reset succeeds. Used on the game's render thread only.

#include "render/renderer_backend.h"

class DeviceObjects {
public:
    // Before the renderer's reset: drops the objects unless they already are.
    void beforeReset(IRendererBackend& backend);
    // After it: whether the device can be drawn with again.
    void afterReset(bool deviceUsable);
    // At the start of an overlay frame: rebuilds the objects a reset dropped;
    // false, and nothing done, while the device waits for a successful reset.
    bool readyForFrame(IRendererBackend& backend);

private:
    enum class State { live, dropped, rebuildDue };
    State state_ = State::live;
};
