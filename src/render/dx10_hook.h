#pragma once
// The overlay in the Direct3D 10 build of the game: a hook on the swap chain's
// Present runs one Dear ImGui frame of the plug-in before the game's own
// Present, a hook on ResizeBuffers drops Dear ImGui's device objects before a
// resize and rebuilds them at the next frame, and the game window's procedure
// is replaced as in the Direct3D 9 hook. Everything is static; the hooks stay
// until the process ends.

#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include "render/device_objects.h"
#include "render/renderer_backend.h"

class ModRuntime;

class DX10Hook {
public:
    using PresentFn = HRESULT(__stdcall*)(IDXGISwapChain* swapChain, UINT syncInterval, UINT flags);
    using ResizeBuffersFn = HRESULT(__stdcall*)(IDXGISwapChain* swapChain, UINT bufferCount, UINT width,
                                                UINT height, DXGI_FORMAT format, UINT flags);

    // Places both hooks; false when the throw-away device cannot be made or
    // MinHook fails.
    static bool install(IRendererBackend* backend, ModRuntime* mod);

    static HRESULT __stdcall hkPresent(IDXGISwapChain* swapChain, UINT syncInterval, UINT flags);
    static HRESULT __stdcall hkResizeBuffers(IDXGISwapChain* swapChain, UINT bufferCount, UINT width,
                                             UINT height, DXGI_FORMAT format, UINT flags);
    static LRESULT CALLBACK hkWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    static inline IRendererBackend* g_backend = nullptr;
    static inline ModRuntime* g_mod = nullptr;
    static inline bool g_initialized = false;
    // The one-time initialisation threw: no overlay for the rest of the process.
    static inline bool g_initFailed = false;
    static inline DeviceObjects g_deviceObjects;
    static inline IDXGISwapChain* g_swapchain = nullptr;
    static inline ID3D10Device* g_device = nullptr;
    static inline HWND g_hwnd = nullptr;
    static inline PresentFn oPresent = nullptr;
    static inline ResizeBuffersFn oResizeBuffers = nullptr;
    static inline WNDPROC oWndProc = nullptr;

private:
    static void initialise(IDXGISwapChain* swapChain);
};
