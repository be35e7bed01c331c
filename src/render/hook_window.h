#pragma once
// A small hidden window that the plug-in makes for itself while it places its
// renderer hooks: the throw-away Direct3D device or swap chain is created on
// it, so that hooking works whichever window is in front at start-up, or
// none. The window never shows, processes no messages of its own, and is
// destroyed (with its class) with the object, on the thread that made it.

#include <windows.h>

class HookWindow {
public:
    HookWindow();
    ~HookWindow();
    HookWindow(const HookWindow&) = delete;
    HookWindow& operator=(const HookWindow&) = delete;

    // Null when the window could not be made.
    HWND handle() const { return hwnd_; }

private:
    HINSTANCE module_ = nullptr;
    ATOM windowClass_ = 0;
    HWND hwnd_ = nullptr;
};
