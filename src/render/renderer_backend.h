#pragma once
// Dear ImGui behind one interface for both renderer builds of the game.

#include <d3d10.h>
#include <d3d9.h>
#include <windows.h>

#include "render/input_filter.h"
#include "render/input_handover.h"

struct ImDrawData;

class IRendererBackend {
public:
    virtual ~IRendererBackend() = default;
    virtual void init(HWND hwnd, void* device) = 0;
    virtual void shutdown() = 0;
    virtual void newFrame() = 0;
    virtual void render() = 0;
    virtual void invalidateDevice() = 0;
    virtual void recreateDevice() = 0;
    // Window thread: offers one message of the game window to the overlay.
    // The input it wants is queued for the render thread's next frame; the
    // result is non-zero when the message was handled on the spot (never).
    virtual long wndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam);
    // Window thread: whether the open settings window wants the keyboard or
    // the mouse of that window, as published after the last frame.
    virtual InputCapture inputCapture(HWND hwnd) const;

    // After init, on the render thread: moves Dear ImGui to another window
    // or device (or both). Everything of the old device is released, every
    // reference included; the Dear ImGui context, its fonts and windows stay.
    virtual void attach(HWND hwnd, void* device) = 0;
    // The swap chain the next render() draws into (Direct3D 10; not owned).
    virtual void presentingTo(void* swapChain) { (void)swapChain; }

    // Render thread, after each frame: publishes what the window procedure
    // keeps from the game while the settings window is open.
    void publishInputCapture(bool settingsOpen);

    InputHandover input;
};

// Whether the renderer backend has anything to do for this draw data: vertices
// to draw or textures to create, update or destroy. A frame with neither
// leaves the game's device alone.
bool needsRenderer(const ImDrawData& data);

// The platform side of a Dear ImGui frame. Dear ImGui's Win32 backend asks
// Windows for the window in front and the pointer's position every frame,
// which only the settings window needs (it draws its own pointer): while it
// is open that backend's frame runs; otherwise the display size and the time
// step are taken from the window's client area and the performance counter
// alone. The pointer's moves, clicks and keys come as queued input either way.
class PlatformFrame {
public:
    void begin(HWND hwnd);

private:
    long long last_ = 0;
};

class DX9Backend : public IRendererBackend {
public:
    void init(HWND hwnd, void* device) override;
    void shutdown() override;
    void newFrame() override;
    void render() override;
    void invalidateDevice() override;
    void recreateDevice() override;
    void attach(HWND hwnd, void* device) override;

    HWND hwnd = nullptr;
    IDirect3DDevice9* device = nullptr;

private:
    PlatformFrame platform_;
};

class DX10Backend : public IRendererBackend {
public:
    void init(HWND hwnd, void* device) override;
    void shutdown() override;
    void newFrame() override;
    void render() override;
    void invalidateDevice() override;
    void recreateDevice() override;
    void attach(HWND hwnd, void* device) override;
    void presentingTo(void* swapChain) override;

    HWND hwnd = nullptr;
    ID3D10Device* device = nullptr;
    IDXGISwapChain* swapChain = nullptr;

private:
    PlatformFrame platform_;
};
