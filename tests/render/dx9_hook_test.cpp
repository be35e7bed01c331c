// The Direct3D 9 hook: where in the game's frame the overlay runs, which
// device it follows, its Reset hook on a real device, and what its EndScene
// detour does when the plug-in fails, with a recording backend in place of
// Dear ImGui. The tests never let the hook run its first frame: that would
// patch the game's code, which this process does not have.
#include <gtest/gtest.h>

#include <d3d9.h>

#include "core/mod_runtime.h"
#include "hook_test_support.h"
#include "render/dx9_hook.h"
#include "render/method_hook.h"

namespace {

ModRuntime runtime;  // handed to the hook, never initialised here

constexpr HRESULT kGameResult = 0x1234;
int gameEndSceneCalls = 0;
HRESULT __stdcall gameEndScene(IDirect3DDevice9*) {
    ++gameEndSceneCalls;
    return kGameResult;
}
HRESULT __stdcall gamePresent(IDirect3DDevice9*, const RECT*, const RECT*, HWND, const RGNDATA*) {
    return kGameResult;
}

class Dx9HookTest : public testing::Test {
protected:
    void SetUp() override {
        gameEndSceneCalls = 0;
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
    }

    void TearDown() override {
        for (IDirect3DDevice9* device : devices) device->Release();
        if (d3d) d3d->Release();
        DX9Hook::g_backend = nullptr;
        DX9Hook::g_mod = nullptr;
        DX9Hook::g_initialized = false;
        DX9Hook::g_initFailed = false;
        DX9Hook::g_deviceObjects = {};
        DX9Hook::g_device = nullptr;
        DX9Hook::g_hwnd = nullptr;
        DX9Hook::g_frameDrawn = false;
        DX9Hook::g_attach = {};
        DX9Hook::oEndScene = nullptr;
        DX9Hook::oReset = nullptr;
        DX9Hook::oPresent = nullptr;
        DX9Hook::oSwapChainPresent = nullptr;
        DX9Hook::oWndProc = nullptr;
    }

    D3DPRESENT_PARAMETERS presentParameters(HWND hwnd) const {
        D3DPRESENT_PARAMETERS params{};
        params.Windowed = TRUE;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferWidth = 320;
        params.BackBufferHeight = 240;
        params.hDeviceWindow = hwnd;
        return params;
    }

    IDirect3DDevice9* createDevice(HWND hwnd) {
        D3DPRESENT_PARAMETERS params = presentParameters(hwnd);
        IDirect3DDevice9* device = nullptr;
        EXPECT_HRESULT_SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device));
        if (device) devices.push_back(device);
        return device;
    }

    // The overlay as it is after its first frame on this device and window.
    void overlayUpOn(IDirect3DDevice9* device, HWND hwnd) {
        DX9Hook::g_backend = &backend;
        DX9Hook::g_mod = &runtime;
        DX9Hook::g_initialized = true;
        DX9Hook::g_device = device;
        DX9Hook::g_hwnd = hwnd;
    }

    X87ControlWordGuard x87;  // first, so that it is restored last
    TestWindow window;
    RecordingBackend backend;
    IDirect3D9* d3d = nullptr;
    std::vector<IDirect3DDevice9*> devices;
};

// A game that retries Reset (after a lost device, say) makes several resets
// with no frame between; Dear ImGui's objects must be dropped only once.
TEST_F(Dx9HookTest, ResetsDropDeviceObjectsOncePerCycleAndTheNextUsableFrameRebuildsThem) {
    ASSERT_TRUE(DX9Hook::install(&backend, &runtime));
    IDirect3DDevice9* device = createDevice(window.hwnd);
    ASSERT_NE(device, nullptr);
    // Each overlay frame stops at newFrame: the runtime is not initialised in this process.
    backend.throwIn = "newFrame";
    enum Action { overlayStarts, reset, failedReset, frame };
    struct Step {
        const char* name;
        Action action;
        std::vector<std::string> calls;
    };
    const Step steps[] = {
        {"reset before the overlay's first frame", reset, {}},
        {"overlay up", overlayStarts, {}},
        {"first reset", reset, {"invalidateDevice"}},
        {"second reset, no frame between", reset, {}},
        {"frame", frame, {"recreateDevice", "newFrame"}},
        {"failed reset", failedReset, {"invalidateDevice"}},
        {"frame while the device waits for a reset", frame, {}},
        {"failed reset again", failedReset, {}},
        {"successful reset", reset, {}},
        {"frame after it", frame, {"recreateDevice", "newFrame"}},
        {"next frame", frame, {"newFrame"}},
    };
    testing::internal::CaptureStdout();  // the frames' "newFrame broke"
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        backend.calls.clear();
        switch (step.action) {
            case overlayStarts:
                overlayUpOn(device, window.hwnd);
                break;
            case reset: {
                D3DPRESENT_PARAMETERS params = presentParameters(window.hwnd);
                EXPECT_HRESULT_SUCCEEDED(device->Reset(&params));
                break;
            }
            case failedReset: {
                // A texture in D3DPOOL_DEFAULT still alive makes Reset fail and leaves the device lost.
                IDirect3DTexture9* texture = nullptr;
                ASSERT_HRESULT_SUCCEEDED(
                    device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr));
                D3DPRESENT_PARAMETERS params = presentParameters(window.hwnd);
                EXPECT_HRESULT_FAILED(device->Reset(&params));
                texture->Release();
                break;
            }
            case frame:
                device->BeginScene();
                device->EndScene();
                // As a game does: no Present while the device waits for a reset.
                if (device->TestCooperativeLevel() == D3D_OK)
                    device->Present(nullptr, nullptr, nullptr, nullptr);
                break;
        }
        EXPECT_EQ(backend.calls, step.calls);
    }
    testing::internal::GetCapturedStdout();
    DX9Hook::remove();
}

