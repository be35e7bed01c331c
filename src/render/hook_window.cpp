#include "render/hook_window.h"

namespace {

constexpr const char* kClassName = "OrvantaHookWindow";
// Big enough for a back buffer the size of its client area.
constexpr int kSize = 100;

// The plug-in's own module, which owns the window class.
HINSTANCE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&thisModule), &module);
    return module;
}

}  // namespace

HookWindow::HookWindow() : module_(thisModule()) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = module_;
    windowClass.lpszClassName = kClassName;
    windowClass_ = RegisterClassExA(&windowClass);
    if (!windowClass_ && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
    // WS_POPUP without WS_VISIBLE: never shown, never activated.
    hwnd_ = CreateWindowExA(0, kClassName, "Orvanta", WS_POPUP, 0, 0, kSize, kSize, nullptr, nullptr, module_,
                            nullptr);
}

HookWindow::~HookWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    if (windowClass_) UnregisterClassA(kClassName, module_);
}
