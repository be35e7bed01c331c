// Dear ImGui on the game's Direct3D 9 device: the Win32 platform backend and
// the Direct3D 9 renderer backend. The device stays the game's: no reference
// is added or released here. The Dear ImGui context, once made, lives until
// the process ends.
#include <imgui.h>
#include <imgui_impl_dx9.h>
#include <imgui_impl_win32.h>

#include "render/imgui_win32_handler.h"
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
    ImGui_ImplDX9_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGui::NewFrame();
}

void DX9Backend::render() {
    ImGui::Render();
    ImGui_ImplDX9_RenderDrawData(ImGui::GetDrawData());
}

void DX9Backend::invalidateDevice() { ImGui_ImplDX9_InvalidateDeviceObjects(); }

void DX9Backend::recreateDevice() { ImGui_ImplDX9_CreateDeviceObjects(); }

long DX9Backend::wndProc(HWND window, unsigned int msg, unsigned int wParam, long lParam) {
    return ImGui_ImplWin32_WndProcHandler(window, msg, wParam, lParam);
}
