// Dear ImGui on the game's Direct3D 9 device: the Win32 platform backend and
// the Direct3D 9 renderer backend. The device stays the game's: the only
// references to it are those of Dear ImGui's renderer backend (its own, and
// those its buffers and textures hold), and attach() lets go of every one.
// The Dear ImGui context, once made, lives until the process ends.
#include <imgui.h>
#include <imgui_impl_dx9.h>
#include <imgui_impl_win32.h>

#include "render/renderer_backend.h"

void DX9Backend::init(HWND window, void* gameDevice) {
    hwnd = window;
    device = static_cast<IDirect3DDevice9*>(gameDevice);
    ImGui::CreateContext(nullptr);
    ImGui_ImplWin32_Init(hwnd);
    ImGui_ImplDX9_Init(device);
}

void DX9Backend::shutdown() {
    ImGui_ImplDX9_Shutdown();
    ImGui_ImplWin32_Shutdown();
}

void DX9Backend::newFrame() {
    input.feed(ImGui::GetIO());
    ImGui_ImplDX9_NewFrame();
    platform_.begin(hwnd);
    ImGui::NewFrame();
}

void DX9Backend::render() {
    ImGui::Render();
    // Dear ImGui's backend saves and restores the device's whole state and
    // locks its buffers even for empty draw data: an idle frame skips it.
    ImDrawData* data = ImGui::GetDrawData();
    if (needsRenderer(*data)) ImGui_ImplDX9_RenderDrawData(data);
}

void DX9Backend::invalidateDevice() { ImGui_ImplDX9_InvalidateDeviceObjects(); }

void DX9Backend::recreateDevice() { ImGui_ImplDX9_CreateDeviceObjects(); }

void DX9Backend::attach(HWND window, void* gameDevice) {
    auto* next = static_cast<IDirect3DDevice9*>(gameDevice);
    if (next != device) {
        ImGui_ImplDX9_Shutdown();
        device = next;
        ImGui_ImplDX9_Init(device);
    }
    if (window != hwnd) {
        ImGui_ImplWin32_Shutdown();
        hwnd = window;
        ImGui_ImplWin32_Init(hwnd);
    }
}
