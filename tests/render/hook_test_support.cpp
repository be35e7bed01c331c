/*
 * Builds the test window: a class whose procedure appends each message to TestWindow::received
 * before default handling, and one visible popup of that class brought to the front.
 */
#include "hook_test_support.h"

namespace {

LRESULT CALLBACK recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TestWindow::received.push_back(msg);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

TestWindow::TestWindow(int width, int height) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = recordingProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "OrvantaHookTestWindow";
    RegisterClassA(&windowClass);
    hwnd = CreateWindowExA(0, windowClass.lpszClassName, "hook test", WS_POPUP | WS_VISIBLE, 0, 0, width,
                           height, nullptr, nullptr, windowClass.hInstance, nullptr);
    SetForegroundWindow(hwnd);
    // Cleared last, so the creation and activation messages are not counted.
    received.clear();
}

TestWindow::~TestWindow() { DestroyWindow(hwnd); }