// Render-target passes, an additional swap chain and several scenes into the
// back buffer in one frame: one overlay frame per presented frame, in the
// first scene whose render target 0 is the device's own back buffer.
TEST_F(Dx9HookTest, OneOverlayFramePerPresentedFrameInTheFirstSceneIntoTheBackBuffer) {
    IDirect3DDevice9* device = createDevice(window.hwnd);
    ASSERT_NE(device, nullptr);
    DX9Hook::oEndScene = reinterpret_cast<DX9Hook::EndSceneFn>(methodOf(device, 42));
    DX9Hook::oPresent = gamePresent;
    IDirect3DSwapChain9* own = nullptr;
    ASSERT_HRESULT_SUCCEEDED(device->GetSwapChain(0, &own));
    DX9Hook::oSwapChainPresent = reinterpret_cast<DX9Hook::SwapChainPresentFn>(methodOf(own, 3));

    IDirect3DTexture9* pass = nullptr;
    ASSERT_HRESULT_SUCCEEDED(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                                   D3DPOOL_DEFAULT, &pass, nullptr));
    IDirect3DSurface9* passSurface = nullptr;
    pass->GetSurfaceLevel(0, &passSurface);
    TestWindow toolWindow(100, 100);
    D3DPRESENT_PARAMETERS toolParams = presentParameters(toolWindow.hwnd);
    IDirect3DSwapChain9* tool = nullptr;
    ASSERT_HRESULT_SUCCEEDED(device->CreateAdditionalSwapChain(&toolParams, &tool));
    IDirect3DSurface9* toolBackBuffer = nullptr;
    tool->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &toolBackBuffer);
    IDirect3DSurface9* backBuffer = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);

    overlayUpOn(device, window.hwnd);
    backend.throwIn = "newFrame";
    enum Action { sceneInto, presentDevice, presentOwnSwapChain, presentTool };
    struct Step {
        const char* name;
        Action action;
        IDirect3DSurface9* target;
        std::vector<std::string> calls;
    };
    const Step steps[] = {
        {"pass into a texture", sceneInto, passSurface, {}},
        {"the tool window's frame", sceneInto, toolBackBuffer, {}},
        {"the tool window presents", presentTool, nullptr, {}},
        {"first scene into the back buffer", sceneInto, backBuffer, {"newFrame"}},
        {"second scene into the back buffer", sceneInto, backBuffer, {}},
        {"Present", presentDevice, nullptr, {}},
        {"pass of the next frame", sceneInto, passSurface, {}},
        {"back buffer of the next frame", sceneInto, backBuffer, {"newFrame"}},
        {"the device's own swap chain presents", presentOwnSwapChain, nullptr, {}},
        {"back buffer after it", sceneInto, backBuffer, {"newFrame"}},
    };
    testing::internal::CaptureStdout();  // the frames' "newFrame broke"
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        backend.calls.clear();
        switch (step.action) {
            case sceneInto:
                device->SetRenderTarget(0, step.target);
                device->BeginScene();
                EXPECT_HRESULT_SUCCEEDED(DX9Hook::hkEndScene(device));
                break;
            case presentDevice:
                DX9Hook::hkPresent(device, nullptr, nullptr, nullptr, nullptr);
                break;
            case presentOwnSwapChain:
                DX9Hook::hkSwapChainPresent(own, nullptr, nullptr, nullptr, nullptr, 0);
                break;
            case presentTool:
                DX9Hook::hkSwapChainPresent(tool, nullptr, nullptr, nullptr, nullptr, 0);
                break;
        }
        EXPECT_EQ(backend.calls, step.calls);
    }
    testing::internal::GetCapturedStdout();
    device->SetRenderTarget(0, backBuffer);
    for (IUnknown* object :
         std::initializer_list<IUnknown*>{backBuffer, toolBackBuffer, tool, passSurface, pass, own})
        object->Release();
}

