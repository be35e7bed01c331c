/*
 * Turns messages of the game window into InputEvents on the window's thread and carries them
 * through a mutex-guarded queue to the render thread, which replays them into Dear ImGui at the
 * start of a frame. offer drops messages of any window but the followed one and converts the rest.
 * push merges a run of mouse moves into one event and drops the oldest event when the queue is
 * full. feed takes the whole queue under the lock and talks to Dear ImGui without it. publish
 * stores the capture bits atomically after a frame, and capture reads them back on the window
 * thread.
 */
#include "render/input_handover.h"

#include <imgui.h>
#include <windowsx.h>

#include <utility>

// Dear ImGui's Win32 backend maps virtual keys with this function; its header
// does not declare it.
ImGuiKey ImGui_ImplWin32_KeyEventToImGuiKey(WPARAM wParam, LPARAM lParam);

namespace {

// Bits of capture_, written by publish and split back into an InputCapture by capture.
constexpr std::uint8_t kKeyboard = 1;
constexpr std::uint8_t kMouse = 2;

// The high bit of GetKeyState's result is set while the key is down; the low bit (toggle state) is
// ignored.
bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// Read when the key message arrives; VK_CONTROL, VK_SHIFT and VK_MENU cover both left and right
// keys, but the Windows key has only separate left and right codes, hence the two checks.
std::uint8_t modifiersHeld() {
    std::uint8_t bits = 0;
    if (held(VK_CONTROL)) bits |= InputEvent::ctrl;
    if (held(VK_SHIFT)) bits |= InputEvent::shift;
    if (held(VK_MENU)) bits |= InputEvent::alt;
    if (held(VK_LWIN) || held(VK_RWIN)) bits |= InputEvent::super;
    return bits;
}

// The ANSI code page of the window thread's keyboard layout.
UINT keyboardCodePage() {
    // LOWORD of the keyboard layout handle is its language; a failed lookup falls back to CP_ACP,
    // the system's ANSI code page.
    const LCID locale = MAKELCID(LOWORD(GetKeyboardLayout(0)), SORT_DEFAULT);
    UINT codePage = CP_ACP;
    if (GetLocaleInfoA(locale, LOCALE_RETURN_NUMBER | LOCALE_IDEFAULTANSICODEPAGE,
                       reinterpret_cast<LPSTR>(&codePage), sizeof codePage) == 0)
        return CP_ACP;
    return codePage;
}

// Dear ImGui's button index: 0 left, 1 right, 2 middle, 3 and 4 the X buttons. Only called with
// button messages, so the default case is an X button message: XBUTTON1 gives 3, anything else 4.
int buttonOf(UINT msg, WPARAM wParam) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
            return 0;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_RBUTTONUP:
            return 1;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_MBUTTONUP:
            return 2;
        default:
            return GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? 3 : 4;
    }
}

}  // namespace

bool inputEventOf(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, InputEvent& event) {
    using Kind = InputEvent::Kind;
    // Reset first, so the fields a kind does not use stay zero.
    event = {};
    switch (msg) {
        case WM_MOUSEMOVE:
            event.kind = Kind::mousePosition;
            // GET_X_LPARAM sign-extends, so a position left of or above the client area stays
            // negative.
            event.x = static_cast<float>(GET_X_LPARAM(lParam));
            event.y = static_cast<float>(GET_Y_LPARAM(lParam));
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_XBUTTONDOWN:
        case WM_XBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_XBUTTONUP:
            event.kind = Kind::mouseButton;
            event.code = buttonOf(msg, wParam);
            // Double clicks count as presses; Dear ImGui detects double clicks from its own
            // timing.
            event.down =
                msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP && msg != WM_XBUTTONUP;
            return true;
        case WM_MOUSEWHEEL:
            event.kind = Kind::mouseWheel;
            // In notches of WHEEL_DELTA (120): a delta of -240 gives y = -2.
            event.y = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
            return true;
        case WM_MOUSEHWHEEL:
            event.kind = Kind::mouseWheel;
            // Negated: a delta of 120 gives x = -1.
            event.x = -static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
            return true;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
            // Virtual key codes are below 256; anything larger is not queued.
            if (wParam >= 256) return false;
            event.kind = Kind::key;
            // The SYS messages (Alt held, or F10) are keys too, so Alt combinations reach Dear
            // ImGui.
            event.down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
            event.code = ImGui_ImplWin32_KeyEventToImGuiKey(wParam, lParam);
            event.modifiers = modifiersHeld();
            return true;
        case WM_CHAR: {
            event.kind = Kind::character;
            if (IsWindowUnicode(hwnd)) {
                // Zero and values of 0x10000 or more are not single UTF-16 units and are dropped;
                // the two halves of a surrogate pair arrive one message each.
                if (wParam == 0 || wParam >= 0x10000) return false;
                event.code = static_cast<int>(wParam);
                return true;
            }
            // A procedure put in place with SetWindowLongA gets its characters in the keyboard's code page.
            const char ansi = static_cast<char>(wParam);
            wchar_t unit = 0;
            // Anything that does not convert to exactly one non-zero unit is dropped.
            if (MultiByteToWideChar(keyboardCodePage(), MB_PRECOMPOSED, &ansi, 1, &unit, 1) != 1 || unit == 0)
                return false;
            event.code = unit;
            return true;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            event.kind = Kind::focus;
            // down is true for gained focus, false for lost.
            event.down = msg == WM_SETFOCUS;
            return true;
        default:
            return false;
    }
}

void InputHandover::offer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Unlocked early check so messages of other windows cost no conversion; acquire pairs with
    // follow's release.
    if (hwnd != window_.load(std::memory_order_acquire)) return;
    InputEvent event;
    if (inputEventOf(hwnd, msg, wParam, lParam, event)) push(hwnd, event);
}

