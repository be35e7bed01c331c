#include "render/dx10_hook.h"

#include <MinHook.h>

#include "core/mod_runtime.h"
#include "platform/log.h"
#include "render/hook_window.h"
#include "render/input_filter.h"
#include "render/method_hook.h"
#include "render/overlay_frame.h"

namespace {

constexpr UINT kSdkVersion = 29;
// Method-table slots, counted from 0 with IUnknown's three methods.
constexpr int kPresentSlot = 8;
constexpr int kResizeBuffersSlot = 13;

}  // namespace

bool DX10Hook::install(IRendererBackend* backend, ModRuntime* mod) {
    g_backend = backend;
    g_mod = mod;

    // A throw-away swap chain on a window of our own: all swap chains of the
    // process share the method code, and there need be no window in front.
    HookWindow window;
    DXGI_SWAP_CHAIN_DESC desc{};
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window.handle();
    desc.Windowed = TRUE;
    IDXGISwapChain* swapChain = nullptr;
    ID3D10Device* device = nullptr;
    if (!window.handle() ||
        FAILED(D3D10CreateDeviceAndSwapChain(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, kSdkVersion,
                                             &desc, &swapChain, &device))) {
        logMessage("[DX10Hook] No Direct3D 10 swap chain for hooking\n");
        return false;
    }
    void* present = methodOf(swapChain, kPresentSlot);
    void* resizeBuffers = methodOf(swapChain, kResizeBuffersSlot);
    swapChain->Release();
    device->Release();

    if (MH_Initialize() != MH_OK) return false;
    if (!hookMethod<PresentFn>(present, hkPresent, &oPresent)) return false;
    return hookMethod<ResizeBuffersFn>(resizeBuffers, hkResizeBuffers, &oResizeBuffers);
}

void DX10Hook::initialise(IDXGISwapChain* swapChain, ID3D10Device* device, HWND window) {
    g_swapchain = swapChain;
    g_device = device;
    g_mod->hwnd = window;
    g_hwnd = window;
    oWndProc = g_windows.replace(window, hkWndProc);
    g_backend->init(window, device);
    g_backend->input.follow(window);
    g_mod->init();
    g_initialized = true;
    logMessage("[DX10Hook] Initialized\n");
}

void DX10Hook::follow(IDXGISwapChain* swapChain, ID3D10Device* device, HWND window) {
    if (window != g_hwnd) {
        g_windows.restore(g_hwnd, hkWndProc);
        oWndProc = g_windows.replace(window, hkWndProc);
    }
    g_backend->attach(window, device);
    g_backend->input.follow(window);
    g_deviceObjects = {};
    g_swapchain = swapChain;
    g_device = device;
    g_hwnd = window;
    g_mod->hwnd = window;
    logMessage("[DX10Hook] Drawing on a new swap chain\n");
}

void DX10Hook::presented(IDXGISwapChain* swapChain) {
    // A swap chain without a Direct3D 10 device gets no overlay; it is asked again at its next Present.
    ID3D10Device* device = nullptr;
    if (FAILED(swapChain->GetDevice(__uuidof(ID3D10Device), reinterpret_cast<void**>(&device))) || !device)
        return;
    device->Release();  // the swap chain holds it
    DXGI_SWAP_CHAIN_DESC desc{};
    if (FAILED(swapChain->GetDesc(&desc))) return;
    // A new swap chain may take an old one's address: the device and window tell them apart.
    const bool current =
        g_initialized && swapChain == g_swapchain && device == g_device && desc.OutputWindow == g_hwnd;
    if (!current) {
        if (!g_attach.moveTo(g_initialized, describeWindow(g_hwnd), describeWindow(desc.OutputWindow)))
            return;
        if (!g_initialized) {
            g_initFailed = !runGuarded("[DX10Hook] Initialization failed",
                                       [&] { initialise(swapChain, device, desc.OutputWindow); });
            if (g_initFailed) return;
        } else if (!runGuarded("[DX10Hook] Moving to a new swap chain failed",
                               [&] { follow(swapChain, device, desc.OutputWindow); })) {
            return;
        }
    }
    g_attach.ownFrame();
    if (!g_deviceObjects.readyForFrame(*g_backend)) return;
    g_backend->presentingTo(swapChain);
    runOverlayFrame("[DX10Hook] Frame failed", *g_backend, *g_mod);
}

HRESULT __stdcall DX10Hook::hkPresent(IDXGISwapChain* swapChain, UINT syncInterval, UINT flags) {
    if (!g_initFailed && !(flags & DXGI_PRESENT_TEST)) presented(swapChain);
    return oPresent(swapChain, syncInterval, flags);
}

HRESULT __stdcall DX10Hook::hkResizeBuffers(IDXGISwapChain* swapChain, UINT bufferCount, UINT width,
                                            UINT height, DXGI_FORMAT format, UINT flags) {
    // Before the first Present has set Dear ImGui up there is nothing to drop:
    // its Direct3D 10 backend must not be called without its context. Another
    // swap chain's resize is not ours.
    const bool overlayReady = g_backend && g_initialized && swapChain == g_swapchain;
    if (overlayReady) g_deviceObjects.beforeReset(*g_backend);
    const HRESULT result = oResizeBuffers(swapChain, bufferCount, width, height, format, flags);
    // A failed resize leaves the swap chain as it was and the device usable,
    // unlike a failed Direct3D 9 Reset: the next frame rebuilds either way.
    if (overlayReady) g_deviceObjects.afterReset(true);
    return result;
}

LRESULT CALLBACK DX10Hook::hkWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (g_backend && g_backend->wndProc(hwnd, msg, wParam, lParam) != 0) return 1;
    // Kept from the game, the message still gets the system's default handling (Alt+F4 and the like).
    if (keptFromGame(g_backend, hwnd, msg)) return DefWindowProcA(hwnd, msg, wParam, lParam);
    WNDPROC original = g_windows.originalOf(hwnd);
    if (!original) original = oWndProc;
    if (original && original != hkWndProc) return CallWindowProcA(original, hwnd, msg, wParam, lParam);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}
