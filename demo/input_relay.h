#pragma once
// The player's input (keys, typing, clicks) given on the game window's
// thread. A game that renders on its window's thread gives it there between
// frames; with --render-thread the frames run on a thread of their own, which
// posts each input event to the window's thread and goes on drawing while
// the window's thread gives it and handles the window's messages.

#include <windows.h>

#include "demo_options.h"

class InputRelay {
public:
    explicit InputRelay(HWND window) : window_(window) {}

    // The window's messages are handled on this thread (the calling one), in
    // runWindowThread(); input is posted to it from now on.
    void useWindowThread() { windowThread_ = GetCurrentThreadId(); }
    // Gives the input event: at once, or posted to the window's thread.
    void give(const DemoEvent& event);

    // The window's thread: handles messages and gives posted input until stop().
    void runWindowThread();
    void stop();

private:
    HWND window_;
    DWORD windowThread_ = 0;
};
