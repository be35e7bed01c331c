/*
 * Keeps up to eight window and procedure pairs in a fixed ring of atomic entries, so window
 * threads can look up a window's own procedure without a lock while the render thread writes them.
 * replace records the procedure in place before installing the hook's own, and restore puts it
 * back only while the hook's procedure is still the one in place.
 */
#include "render/window_subclass.h"

void WindowSubclass::remember(HWND window, WNDPROC original) {
    for (Entry& entry : entries_) {
        if (entry.window.load(std::memory_order_acquire) == window) {
            entry.original.store(original, std::memory_order_release);
            return;
        }
    }
    // A reused entry's window is cleared first and set last, so a reader never pairs the new
    // window with the old procedure.
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % kWindows;
    entry.window.store(nullptr, std::memory_order_release);
    entry.original.store(original, std::memory_order_release);
    entry.window.store(window, std::memory_order_release);
}

WNDPROC WindowSubclass::replace(HWND window, WNDPROC procedure) {
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC));
    // Ours already (a second try after a failed move): what it replaced is known.
    if (current == procedure) return originalOf(window);
    // The window's own procedure is known before ours can be called for it.
    remember(window, current);
    const auto previous =
        reinterpret_cast<WNDPROC>(SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG>(procedure)));
    // A different procedure came back than the one read: it was installed in between and is what
    // the hook's procedure now calls on, so it is recorded instead.
    if (previous && previous != current && previous != procedure) remember(window, previous);
    return originalOf(window);
}

void WindowSubclass::restore(HWND window, WNDPROC procedure) {
    const WNDPROC original = originalOf(window);
    if (!window || !original || !IsWindow(window)) return;
    // Another procedure was put in after the hook's and would be cut off, so the hook's stays and
    // keeps forwarding to the original.
    if (reinterpret_cast<WNDPROC>(GetWindowLongA(window, GWL_WNDPROC)) != procedure) return;
    SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG>(original));
}

WNDPROC WindowSubclass::originalOf(HWND window) const {
    if (!window) return nullptr;
    for (const Entry& entry : entries_)
        if (entry.window.load(std::memory_order_acquire) == window)
            return entry.original.load(std::memory_order_acquire);
    return nullptr;
}
