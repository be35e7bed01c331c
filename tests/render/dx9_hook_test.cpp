// The Direct3D 9 hook: its Reset and EndScene hooks on a real device, and
// what its EndScene detour does when the plug-in fails, with a recording
// backend in place of Dear ImGui. The tests never let the hook run its first
// frame: that would patch the game's code, which this process does not have.
#include <gtest/gtest.h>

#include <d3d9.h>

#include "core/mod_runtime.h"
#include "hook_test_support.h"
#include "render/dx9_hook.h"

namespace {

ModRuntime runtime;  // handed to the hook, never initialised here

constexpr HRESULT kGameResult = 0x1234;
int gameEndSceneCalls = 0;
HRESULT __stdcall gameEndScene(IDirect3DDevice9*) {
    ++gameEndSceneCalls;
    return kGameResult;
}

class Dx9HookTest : public testing::Test {
protected:
    void SetUp() override { gameEndSceneCalls = 0; }

    void TearDown() override {
        if (device) device->Release();
        if (d3d) d3d->Release();
        DX9Hook::g_backend = nullptr;
        DX9Hook::g_mod = nullptr;
        DX9Hook::g_initialized = false;
        DX9Hook::g_initFailed = false;
        DX9Hook::g_deviceObjects = {};
        DX9Hook::g_device = nullptr;
        DX9Hook::g_hwnd = nullptr;
        DX9Hook::oEndScene = nullptr;
        DX9Hook::oReset = nullptr;
        DX9Hook::oWndProc = nullptr;
    }

    D3DPRESENT_PARAMETERS presentParameters() const {
        D3DPRESENT_PARAMETERS params{};
        params.Windowed = TRUE;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferWidth = 320;
        params.BackBufferHeight = 240;
        params.hDeviceWindow = window.hwnd;
        return params;
    }

    void createDevice() {
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS params = presentParameters();
        ASSERT_HRESULT_SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.hwnd,
                                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device));
    }

    X87ControlWordGuard x87;  // first, so that it is restored last
    TestWindow window;
    RecordingBackend backend;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

// A game that retries Reset (after a lost device, say) makes several resets
// with no frame between; Dear ImGui's objects must be dropped only once.
TEST_F(Dx9HookTest, ResetsDropDeviceObjectsOncePerCycleAndTheNextUsableFrameRebuildsThem) {
    ASSERT_TRUE(DX9Hook::install(&backend, &runtime));
    createDevice();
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
                DX9Hook::g_initialized = true;
                break;
            case reset: {
                D3DPRESENT_PARAMETERS params = presentParameters();
                EXPECT_HRESULT_SUCCEEDED(device->Reset(&params));
                break;
            }
            case failedReset: {
                // A texture in D3DPOOL_DEFAULT still alive makes Reset fail and leaves the device lost.
                IDirect3DTexture9* texture = nullptr;
                ASSERT_HRESULT_SUCCEEDED(
                    device->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr));
                D3DPRESENT_PARAMETERS params = presentParameters();
                EXPECT_HRESULT_FAILED(device->Reset(&params));
                texture->Release();
                break;
            }
            case frame:
                device->BeginScene();
                device->EndScene();
                break;
        }
        EXPECT_EQ(backend.calls, step.calls);
    }
    testing::internal::GetCapturedStdout();
    DX9Hook::remove();
}

TEST_F(Dx9HookTest, FailuresInThePlugInNeverReachTheGamesEndScene) {
    createDevice();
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
        DX9Hook::g_backend = &backend;
        DX9Hook::g_mod = &runtime;
        DX9Hook::g_initialized = c.initialized;
        DX9Hook::g_initFailed = false;
        DX9Hook::oEndScene = gameEndScene;

        testing::internal::CaptureStdout();
        EXPECT_EQ(DX9Hook::hkEndScene(device), kGameResult);
        EXPECT_EQ(DX9Hook::hkEndScene(device), kGameResult);
        const std::string output = testing::internal::GetCapturedStdout();

        EXPECT_EQ(gameEndSceneCalls, 2);
        EXPECT_EQ(backend.calls, c.calls);
        EXPECT_NE(output.find(c.throwIn + " broke\n"), std::string::npos) << output;
    }
}

}  // namespace
