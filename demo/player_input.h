#pragma once
// Input as a player would give it. Keys and the mouse go through SendInput,
// so that GetAsyncKeyState sees them; typed characters are posted to the
// window as the WM_CHAR messages that TranslateMessage makes of key presses,
// since the window has no X keyboard focus under Xvfb without a window manager.

#include <windows.h>

#include <string>

void pressKey(WORD virtualKey);
void typeText(HWND window, const std::string& utf8);
// Moves the cursor to a client position of the window and clicks the left button.
void clickAt(HWND window, int x, int y);
