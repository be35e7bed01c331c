#pragma once
// The overlay in the Direct3D 9 build of the game: hooks on the device's
// EndScene (one Dear ImGui frame of the plug-in before the game's own
// EndScene) and Reset (Dear ImGui's device objects dropped before the first
// reset of a cycle and rebuilt at the first frame after a successful one),
// and a replaced procedure of the game window so that Dear ImGui sees its
// input first and, while the settings window wants it, the game does not
// (see input_filter.h). Everything is static; the hooks stay until the
// process ends.

#include <d3d9.h>
#include <windows.h>

#include "render/device_objects.h"
#include "render/renderer_backend.h"

class ModRuntime;

class DX9Hook {
public:
    using EndSceneFn = HRESULT(__stdcall*)(IDirect3DDevice9* device);
    using ResetFn = HRESULT(__stdcall*)(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params);

    // Places both hooks; true only when every step succeeded.
    static bool install(IRendererBackend* backend, ModRuntime* mod);
    // Disables all hooks and shuts MinHook down; nothing in the plug-in calls it.
    static void remove();

    static HRESULT __stdcall hkEndScene(IDirect3DDevice9* device);
    static HRESULT __stdcall hkReset(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params);
    static LRESULT CALLBACK hkWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    static inline IRendererBackend* g_backend = nullptr;
    static inline ModRuntime* g_mod = nullptr;
    static inline bool g_initialized = false;
    // The one-time initialisation threw: no overlay for the rest of the process.
    static inline bool g_initFailed = false;
    static inline DeviceObjects g_deviceObjects;
    static inline IDirect3DDevice9* g_device = nullptr;
    static inline HWND g_hwnd = nullptr;
    static inline EndSceneFn oEndScene = nullptr;
    static inline ResetFn oReset = nullptr;
    static inline WNDPROC oWndProc = nullptr;

private:
    static void initialise(IDirect3DDevice9* device);
};
