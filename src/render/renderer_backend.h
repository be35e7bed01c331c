#pragma once
// Dear ImGui behind one interface for both renderer builds of the game.

#include <d3d10.h>
#include <d3d9.h>
#include <windows.h>

#include "render/input_filter.h"

class IRendererBackend {
public:
    virtual ~IRendererBackend() = default;
    virtual void init(HWND hwnd, void* device) = 0;
    virtual void shutdown() = 0;
    virtual void newFrame() = 0;
    virtual void render() = 0;
    virtual void invalidateDevice() = 0;
    virtual void recreateDevice() = 0;
    // Non-zero when Dear ImGui handled the message.
    virtual long wndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam);
    // Whether Dear ImGui wants the keyboard or the mouse; nothing before it is set up.
    virtual InputCapture inputCapture() const;
};

class DX9Backend : public IRendererBackend {
public:
    void init(HWND hwnd, void* device) override;
    void shutdown() override;
    void newFrame() override;
    void render() override;
    void invalidateDevice() override;
    void recreateDevice() override;
    long wndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) override;

    HWND hwnd = nullptr;
    IDirect3DDevice9* device = nullptr;
};

class DX10Backend : public IRendererBackend {
public:
    void init(HWND hwnd, void* device) override;
    void shutdown() override;
    void newFrame() override;
    void render() override;
    void invalidateDevice() override;
    void recreateDevice() override;
    long wndProc(HWND hwnd, unsigned int msg, unsigned int wParam, long lParam) override;

    HWND hwnd = nullptr;
    ID3D10Device* device = nullptr;
};
