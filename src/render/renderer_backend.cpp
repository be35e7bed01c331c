/*
 * Holds the parts both renderer backends share: passing window messages to the input handover,
 * publishing capture after a frame, deciding whether draw data needs the renderer, and the
 * platform side of a frame.
 */
#include "render/renderer_backend.h"

#include <imgui.h>
#include <imgui_impl_win32.h>

long IRendererBackend::wndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
    input.offer(hwnd, msg, wParam, lParam);
    return 0;
}

InputCapture IRendererBackend::inputCapture(HWND hwnd) const { return input.capture(hwnd); }

void IRendererBackend::publishInputCapture(bool settingsOpen) {
    // Without a context (before init), nothing is published and the last bits stand.
    if (ImGui::GetCurrentContext()) input.publish(settingsOpen, ImGui::GetIO());
}

bool needsRenderer(const ImDrawData& data) {
    if (data.TotalVtxCount > 0) return true;
    if (data.Textures)
        for (const ImTextureData* texture : *data.Textures)
            if (texture->Status != ImTextureStatus_OK) return true;
    return false;
}

void PlatformFrame::begin(HWND hwnd) {
    ImGuiIO& io = ImGui::GetIO();
    // The Win32 backend's frame runs only while Dear ImGui draws its own pointer; the size and
    // time step below are set either way.
    if (io.MouseDrawCursor) ImGui_ImplWin32_NewFrame();
    RECT client{};
    GetClientRect(hwnd, &client);
    io.DisplaySize = ImVec2(static_cast<float>(client.right - client.left),
                            static_cast<float>(client.bottom - client.top));
    LARGE_INTEGER now{}, frequency{};
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    // The first frame has no earlier count and assumes 1/60 s; the floor of 1 µs keeps DeltaTime
    // positive when two frames fall within one tick of the counter.
    const double seconds = last_ ? double(now.QuadPart - last_) / double(frequency.QuadPart) : 1.0 / 60.0;
    io.DeltaTime = static_cast<float>(seconds > 1e-6 ? seconds : 1e-6);
    last_ = now.QuadPart;
}
