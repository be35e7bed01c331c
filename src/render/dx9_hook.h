#pragma once
// The overlay in the Direct3D 9 build of the game. Hooks on the device's
// EndScene, Present and Reset and on the swap chain's Present:
//
// - One overlay frame per presented frame, drawn into the frame: in the first
//   scene after a Present of the device's own swap chain whose render target
//   0 is that swap chain's back buffer, just before the game's EndScene.
//   Scenes that render into textures (reflections, shadow maps, a minimap) or
//   into an additional swap chain are left alone. The first such scene rather
//   than the last, because only the first can be known when it ends: the
//   overlay is drawn inside the game's own scene, with the game's state, and
//   opens no scene of its own at Present.
// - The device the overlay draws on is the game's (see attach_policy.h). When
//   the game draws its frame with another device (it made a new one), the
//   overlay lets go of the old one, every reference included, and moves to
//   the new one, and the window procedure to its window if that changed; the
//   runtime (settings, subtitles, timeline, the line on screen) goes on.
// - Reset of that device drops Dear ImGui's device objects before the first
//   reset of a cycle and rebuilds them at the first frame after a successful
//   one.
// - The game window's procedure hands its input to the render thread and
//   keeps from the game what the open settings window wants (see
//   input_handover.h, input_filter.h).
//
// Everything is static; the hooks stay until the process ends.

#include <d3d9.h>
#include <windows.h>

#include "render/attach_policy.h"
#include "render/device_objects.h"
#include "render/renderer_backend.h"
#include "render/window_subclass.h"

class ModRuntime;

class DX9Hook {
public:
    using EndSceneFn = HRESULT(__stdcall*)(IDirect3DDevice9* device);
    using ResetFn = HRESULT(__stdcall*)(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params);
    using PresentFn = HRESULT(__stdcall*)(IDirect3DDevice9* device, const RECT* source, const RECT* dest,
                                          HWND destWindow, const RGNDATA* dirty);
    using SwapChainPresentFn = HRESULT(__stdcall*)(IDirect3DSwapChain9* swapChain, const RECT* source,
                                                   const RECT* dest, HWND destWindow, const RGNDATA* dirty,
                                                   DWORD flags);

    // Places the hooks; true only when every step succeeded.
    static bool install(IRendererBackend* backend, ModRuntime* mod);
    // Disables all hooks and shuts MinHook down; nothing in the plug-in calls it.
    static void remove();

    static HRESULT __stdcall hkEndScene(IDirect3DDevice9* device);
    static HRESULT __stdcall hkReset(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params);
    static HRESULT __stdcall hkPresent(IDirect3DDevice9* device, const RECT* source, const RECT* dest,
                                       HWND destWindow, const RGNDATA* dirty);
    static HRESULT __stdcall hkSwapChainPresent(IDirect3DSwapChain9* swapChain, const RECT* source,
                                                const RECT* dest, HWND destWindow, const RGNDATA* dirty,
                                                DWORD flags);
    static LRESULT CALLBACK hkWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    static inline IRendererBackend* g_backend = nullptr;
    static inline ModRuntime* g_mod = nullptr;
    static inline bool g_initialized = false;
    // The one-time initialisation threw: no overlay for the rest of the process.
    static inline bool g_initFailed = false;
    static inline DeviceObjects g_deviceObjects;
    // The device the overlay draws on (Dear ImGui's backend holds its references).
    static inline IDirect3DDevice9* g_device = nullptr;
    static inline HWND g_hwnd = nullptr;
    // The overlay was drawn since the device's swap chain last presented.
    static inline bool g_frameDrawn = false;
    static inline AttachPolicy g_attach;
    static inline WindowSubclass g_windows;
    static inline EndSceneFn oEndScene = nullptr;
    static inline ResetFn oReset = nullptr;
    static inline PresentFn oPresent = nullptr;
    static inline SwapChainPresentFn oSwapChainPresent = nullptr;
    // The game window's own procedure.
    static inline WNDPROC oWndProc = nullptr;

private:
    static void backBufferSceneEnds(IDirect3DDevice9* device);
    static void initialise(IDirect3DDevice9* device, HWND window);
    static void follow(IDirect3DDevice9* device, HWND window);
};
