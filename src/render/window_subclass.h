#pragma once
// The game windows whose procedure a hook replaced, with their own
// procedures. The overlay may move to another window (a game that makes a new
// one); the window it leaves gets its own procedure back, and a message that
// still reaches the hook's procedure for it (someone replaced the procedure
// after us, so ours could not be taken out) goes on to that window's own.
// Written on the render thread, read on the windows' threads.

#include <windows.h>

#include <array>
#include <atomic>
#include <cstddef>

class WindowSubclass {
public:
    // Puts `procedure` in place of the window's own and returns that one.
    WNDPROC replace(HWND window, WNDPROC procedure);
    // Gives the window its own procedure back if `procedure` is still the one in place.
    void restore(HWND window, WNDPROC procedure);
    // The window's own procedure; null for a window never replaced here.
    WNDPROC originalOf(HWND window) const;

private:
    struct Entry {
        std::atomic<HWND> window{nullptr};
        std::atomic<WNDPROC> original{nullptr};
    };
    void remember(HWND window, WNDPROC original);

    // A game makes few windows; past this many the oldest entry is reused.
    static constexpr std::size_t kWindows = 8;
    std::array<Entry, kWindows> entries_;
    std::size_t next_ = 0;
};
