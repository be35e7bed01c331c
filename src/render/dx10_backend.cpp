// Dear ImGui on the game's Direct3D 10 device: the Win32 platform backend and
// the Direct3D 10 renderer backend. The device stays the game's: no reference
// is added or released here. The Dear ImGui context, once made, lives until
// the process ends.
#include <imgui.h>
#include <imgui_impl_dx10.h>
#include <imgui_impl_win32.h>

#include "render/imgui_win32_handler.h"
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
    ImGui_ImplDX10_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGui::NewFrame();
}

void DX10Backend::render() {
    ImGui::Render();
    ImGui_ImplDX10_RenderDrawData(ImGui::GetDrawData());
}

void DX10Backend::invalidateDevice() { ImGui_ImplDX10_InvalidateDeviceObjects(); }

void DX10Backend::recreateDevice() { ImGui_ImplDX10_CreateDeviceObjects(); }

long DX10Backend::wndProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) {
    return ImGui_ImplWin32_WndProcHandler(window, msg, wParam, lParam);
}
