#pragma once
// What the renderer-hook tests share: a backend that records the calls the
// hooks make and can be told to throw, and a real top-level window in front.

#include <windows.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "render/renderer_backend.h"

class RecordingBackend : public IRendererBackend {
public:
    void init(HWND, void*) override { record("init"); }
    void shutdown() override { record("shutdown"); }
    void newFrame() override { record("newFrame"); }
    void render() override { record("render"); }
    void invalidateDevice() override { record("invalidateDevice"); }
    void recreateDevice() override { record("recreateDevice"); }
    void attach(HWND window, void* device) override {
        attachedTo = {window, device};
        record("attach");
    }
    long wndProc(HWND, unsigned int, unsigned int, long) override {
        record("wndProc");
        return handled;
    }

    InputCapture inputCapture(HWND) const override { return capture; }

    std::vector<std::string> calls;
    std::string throwIn;   // name of the call that throws
    long handled = 0;      // what wndProc reports
    InputCapture capture;  // what inputCapture reports
    std::pair<HWND, void*> attachedTo{nullptr, nullptr};

private:
    void record(const char* call) {
        calls.emplace_back(call);
        if (throwIn == call) throw std::runtime_error(std::string(call) + " broke");
    }
};

// Keeps the x87 control word of the test thread: creating a Direct3D 9
// device switches the thread's x87 unit to single precision, which would
// change the results of the tests that run after these.
class X87ControlWordGuard {
public:
    X87ControlWordGuard() { asm volatile("fnstcw %0" : "=m"(saved)); }
    ~X87ControlWordGuard() { asm volatile("fldcw %0" : : "m"(saved)); }
    X87ControlWordGuard(const X87ControlWordGuard&) = delete;
    X87ControlWordGuard& operator=(const X87ControlWordGuard&) = delete;

private:
    unsigned short saved = 0;
};

// A visible window brought to the front, destroyed with the object.
class TestWindow {
public:
    explicit TestWindow(int width = 320, int height = 240);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND hwnd = nullptr;
    // Messages the window's own procedure received.
    static inline std::vector<UINT> received;
};
