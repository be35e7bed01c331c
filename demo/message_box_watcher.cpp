/*
 * Polls on its own thread every 20 ms for a top-level window titled "Error", prints its caption
 * and text, counts it and dismisses it with OK. start() and stop() bracket that thread, and
 * waitForFirst() polls the count from another thread.
 */
#include "message_box_watcher.h"

#include <cstdio>

namespace {

constexpr int kTextControl = 0xFFFF;  // the static text of a MessageBox

void report(HWND box) {
    char caption[256] = {};
    char text[1024] = {};
    GetWindowTextA(box, caption, sizeof caption);
    // The box can be found while its controls are still being created.
    for (int tries = 0; tries < 100 && text[0] == '\0'; ++tries) {
        // Tries for up to 1 s (100 times 10 ms) while the text is still empty.
        if (GetDlgItemTextA(box, kTextControl, text, sizeof text) == 0) Sleep(10);
    }
    std::printf("message box: caption=\"%s\" text=\"%s\"\n", caption, text);
    std::fflush(stdout);
}

}  // namespace

void MessageBoxWatcher::start() {
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void MessageBoxWatcher::stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
}

bool MessageBoxWatcher::waitForFirst(DWORD milliseconds) const {
    const DWORD start = GetTickCount();
    while (count_.load() == 0 && GetTickCount() - start < milliseconds) Sleep(20);
    return count_.load() > 0;
}

void MessageBoxWatcher::run() {
    while (running_) {
        HWND box = FindWindowA(nullptr, "Error");
        if (!box) {
            Sleep(20);
            continue;
        }
        report(box);
        ++count_;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        // Waits up to 5 s for the box to close, so the same box is not reported twice.
        for (int tries = 0; tries < 500 && IsWindow(box); ++tries) Sleep(10);
    }
}
