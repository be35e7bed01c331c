// Dear ImGui on the game's Direct3D 10 device: the Win32 platform backend and
// the Direct3D 10 renderer backend. The device stays the game's: the only
// references to it are those of Dear ImGui's renderer backend (its own, and
// those of the objects it makes), and attach() lets go of every one. The Dear
// ImGui context, once made, lives until the process ends.
#include <imgui.h>
#include <imgui_impl_dx10.h>
#include <imgui_impl_win32.h>

#include "render/back_buffer_target.h"
#include "render/renderer_backend.h"

void DX10Backend::init(HWND window, void* gameDevice) {
    hwnd = window;
    device = static_cast<ID3D10Device*>(gameDevice);
    ImGui::CreateContext(nullptr);
    ImGui_ImplWin32_Init(hwnd);
    ImGui_ImplDX10_Init(device);
}

void DX10Backend::shutdown() {
    ImGui_ImplDX10_Shutdown();
    ImGui_ImplWin32_Shutdown();
}

void DX10Backend::newFrame() {
    input.feed(ImGui::GetIO());
    ImGui_ImplDX10_NewFrame();
    platform_.begin(hwnd);
    ImGui::NewFrame();
}

void DX10Backend::render() {
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    if (!needsRenderer(*data)) return;  // an idle frame leaves the device alone
    const BackBufferTarget target(device, swapChain);
    if (target.ready()) ImGui_ImplDX10_RenderDrawData(data);
}

void DX10Backend::invalidateDevice() { ImGui_ImplDX10_InvalidateDeviceObjects(); }

void DX10Backend::recreateDevice() { ImGui_ImplDX10_CreateDeviceObjects(); }

void DX10Backend::attach(HWND window, void* gameDevice) {
    auto* next = static_cast<ID3D10Device*>(gameDevice);
    if (next != device) {
        ImGui_ImplDX10_Shutdown();
        device = next;
        ImGui_ImplDX10_Init(device);
    }
    if (window != hwnd) {
        ImGui_ImplWin32_Shutdown();
        hwnd = window;
        ImGui_ImplWin32_Init(hwnd);
    }
}

void DX10Backend::presentingTo(void* target) { swapChain = static_cast<IDXGISwapChain*>(target); }
