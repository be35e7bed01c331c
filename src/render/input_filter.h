#pragma once
// Which messages of the game window the game's own procedure does not get:
// while the settings window is open, the keyboard messages when Dear ImGui
// wants the keyboard (a text box is active) and the mouse messages when it
// wants the mouse (the pointer is over one of its windows). Every other
// message still reaches the game. Raw input (WM_INPUT) and DirectInput do not
// go through the window procedure and are not filtered.

#include <windows.h>

class IRendererBackend;

// What the render thread published after its last frame: the settings window
// is open and Dear ImGui wants the keyboard, or the mouse.
struct InputCapture {
    bool keyboard = false;
    bool mouse = false;
};

// True for a keyboard message when the keyboard is captured, and for a mouse
// message in the client area when the mouse is.
bool capturedMessage(UINT msg, const InputCapture& capture);

// True when the message of that window is to be kept from the game. The
// backend may be null (before the hook is installed): then false.
bool keptFromGame(const IRendererBackend* backend, HWND hwnd, UINT msg);