// A game that makes a new device moves the overlay to it; on another window,
// only if that window is the game's (here: the larger one), and the window
// procedure follows.
TEST_F(Dx9HookTest, FollowsANewDeviceAndItsWindow) {
    TestWindow larger(400, 300);
    IDirect3DDevice9* first = createDevice(window.hwnd);
    IDirect3DDevice9* sameWindow = createDevice(window.hwnd);
    IDirect3DDevice9* otherWindow = createDevice(larger.hwnd);
    ASSERT_TRUE(first && sameWindow && otherWindow);
    DX9Hook::oEndScene = gameEndScene;
    DX9Hook::oPresent = gamePresent;
    overlayUpOn(first, window.hwnd);
    DX9Hook::oWndProc = DX9Hook::g_windows.replace(window.hwnd, DX9Hook::hkWndProc);
    backend.throwIn = "newFrame";

    const struct {
        const char* name;
        IDirect3DDevice9* device;
        HWND window;
    } moves[] = {
        {"new device on the game window", sameWindow, window.hwnd},
        {"new device on a larger window", otherWindow, larger.hwnd},
    };
    testing::internal::CaptureStdout();
    for (const auto& move : moves) {
        SCOPED_TRACE(move.name);
        backend.calls.clear();
        DX9Hook::hkEndScene(move.device);
        EXPECT_EQ(backend.calls, (std::vector<std::string>{"attach", "newFrame"}));
        EXPECT_EQ(backend.attachedTo, (std::pair<HWND, void*>{move.window, move.device}));
        EXPECT_EQ(DX9Hook::g_device, move.device);
        EXPECT_EQ(runtime.hwnd, move.window);
        DX9Hook::hkPresent(move.device, nullptr, nullptr, nullptr, nullptr);
    }
    testing::internal::GetCapturedStdout();

    // The old device, on the smaller window, no longer draws the overlay.
    backend.calls.clear();
    DX9Hook::hkEndScene(first);
    EXPECT_TRUE(backend.calls.empty());
    // The window procedure moved: the first window has its own back, the larger one has ours.
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongA(window.hwnd, GWL_WNDPROC)), DX9Hook::hkWndProc);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(larger.hwnd, GWL_WNDPROC)), DX9Hook::hkWndProc);
    DX9Hook::g_windows.restore(larger.hwnd, DX9Hook::hkWndProc);
}

TEST_F(Dx9HookTest, FailuresInThePlugInNeverReachTheGamesEndScene) {
    IDirect3DDevice9* device = createDevice(window.hwnd);
    ASSERT_NE(device, nullptr);
    struct Case {
        const char* name;
        std::string throwIn;
        bool initialized;
        std::vector<std::string> calls;  // after two frames
    };
    const Case cases[] = {
        // A failed one-time initialisation is not tried again: the window is already subclassed.
        {"initialisation", "init", false, {"init"}},
        {"frame", "newFrame", true, {"newFrame", "newFrame"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.calls.clear();
        backend.throwIn = c.throwIn;
        gameEndSceneCalls = 0;
        overlayUpOn(c.initialized ? device : nullptr, c.initialized ? window.hwnd : nullptr);
        DX9Hook::g_initialized = c.initialized;
        DX9Hook::g_initFailed = false;
        DX9Hook::oEndScene = gameEndScene;
        DX9Hook::oPresent = gamePresent;

        testing::internal::CaptureStdout();
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_EQ(DX9Hook::hkEndScene(device), kGameResult);
            EXPECT_EQ(DX9Hook::hkPresent(device, nullptr, nullptr, nullptr, nullptr), kGameResult);
        }
        const std::string output = testing::internal::GetCapturedStdout();

        EXPECT_EQ(gameEndSceneCalls, 2);
        EXPECT_EQ(backend.calls, c.calls);
        EXPECT_NE(output.find(c.throwIn + " broke\n"), std::string::npos) << output;
    }
    DX9Hook::g_windows.restore(window.hwnd, DX9Hook::hkWndProc);
}

}  // namespace
