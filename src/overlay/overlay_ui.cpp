// The overlay's frame: the settings key, the settings window when it is open,
// then the subtitle. The only input polled here is the settings key; mouse and
// keyboard reach the settings window through the platform backend.

#include "overlay/overlay_ui.h"

#include <imgui.h>

void SubtitleOverlay::init() {
    config.load();
    ImGuiIO& io = ImGui::GetIO();
    fontStatus = loadSubtitleFonts(io);
    io.ConfigFlags = ImGuiConfigFlags_NoMouseCursorChange;
}

void SubtitleOverlay::setText(const std::string& text) {
    displayText = text;
    segments.clear();
    segmentIndex = 0;
}

void SubtitleOverlay::setSegments(const std::vector<SubtitleSegment>& newSegments) {
    segments = newSegments;
    segmentIndex = 0;
    if (!segments.empty()) displayText = segments.front().text;
}

void SubtitleOverlay::render(HWND) {
    if (GetAsyncKeyState(VK_F1) & 1) debugWindowOpen = !debugWindowOpen;
    ImGui::GetIO().MouseDrawCursor = debugWindowOpen;
    if (debugWindowOpen) drawDebugWindow();

    if (!visible) return;
    subtitleWindow.draw(displayText, textOrder);
}
