// The renderer backends on real devices: what an idle frame leaves alone, and
// that moving to a new device lets go of every reference to the old one, so
// that the game's own last Release of it frees it.
#include <gtest/gtest.h>

#include <d3d10.h>
#include <d3d9.h>
#include <imgui.h>

#include "hook_test_support.h"
#include "render/renderer_backend.h"

namespace {

// AddRef followed by Release leaves the count as it was, and Release returns the count after it,
// so this reads the current reference count without changing it.
ULONG referencesOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

TEST(RendererBackendTest, OnlyVerticesOrTextureWorkNeedTheRenderer) {
    // One texture shared by every case: each case only sets its status, and the loop reads it
    // through the Textures list.
    ImTextureData texture;
    ImVector<ImTextureData*> textures;
    textures.push_back(&texture);
    struct Case {
        const char* name;
        int vertices;
        ImTextureStatus status;
        bool needed;
    };
    const Case cases[] = {
        {"idle frame", 0, ImTextureStatus_OK, false},
        {"something drawn", 4, ImTextureStatus_OK, true},
        {"font texture to make", 0, ImTextureStatus_WantCreate, true},
        {"glyphs to upload", 0, ImTextureStatus_WantUpdates, true},
        {"texture to free", 0, ImTextureStatus_WantDestroy, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImDrawData data;
        data.TotalVtxCount = c.vertices;
        data.Textures = &textures;
        texture.Status = c.status;
        EXPECT_EQ(needsRenderer(data), c.needed);
    }
    texture.Status = ImTextureStatus_Destroyed;  // nothing for its destructor to free
}

// One overlay frame that draws something, so that the renderer makes its
// font texture and buffers.
void drawFrame(IRendererBackend& backend) {
    backend.newFrame();
    // A filled rectangle and some text give vertices and make the font texture, so the renderer
    // creates its device objects and takes references.
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(10, 10), ImVec2(50, 30), IM_COL32(0, 0, 0, 128));
    ImGui::GetForegroundDrawList()->AddText(ImVec2(12, 12), IM_COL32_WHITE, "Hello");
    backend.render();
}

TEST(RendererBackendTest, Direct3D9MoveReleasesEveryReferenceToTheOldDevice) {
    // Creating a Direct3D 9 device can change the x87 control word; the guard puts it back when
    // the test ends.
    X87ControlWordGuard x87;
    TestWindow window;
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.hDeviceWindow = window.hwnd;
    // Both devices sit on the same window, so only the device changes when the backend is attached
    // to the second one.
    IDirect3DDevice9* devices[2] = {};
    for (IDirect3DDevice9*& device : devices)
        ASSERT_HRESULT_SUCCEEDED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window.hwnd,
                                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device));
    auto [old, next] = devices;

    DX9Backend backend;
    backend.init(window.hwnd, old);
    // Set after init, since it is init that leaves a Dear ImGui context in place; with no ini file
    // name, nothing is written to disk.
    ImGui::GetIO().IniFilename = nullptr;
    // Direct3D 9 draws only between BeginScene and EndScene, so the overlay frame is wrapped in
    // them.
    old->BeginScene();
    drawFrame(backend);
    old->EndScene();
    EXPECT_GT(referencesOf(old), 1u) << "the renderer holds none: the test shows nothing";

    backend.attach(window.hwnd, next);
    // CreateDevice left one reference, the test's own; if attach had left any of the renderer's
    // behind, this Release would return more than 0.
    EXPECT_EQ(old->Release(), 0u) << "the game's Release does not free the old device";
    next->BeginScene();
    drawFrame(backend);
    next->EndScene();
    EXPECT_EQ(backend.device, next);

    // The backend shuts down before the context is destroyed; after both, the test's own Release
    // must be the last one on the new device.
    backend.shutdown();
    ImGui::DestroyContext();
    EXPECT_EQ(next->Release(), 0u);
    d3d->Release();
}

TEST(RendererBackendTest, Direct3D10MoveReleasesEveryReferenceToTheOldDevice) {
    TestWindow windows[2];
    IDXGISwapChain* swapChains[2] = {};
    ID3D10Device* devices[2] = {};
    for (int i = 0; i < 2; ++i) {
        DXGI_SWAP_CHAIN_DESC desc{};
        desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = 1;
        desc.OutputWindow = windows[i].hwnd;
        desc.Windowed = TRUE;
        ASSERT_HRESULT_SUCCEEDED(D3D10CreateDeviceAndSwapChain(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr,
                                                               0, D3D10_SDK_VERSION, &desc, &swapChains[i],
                                                               &devices[i]));
    }
    // What the game itself holds: its reference and its swap chain's.
    const ULONG gameReferences = referencesOf(devices[0]);

    DX10Backend backend;
    backend.init(windows[0].hwnd, devices[0]);
    ImGui::GetIO().IniFilename = nullptr;
    // The backend is told which swap chain it presents to before it draws, and again after each
    // attach.
    backend.presentingTo(swapChains[0]);
    drawFrame(backend);
    EXPECT_GT(referencesOf(devices[0]), gameReferences) << "the renderer holds none: the test shows nothing";

    backend.attach(windows[1].hwnd, devices[1]);
    backend.presentingTo(swapChains[1]);
    // Right after the move, before anything is drawn on the new device, the old one must be back
    // to what the game alone holds.
    EXPECT_EQ(referencesOf(devices[0]), gameReferences);
    drawFrame(backend);
    EXPECT_EQ(backend.hwnd, windows[1].hwnd);

    backend.shutdown();
    ImGui::DestroyContext();
    for (int i = 0; i < 2; ++i) {
        // The swap chain holds a device reference, so it is released first; only then can the
        // device's own Release return 0.
        swapChains[i]->Release();
        EXPECT_EQ(devices[i]->Release(), 0u);
    }
}

}  // namespace
