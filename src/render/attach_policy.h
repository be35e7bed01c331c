#pragma once
// Which of the game's devices (Direct3D 9) or swap chains (Direct3D 10) the
// overlay draws on. A game may present more than one (a tool window, a
// second view) and may replace the one it draws its frame with (a new device
// after a display-mode change). The overlay draws on one, the game's: a
// device or swap chain whose window is visible and belongs to this process
// (a hidden window, such as the one the plug-in itself hooks with, never
// counts). It moves to another one when
//
// - it draws on none yet;
// - the other presents to the same window (the game replaced its device or
//   swap chain);
// - its own window is gone or hidden;
// - the other's window has the larger client area;
// - the other presented kSilentFrames frames in a row while its own did not
//   (the game stopped presenting it, most likely released it).
//
// The first moves out of a second, smaller window at its first frame; a
// window with the larger area never loses to a smaller one while it presents.

#include <windows.h>

struct PresentWindow {
    HWND window = nullptr;
    bool usable = false;  // exists, is visible (its parents too), and is this process's
    long long area = 0;   // client area, in pixels
};

// The facts about a window, read from Windows.
PresentWindow describeWindow(HWND window);

class AttachPolicy {
public:
    static constexpr int kSilentFrames = 30;

    // A frame presented by the device or swap chain the overlay draws on.
    void ownFrame() { othersInARow_ = 0; }
    // A frame presented by another one: whether the overlay moves to it.
    // `attached` says whether it draws on any yet, `current` its window.
    bool moveTo(bool attached, const PresentWindow& current, const PresentWindow& candidate);

private:
    int othersInARow_ = 0;
};
