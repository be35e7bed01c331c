#pragma once
// Input from the game window's thread to the render thread. A game may render
// on a thread other than its window's; Dear ImGui's state belongs to the
// render thread alone. So the replaced window procedure only turns the
// messages Dear ImGui wants into events and queues them (under a lock, at
// most kCapacity, the oldest dropped beyond), and the render thread hands
// them to Dear ImGui at the start of its frame. What the window procedure
// keeps from the game is decided from flags the render thread publishes after
// each frame (see input_filter.h).
//
// Whatever depends on the window's thread is read there, when the message
// arrives: the modifier keys held (GetKeyState is per thread) and the
// keyboard's code page for the characters of an ANSI window procedure.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "render/input_filter.h"

struct ImGuiIO;

struct InputEvent {
    enum class Kind : std::uint8_t { mousePosition, mouseButton, mouseWheel, key, character, focus };
    enum Modifier : std::uint8_t { ctrl = 1, shift = 2, alt = 4, super = 8 };

    Kind kind = Kind::focus;
    bool down = false;  // mouseButton, key; focus: gained
    int code =
        0;  // mouseButton: 0 to 4; key: Dear ImGui key (none for a lone modifier); character: UTF-16 unit
    float x = 0.0f, y = 0.0f;    // mousePosition; mouseWheel: horizontal and vertical steps
    std::uint8_t modifiers = 0;  // key: the Modifier bits held
};

// The event a window message makes for Dear ImGui; false for a message it
// does not want. Call on the window's thread.
bool inputEventOf(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, InputEvent& event);

class InputHandover {
public:
    static constexpr std::size_t kCapacity = 256;

    // Window thread: queues the event of a message of the window followed,
    // if it makes one. A mouse move right after another replaces it.
    void offer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void push(HWND hwnd, const InputEvent& event);
    // Window thread: what the render thread last published, for the window
    // followed (nothing for any other).
    InputCapture capture(HWND hwnd) const;

    // Render thread: the window whose input the overlay takes from now on;
    // what was queued or published for another is forgotten.
    void follow(HWND window);

    // Render thread: hands every queued event to Dear ImGui, in order.
    void feed(ImGuiIO& io);
    // Render thread, after a frame: whether the open settings window wants
    // the keyboard and the mouse.
    void publish(bool settingsOpen, const ImGuiIO& io);
    // Events dropped because the queue was full, since the start.
    std::uint64_t dropped() const;

private:
    mutable std::mutex mutex_;
    std::deque<InputEvent> queue_;
    std::uint64_t dropped_ = 0;
    std::atomic<HWND> window_{nullptr};
    std::atomic<std::uint8_t> capture_{0};
};
