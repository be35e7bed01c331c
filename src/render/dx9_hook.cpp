#include "render/dx9_hook.h"

#include <MinHook.h>

#include <cstdio>

#include "core/mod_runtime.h"
#include "platform/log.h"
#include "render/hook_window.h"
#include "render/input_filter.h"
#include "render/method_hook.h"
#include "render/overlay_frame.h"

namespace {

constexpr UINT kSdkVersion = 32;
// Method-table slots, counted from 0 with IUnknown's three methods.
constexpr int kResetSlot = 16;
constexpr int kEndSceneSlot = 42;

}  // namespace

bool DX9Hook::install(IRendererBackend* backend, ModRuntime* mod) {
    // First, so that a detour that fires the moment it is enabled finds both.
    g_backend = backend;
    g_mod = mod;

    IDirect3D9* d3d = Direct3DCreate9(kSdkVersion);
    if (!d3d) return false;

    // A throw-away device on a window of our own: all devices of the process
    // share the method code, and the window in front (if any) may not be one
    // a device can be made on.
    HookWindow window;
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window.handle();
    IDirect3DDevice9* device = nullptr;
    if (!window.handle() ||
        FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.handle(),
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device))) {
        logMessage("[DX9Hook] No Direct3D 9 device for hooking\n");
        d3d->Release();
        return false;
    }
    void* endScene = methodOf(device, kEndSceneSlot);
    void* reset = methodOf(device, kResetSlot);
    device->Release();
    d3d->Release();

    if (MH_Initialize() != MH_OK) return false;
    if (!hookMethod<EndSceneFn>(endScene, hkEndScene, &oEndScene)) return false;
    return hookMethod<ResetFn>(reset, hkReset, &oReset);
}

void DX9Hook::remove() {
    MH_DisableHook(MH_ALL_HOOKS);
    MH_Uninitialize();
}

void DX9Hook::initialise(IDirect3DDevice9* device) {
    g_device = device;
    D3DDEVICE_CREATION_PARAMETERS creation{};
    device->GetCreationParameters(&creation);
    g_mod->hwnd = creation.hFocusWindow;
    g_hwnd = creation.hFocusWindow;
    oWndProc =
        reinterpret_cast<WNDPROC>(SetWindowLongA(g_hwnd, GWL_WNDPROC, reinterpret_cast<LONG>(hkWndProc)));
    g_backend->init(g_hwnd, device);
    g_mod->init();
    g_initialized = true;
    logMessage("[DX9Hook] Initialized\n");
}

HRESULT __stdcall DX9Hook::hkEndScene(IDirect3DDevice9* device) {
    if (!g_initialized && !g_initFailed) {
        g_initFailed = !runGuarded("[DX9Hook] Initialization failed", [device] { initialise(device); });
    }
    if (g_initialized && g_deviceObjects.readyForFrame(*g_backend)) {
        runOverlayFrame("[DX9Hook] Frame failed", *g_backend, *g_mod);
    }
    return oEndScene(device);
}

HRESULT __stdcall DX9Hook::hkReset(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params) {
    // Before the first EndScene there is no Dear ImGui to tell.
    const bool overlayReady = g_backend && g_initialized;
    if (overlayReady) g_deviceObjects.beforeReset(*g_backend);
    const HRESULT result = oReset(device, params);
    if (overlayReady) g_deviceObjects.afterReset(SUCCEEDED(result));
    return result;
}

LRESULT CALLBACK DX9Hook::hkWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_backend && g_backend->wndProc(hwnd, msg, wParam, lParam) != 0) return 1;
    // Kept from the game, the message still gets the system's default handling (Alt+F4 and the like).
    if (keptFromGame(g_backend, g_mod, msg)) return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (oWndProc) return CallWindowProcA(oWndProc, hwnd, msg, wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
