#pragma once
// Input as a player would give it, injected with SendInput so that it reaches
// both GetAsyncKeyState and the window's message queue.

#include <windows.h>

#include <string>

void pressKey(WORD virtualKey);
void typeText(const std::string& utf8);
// Moves the cursor to a client position of the window and clicks the left button.
void clickAt(HWND window, int x, int y);
