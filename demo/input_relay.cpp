/*
 * Gives scripted input either at once on the calling thread or, after useWindowThread(), as a
 * thread message that runWindowThread() turns back into a giveNow() call on the window's thread;
 * stop() ends that loop with WM_QUIT.
 */
#include "input_relay.h"

#include "player_input.h"

namespace {

constexpr UINT kGiveInput = WM_APP + 1;

void giveNow(HWND window, const DemoEvent& event) {
    switch (event.kind) {
        case EventKind::f1:
            pressKey(VK_F1);
            break;
        case EventKind::key:
            pressKey(static_cast<WORD>(event.value));
            break;
        case EventKind::type:
            typeText(window, event.text);
            break;
        case EventKind::click:
            clickAt(window, event.x, event.y);
            break;
        default:
            break;
    }
}

}  // namespace

void InputRelay::give(const DemoEvent& event) {
    // The script's events outlive the run: the pointer stays valid.
    if (windowThread_ == 0 ||
        !PostThreadMessageW(windowThread_, kGiveInput, 0, reinterpret_cast<LPARAM>(&event)))
        giveNow(window_, event);
}

void InputRelay::runWindowThread() {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // A posted thread message has no window, so DispatchMessageW would reach no window
        // procedure; it is caught here and the event is given on this thread.
        if (message.hwnd == nullptr && message.message == kGiveInput) {
            giveNow(window_, *reinterpret_cast<const DemoEvent*>(message.lParam));
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void InputRelay::stop() {
    if (windowThread_ != 0) PostThreadMessageW(windowThread_, WM_QUIT, 0, 0);
}
