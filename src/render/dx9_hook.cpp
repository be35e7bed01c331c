#include "render/dx9_hook.h"

#include <MinHook.h>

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
constexpr int kPresentSlot = 17;
constexpr int kEndSceneSlot = 42;
constexpr int kSwapChainPresentSlot = 3;

template <class T>
void release(T* object) {
    if (object) object->Release();
}

// Whether render target 0 is the back buffer of the device's own swap chain.
bool drawsIntoBackBuffer(IDirect3DDevice9* device) {
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* backBuffer = nullptr;
    const bool same = SUCCEEDED(device->GetRenderTarget(0, &target)) &&
                      SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) &&
                      target == backBuffer;
    release(target);
    release(backBuffer);
    return same;
}

// The window a device presents to: its focus window, or else the device
// window of its own swap chain.
HWND windowOf(IDirect3DDevice9* device) {
    D3DDEVICE_CREATION_PARAMETERS creation{};
    if (SUCCEEDED(device->GetCreationParameters(&creation)) && creation.hFocusWindow)
        return creation.hFocusWindow;
    IDirect3DSwapChain9* swapChain = nullptr;
    D3DPRESENT_PARAMETERS params{};
    if (SUCCEEDED(device->GetSwapChain(0, &swapChain))) {
        swapChain->GetPresentParameters(&params);
        swapChain->Release();
    }
    return params.hDeviceWindow;
}

bool isOwnSwapChainOf(IDirect3DSwapChain9* swapChain, IDirect3DDevice9* device) {
    IDirect3DSwapChain9* own = nullptr;
    if (FAILED(device->GetSwapChain(0, &own))) return false;
    own->Release();
    return own == swapChain;
}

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
    void* present = methodOf(device, kPresentSlot);
    void* swapChainPresent = nullptr;
    IDirect3DSwapChain9* swapChain = nullptr;
    if (SUCCEEDED(device->GetSwapChain(0, &swapChain))) {
        swapChainPresent = methodOf(swapChain, kSwapChainPresentSlot);
        swapChain->Release();
    }
    device->Release();
    d3d->Release();
    if (!swapChainPresent) return false;

    if (MH_Initialize() != MH_OK) return false;
    // The Present hooks first: the EndScene hook relies on them to know where a frame ends.
    return hookMethod<PresentFn>(present, hkPresent, &oPresent) &&
           hookMethod<SwapChainPresentFn>(swapChainPresent, hkSwapChainPresent, &oSwapChainPresent) &&
           hookMethod<EndSceneFn>(endScene, hkEndScene, &oEndScene) &&
           hookMethod<ResetFn>(reset, hkReset, &oReset);
}

void DX9Hook::remove() {
    MH_DisableHook(MH_ALL_HOOKS);
    MH_Uninitialize();
}

void DX9Hook::initialise(IDirect3DDevice9* device, HWND window) {
    g_device = device;
    g_mod->hwnd = window;
    g_hwnd = window;
    oWndProc = g_windows.replace(window, hkWndProc);
    g_backend->init(window, device);
    g_backend->input.follow(window);
    g_mod->init();
    g_initialized = true;
    logMessage("[DX9Hook] Initialized\n");
}

void DX9Hook::follow(IDirect3DDevice9* device, HWND window) {
    if (window != g_hwnd) {
        g_windows.restore(g_hwnd, hkWndProc);
        oWndProc = g_windows.replace(window, hkWndProc);
    }
    g_backend->attach(window, device);
    g_backend->input.follow(window);
    g_deviceObjects = {};
    g_device = device;
    g_hwnd = window;
    g_mod->hwnd = window;
    logMessage("[DX9Hook] Drawing on a new device\n");
}

void DX9Hook::backBufferSceneEnds(IDirect3DDevice9* device) {
    if (device != g_device) {
        const HWND window = windowOf(device);
        if (!g_attach.moveTo(g_initialized, describeWindow(g_hwnd), describeWindow(window))) return;
        if (!g_initialized) {
            g_initFailed =
                !runGuarded("[DX9Hook] Initialization failed", [&] { initialise(device, window); });
            if (g_initFailed) return;
        } else if (!runGuarded("[DX9Hook] Moving to a new device failed", [&] { follow(device, window); })) {
            return;
        }
    }
    g_attach.ownFrame();
    g_frameDrawn = true;
    if (g_deviceObjects.readyForFrame(*g_backend))
        runOverlayFrame("[DX9Hook] Frame failed", *g_backend, *g_mod);
}

HRESULT __stdcall DX9Hook::hkEndScene(IDirect3DDevice9* device) {
    const bool drawnAlready = g_frameDrawn && device == g_device;
    if (!g_initFailed && !drawnAlready && drawsIntoBackBuffer(device)) backBufferSceneEnds(device);
    return oEndScene(device);
}

HRESULT __stdcall DX9Hook::hkPresent(IDirect3DDevice9* device, const RECT* source, const RECT* dest,
                                     HWND destWindow, const RGNDATA* dirty) {
    if (device == g_device) g_frameDrawn = false;
    return oPresent(device, source, dest, destWindow, dirty);
}

HRESULT __stdcall DX9Hook::hkSwapChainPresent(IDirect3DSwapChain9* swapChain, const RECT* source,
                                              const RECT* dest, HWND destWindow, const RGNDATA* dirty,
                                              DWORD flags) {
    if (g_frameDrawn && g_device && isOwnSwapChainOf(swapChain, g_device)) g_frameDrawn = false;
    return oSwapChainPresent(swapChain, source, dest, destWindow, dirty, flags);
}

HRESULT __stdcall DX9Hook::hkReset(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* params) {
    // Before the first frame there is no Dear ImGui to tell; another device's reset is not ours.
    const bool overlayReady = g_backend && g_initialized && device == g_device;
    if (overlayReady) g_deviceObjects.beforeReset(*g_backend);
    const HRESULT result = oReset(device, params);
    if (overlayReady) {
        g_deviceObjects.afterReset(SUCCEEDED(result));
        g_frameDrawn = false;  // the back buffer is a new one
    }
    return result;
}

LRESULT CALLBACK DX9Hook::hkWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_backend && g_backend->wndProc(hwnd, msg, wParam, lParam) != 0) return 1;
    // Kept from the game, the message still gets the system's default handling (Alt+F4 and the like).
    if (keptFromGame(g_backend, hwnd, msg)) return DefWindowProcA(hwnd, msg, wParam, lParam);
    WNDPROC original = g_windows.originalOf(hwnd);
    if (!original) original = oWndProc;
    if (original && original != hkWndProc) return CallWindowProcA(original, hwnd, msg, wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
