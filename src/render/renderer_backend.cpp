#include "render/renderer_backend.h"

#include <imgui.h>

long IRendererBackend::wndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
    input.offer(hwnd, msg, wParam, lParam);
    return 0;
}

InputCapture IRendererBackend::inputCapture(HWND hwnd) const { return input.capture(hwnd); }

void IRendererBackend::publishInputCapture(bool settingsOpen) {
    if (ImGui::GetCurrentContext()) input.publish(settingsOpen, ImGui::GetIO());
}

bool needsRenderer(const ImDrawData& data) {
    if (data.TotalVtxCount > 0) return true;
    if (data.Textures)
        for (const ImTextureData* texture : *data.Textures)
            if (texture->Status != ImTextureStatus_OK) return true;
    return false;
}
