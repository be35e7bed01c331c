#pragma once
// The overlay in the Direct3D 10 build of the game. Hooks on the swap chain's
// Present and ResizeBuffers:
//
// - One overlay frame per Present of the game's swap chain, drawn into its
//   back buffer (bound for the draw if the game left something else bound,
//   see back_buffer_target.h), before the game's own Present. A Present that
//   only tests occlusion presents nothing and gets no overlay frame.
// - The swap chain the overlay draws on is the game's (see attach_policy.h):
//   another one, such as a tool window's, stays clean. When the game
//   presents with a new swap chain or device on its window (or moves to
//   another window), the overlay lets go of the old device, every reference
//   included, and moves; the runtime goes on as it was.
// - ResizeBuffers of that swap chain drops Dear ImGui's device objects before
//   the resize, and the next frame rebuilds them.
// - The game window's procedure as in the Direct3D 9 hook.
//
// Everything is static; the hooks stay until the process ends.

#include <d3d10.h>
#include <dxgi.h>
#include <windows.h>

#include "render/attach_policy.h"
#include "render/device_objects.h"
#include "render/renderer_backend.h"
#include "render/window_subclass.h"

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
    // The swap chain the overlay draws on (no reference taken) and its device
    // (Dear ImGui's backend holds its references).
    static inline IDXGISwapChain* g_swapchain = nullptr;
    static inline ID3D10Device* g_device = nullptr;
    static inline HWND g_hwnd = nullptr;
    static inline AttachPolicy g_attach;
    static inline WindowSubclass g_windows;
    static inline PresentFn oPresent = nullptr;
    static inline ResizeBuffersFn oResizeBuffers = nullptr;
    // The game window's own procedure.
    static inline WNDPROC oWndProc = nullptr;

private:
    static void presented(IDXGISwapChain* swapChain);
    static void initialise(IDXGISwapChain* swapChain, ID3D10Device* device, HWND window);
    static void follow(IDXGISwapChain* swapChain, ID3D10Device* device, HWND window);
};
