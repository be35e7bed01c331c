#include "render/renderer_backend.h"

#include "render/imgui_win32_handler.h"

long IRendererBackend::wndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) {
    return ImGui_ImplWin32_WndProcHandler(hwnd, msg, wParam, lParam) != 0 ? 1 : 0;
}
