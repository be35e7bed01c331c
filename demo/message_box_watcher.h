#pragma once
// Watches for message boxes captioned "Error" that the plug-in shows on its own
// thread, prints their caption and text, and closes them with OK.

#include <windows.h>

#include <atomic>
#include <thread>

class MessageBoxWatcher {
public:
    void start();
    void stop();
    int count() const { return count_.load(); }
    // Waits until at least one box was seen or the time is up.
    bool waitForFirst(DWORD milliseconds) const;

private:
    void run();

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<int> count_{0};
};
