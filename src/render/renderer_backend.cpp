#include "render/renderer_backend.h"

#include <imgui.h>

#include "render/imgui_win32_handler.h"

long IRendererBackend::wndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
    return ImGui_ImplWin32_WndProcHandler(hwnd, msg, wParam, lParam) != 0 ? 1 : 0;
}

InputCapture IRendererBackend::inputCapture() const {
    if (!ImGui::GetCurrentContext()) return {};
    const ImGuiIO& io = ImGui::GetIO();
    return {io.WantCaptureKeyboard || io.WantTextInput, io.WantCaptureMouse};
}
