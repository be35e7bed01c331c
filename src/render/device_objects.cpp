/*
 * Tracks whether Dear ImGui's device objects are live, dropped or due a rebuild, so each reset
 * cycle drops them once and the next frame rebuilds them.
 */
#include "render/device_objects.h"

void DeviceObjects::beforeReset(IRendererBackend& backend) {
    if (state_ == State::live) backend.invalidateDevice();
    state_ = State::dropped;
}

void DeviceObjects::afterReset(bool deviceUsable) {
    // On failure the state stays dropped, so frames are refused until a reset succeeds.
    if (deviceUsable) state_ = State::rebuildDue;
}

bool DeviceObjects::readyForFrame(IRendererBackend& backend) {
    if (state_ == State::dropped) return false;
    if (state_ == State::rebuildDue) {
        backend.recreateDevice();
        state_ = State::live;
    }
    return true;
}
