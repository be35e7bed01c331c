// The Direct3D 10 hook: installation and the ResizeBuffers and Present hooks
// on real Direct3D 10, and which swap chain its Present detour draws on, what
// it does with a swap chain that yields no device or when the plug-in fails,
// with stand-in swap chains and a recording backend. The tests never let the
// hook run its first frame: that would patch the game's code, which this
// process does not have.
#include <gtest/gtest.h>

#include <MinHook.h>
#include <d3d10.h>
#include <dxgi.h>

#include "core/mod_runtime.h"
#include "hook_test_support.h"
#include "render/dx10_hook.h"

namespace {

ModRuntime runtime;  // handed to the hook, never initialised here

// A swap chain that answers only what the hook asks of it on its first Present.
class StandInSwapChain : public IDXGISwapChain {
public:
    StandInSwapChain(ID3D10Device* device, HWND window) : device_(device), window_(window) {}

    int getDeviceCalls = 0;

    HRESULT STDMETHODCALLTYPE GetDevice(REFIID, void** device) override {
        ++getDeviceCalls;
        *device = device_;
        if (!device_) return E_NOINTERFACE;
        device_->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* desc) override {
        *desc = {};
        desc->OutputWindow = window_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetParent(REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Present(UINT, UINT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetFullscreenState(WINBOOL, IDXGIOutput*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFullscreenState(WINBOOL*, IDXGIOutput**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT, UINT, UINT, DXGI_FORMAT, UINT) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE ResizeTarget(const DXGI_MODE_DESC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT*) override { return E_NOTIMPL; }

private:
    ID3D10Device* device_;
    HWND window_;
};

constexpr HRESULT kGameResult = 0x1234;
struct PresentCall {
    IDXGISwapChain* swapChain;
    UINT syncInterval;
    UINT flags;
    bool operator==(const PresentCall&) const = default;
};
std::vector<PresentCall> gamePresents;
HRESULT __stdcall gamePresent(IDXGISwapChain* swapChain, UINT syncInterval, UINT flags) {
    gamePresents.push_back({swapChain, syncInterval, flags});
    return kGameResult;
}

class Dx10HookTest : public testing::Test {
protected:
    void SetUp() override {
        gamePresents.clear();
        DX10Hook::g_backend = &backend;
        DX10Hook::g_mod = &runtime;
        DX10Hook::oPresent = gamePresent;
    }

    void TearDown() override {
        if (swapChain) swapChain->Release();
        if (device) device->Release();
        DX10Hook::g_backend = nullptr;
        DX10Hook::g_mod = nullptr;
        DX10Hook::g_initialized = false;
        DX10Hook::g_initFailed = false;
        DX10Hook::g_deviceObjects = {};
        DX10Hook::g_swapchain = nullptr;
        DX10Hook::g_device = nullptr;
        DX10Hook::g_hwnd = nullptr;
        DX10Hook::g_attach = {};
        DX10Hook::oPresent = nullptr;
        DX10Hook::oResizeBuffers = nullptr;
        DX10Hook::oWndProc = nullptr;
    }

    void createSwapChain() {
        DXGI_SWAP_CHAIN_DESC desc{};
        desc.BufferDesc.Width = 320;
        desc.BufferDesc.Height = 240;
        desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = 1;
        desc.OutputWindow = window.hwnd;
        desc.Windowed = TRUE;
        ASSERT_HRESULT_SUCCEEDED(D3D10CreateDeviceAndSwapChain(
            nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &desc, &swapChain, &device));
    }

    ID3D10Device* createDevice() {
        ID3D10Device* made = nullptr;
        EXPECT_HRESULT_SUCCEEDED(
            D3D10CreateDevice(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0, D3D10_SDK_VERSION, &made));
        return made;
    }

    // The overlay as it is after its first frame on this swap chain.
    void overlayUpOn(IDXGISwapChain* chain, ID3D10Device* chainDevice, HWND hwnd) {
        DX10Hook::g_initialized = true;
        DX10Hook::g_swapchain = chain;
        DX10Hook::g_device = chainDevice;
        DX10Hook::g_hwnd = hwnd;
    }

    TestWindow window;
    RecordingBackend backend;
    IDXGISwapChain* swapChain = nullptr;
    ID3D10Device* device = nullptr;
};

TEST_F(Dx10HookTest, InstallFailsWhenMinHookFails) {
    // MinHook already started by someone else: its MH_Initialize reports an error.
    ASSERT_EQ(MH_Initialize(), MH_OK);
    EXPECT_FALSE(DX10Hook::install(&backend, &runtime));
    MH_Uninitialize();
}

TEST_F(Dx10HookTest, ResizesDropDeviceObjectsOncePerCycleAndTheNextFrameRebuildsThem) {
    ASSERT_TRUE(DX10Hook::install(&backend, &runtime));
    createSwapChain();
    // Each overlay frame stops at newFrame: the runtime is not initialised in this process.
    backend.throwIn = "newFrame";
    enum Action { overlayStarts, resize, failedResize, frame };
    struct Step {
        const char* name;
        Action action;
        std::vector<std::string> calls;
    };
    const Step steps[] = {
        {"resize before the first Present", resize, {}},
        {"overlay up", overlayStarts, {}},
        // A failed resize leaves the device usable: the next frame rebuilds.
        {"failed resize", failedResize, {"invalidateDevice"}},
        {"frame", frame, {"recreateDevice", "newFrame"}},
        {"first resize", resize, {"invalidateDevice"}},
        {"second resize, no frame between", resize, {}},
        {"frame after them", frame, {"recreateDevice", "newFrame"}},
        {"next frame", frame, {"newFrame"}},
    };
    testing::internal::CaptureStdout();  // the frames' "newFrame broke"
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        backend.calls.clear();
        switch (step.action) {
            case overlayStarts:
                overlayUpOn(swapChain, device, window.hwnd);
                break;
            case resize:
                EXPECT_HRESULT_SUCCEEDED(swapChain->ResizeBuffers(0, 200, 100, DXGI_FORMAT_UNKNOWN, 0));
                break;
            case failedResize: {
                // A referenced back buffer makes the resize fail.
                ID3D10Texture2D* backBuffer = nullptr;
                ASSERT_HRESULT_SUCCEEDED(swapChain->GetBuffer(0, __uuidof(ID3D10Texture2D),
                                                              reinterpret_cast<void**>(&backBuffer)));
                EXPECT_HRESULT_FAILED(swapChain->ResizeBuffers(0, 200, 100, DXGI_FORMAT_UNKNOWN, 0));
                backBuffer->Release();
                break;
            }
            case frame:
                swapChain->Present(0, 0);
                break;
        }
        EXPECT_EQ(backend.calls, step.calls);
    }
    testing::internal::GetCapturedStdout();
    MH_DisableHook(MH_ALL_HOOKS);
    MH_Uninitialize();
}

TEST_F(Dx10HookTest, PresentWithoutDeviceSkipsTheOverlayAndRetriesNextTime) {
    StandInSwapChain noDevice(nullptr, window.hwnd);
    EXPECT_EQ(DX10Hook::hkPresent(&noDevice, 1, 0), kGameResult);
    EXPECT_EQ(DX10Hook::hkPresent(&noDevice, 0, 0), kGameResult);

    EXPECT_EQ(noDevice.getDeviceCalls, 2);
    EXPECT_TRUE(backend.calls.empty());
    EXPECT_FALSE(DX10Hook::g_initialized);
    EXPECT_EQ(gamePresents, (std::vector<PresentCall>{{&noDevice, 1, 0}, {&noDevice, 0, 0}}));
}

// A tool window's swap chain stays clean, also when it presents before the
// game's; a new swap chain or device on the game's window, or a larger
// window's, takes the overlay over. A Present that only tests occlusion
// presents nothing and draws nothing.
TEST_F(Dx10HookTest, DrawsOnTheGamesSwapChainAndFollowsANewOne) {
    TestWindow larger(400, 300);
    TestWindow hidden(800, 600);
    ShowWindow(hidden.hwnd, SW_HIDE);
    ID3D10Device* first = createDevice();
    ID3D10Device* second = createDevice();
    ASSERT_TRUE(first && second);
    StandInSwapChain game(first, window.hwnd);
    StandInSwapChain hiddenTool(first, hidden.hwnd);
    StandInSwapChain onLarger(first, larger.hwnd);
    StandInSwapChain recreated(second, larger.hwnd);

    // Not yet up: a swap chain on a hidden window is no candidate at all.
    EXPECT_EQ(DX10Hook::hkPresent(&hiddenTool, 0, 0), kGameResult);
    EXPECT_FALSE(DX10Hook::g_initialized);
    EXPECT_TRUE(backend.calls.empty());

    overlayUpOn(&game, first, window.hwnd);
    backend.throwIn = "newFrame";
    struct Step {
        const char* name;
        StandInSwapChain* chain;
        UINT flags;
        std::vector<std::string> calls;
        ID3D10Device* attachedDevice;
    };
    const Step steps[] = {
        {"the game's swap chain", &game, 0, {"newFrame"}, nullptr},
        {"occlusion test", &game, DXGI_PRESENT_TEST, {}, nullptr},
        {"a hidden tool window", &hiddenTool, 0, {}, nullptr},
        {"a larger window", &onLarger, 0, {"attach", "newFrame"}, first},
        {"the smaller one again", &game, 0, {}, nullptr},
        {"a new swap chain and device on that window", &recreated, 0, {"attach", "newFrame"}, second},
    };
    testing::internal::CaptureStdout();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        backend.calls.clear();
        EXPECT_EQ(DX10Hook::hkPresent(step.chain, 0, step.flags), kGameResult);
        EXPECT_EQ(backend.calls, step.calls);
        if (step.attachedDevice)
            EXPECT_EQ(backend.attachedTo, (std::pair<HWND, void*>{larger.hwnd, step.attachedDevice}));
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(DX10Hook::g_swapchain, &recreated);
    EXPECT_EQ(runtime.hwnd, larger.hwnd);
    DX10Hook::g_windows.restore(larger.hwnd, DX10Hook::hkWndProc);
    first->Release();
    second->Release();
}

TEST_F(Dx10HookTest, FailuresInThePlugInNeverReachTheGamesPresent) {
    device = createDevice();
    ASSERT_NE(device, nullptr);
    StandInSwapChain chain(device, window.hwnd);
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
        gamePresents.clear();
        if (c.initialized) overlayUpOn(&chain, device, window.hwnd);
        DX10Hook::g_initFailed = false;

        testing::internal::CaptureStdout();
        EXPECT_EQ(DX10Hook::hkPresent(&chain, 0, 0), kGameResult);
        EXPECT_EQ(DX10Hook::hkPresent(&chain, 0, 0), kGameResult);
        const std::string output = testing::internal::GetCapturedStdout();

        EXPECT_EQ(gamePresents.size(), 2u);
        EXPECT_EQ(backend.calls, c.calls);
        EXPECT_NE(output.find(c.throwIn + " broke\n"), std::string::npos) << output;
    }
    DX10Hook::g_windows.restore(window.hwnd, DX10Hook::hkWndProc);
}

}  // namespace