void InputHandover::push(HWND hwnd, const InputEvent& event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Checked again under the lock: follow may have moved to another window and cleared the queue
    // since offer's check, and an event of the old window must not land after that clear.
    if (hwnd != window_.load(std::memory_order_relaxed)) return;
    // Only a run of moves is merged; a move after a click stays separate, so the click is still
    // seen at its own position.
    if (event.kind == InputEvent::Kind::mousePosition && !queue_.empty() &&
        queue_.back().kind == InputEvent::Kind::mousePosition) {
        queue_.back() = event;
        return;
    }
    // Full at kCapacity (256): the oldest event goes and is counted, so the newest input is kept.
    if (queue_.size() == kCapacity) {
        queue_.pop_front();
        ++dropped_;
    }
    queue_.push_back(event);
}

InputCapture InputHandover::capture(HWND hwnd) const {
    // Any other window gets no capture, so all of its messages go to the game.
    if (hwnd != window_.load(std::memory_order_acquire)) return {};
    const std::uint8_t bits = capture_.load(std::memory_order_acquire);
    return {(bits & kKeyboard) != 0, (bits & kMouse) != 0};
}

void InputHandover::feed(ImGuiIO& io) {
    // The swap empties queue_ in constant time under the lock, so the window thread never waits
    // for Dear ImGui's calls.
    std::deque<InputEvent> events;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        events.swap(queue_);
    }
    using Kind = InputEvent::Kind;
    for (const InputEvent& event : events) {
        switch (event.kind) {
            case Kind::mousePosition:
                io.AddMousePosEvent(event.x, event.y);
                break;
            case Kind::mouseButton:
                io.AddMouseButtonEvent(event.code, event.down);
                break;
            case Kind::mouseWheel:
                io.AddMouseWheelEvent(event.x, event.y);
                break;
            case Kind::key:
                // Each key carries the modifiers held when its message arrived, so Dear ImGui sees
                // them as they were then, not as they are at replay.
                io.AddKeyEvent(ImGuiMod_Ctrl, (event.modifiers & InputEvent::ctrl) != 0);
                io.AddKeyEvent(ImGuiMod_Shift, (event.modifiers & InputEvent::shift) != 0);
                io.AddKeyEvent(ImGuiMod_Alt, (event.modifiers & InputEvent::alt) != 0);
                io.AddKeyEvent(ImGuiMod_Super, (event.modifiers & InputEvent::super) != 0);
                // A key with no Dear ImGui equivalent still updates the modifiers.
                if (event.code != ImGuiKey_None)
                    io.AddKeyEvent(static_cast<ImGuiKey>(event.code), event.down);
                break;
            case Kind::character:
                io.AddInputCharacterUTF16(static_cast<ImWchar16>(event.code));
                break;
            case Kind::focus:
                io.AddFocusEvent(event.down);
                break;
        }
    }
}

void InputHandover::publish(bool settingsOpen, const ImGuiIO& io) {
    std::uint8_t bits = 0;
    // WantTextInput counts too, so typing into an active text box stays out of the game. With the
    // settings window closed both bits stay clear, whatever Dear ImGui wants.
    if (settingsOpen && (io.WantCaptureKeyboard || io.WantTextInput)) bits |= kKeyboard;
    if (settingsOpen && io.WantCaptureMouse) bits |= kMouse;
    capture_.store(bits, std::memory_order_release);
}

void InputHandover::follow(HWND window) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Stored under the lock, so push's recheck sees the new window and the cleared queue together.
    window_.store(window, std::memory_order_release);
    queue_.clear();
    capture_.store(0, std::memory_order_release);
}

std::uint64_t InputHandover::dropped() const {
    // dropped_ is a plain counter written by push, so it is read under the same lock.
    const std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}
