/*
 * Reads a window's ownership, visibility and client area, and decides frame by frame whether the
 * overlay moves to another device or swap chain.
 */
#include "render/attach_policy.h"

PresentWindow describeWindow(HWND window) {
    PresentWindow facts;
    facts.window = window;
    if (!window || !IsWindow(window)) return facts;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    facts.usable = process == GetCurrentProcessId() && IsWindowVisible(window);  // its parents too
    RECT client{};
    if (GetClientRect(window, &client))
        facts.area = static_cast<long long>(client.right - client.left) * (client.bottom - client.top);
    return facts;
}

bool AttachPolicy::moveTo(bool attached, const PresentWindow& current, const PresentWindow& candidate) {
    if (!candidate.usable) return false;
    // The counter advances only when no earlier reason already moves; any move resets it, so the
    // 30th such frame in a row moves.
    const bool move = !attached || candidate.window == current.window || !current.usable ||
                      candidate.area > current.area || ++othersInARow_ >= kSilentFrames;
    if (move) othersInARow_ = 0;
    return move;
}
