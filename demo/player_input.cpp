/*
 * Produces the player's input in three ways: pressKey() and clickAt() inject keyboard and mouse
 * events through SendInput into whatever has focus or lies under the cursor, while typeText()
 * posts WM_CHAR straight to the given window.
 */
#include "player_input.h"

namespace {

INPUT keyInput(WORD virtualKey, DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = flags;
    return input;
}

INPUT mouseInput(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

}  // namespace

void pressKey(WORD virtualKey) {
    INPUT inputs[2] = {keyInput(virtualKey, 0), keyInput(virtualKey, KEYEVENTF_KEYUP)};
    SendInput(2, inputs, sizeof(INPUT));
}

void typeText(HWND window, const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    // One message per UTF-16 unit, so a character outside the basic plane arrives as two; lParam 1
    // is a repeat count of one.
    for (wchar_t unit : wide) PostMessageW(window, WM_CHAR, WPARAM(unit), 1);
}

void clickAt(HWND window, int x, int y) {
    POINT point{x, y};
    ClientToScreen(window, &point);
    // The move goes through the same input queue as the buttons, so the
    // window sees the cursor arrive before the click.
    INPUT inputs[3] = {mouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE), mouseInput(MOUSEEVENTF_LEFTDOWN),
                       mouseInput(MOUSEEVENTF_LEFTUP)};
    // Absolute coordinates run from 0 to 65535 across the screen: on a 1920-pixel-wide screen, x
    // 1919 maps to 65535.
    inputs[0].mi.dx = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    inputs[0].mi.dy = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    SendInput(3, inputs, sizeof(INPUT));
}
