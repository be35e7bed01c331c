// Frames of the Direct3D 9 build: Clear, BeginScene, EndScene, Present. The
// frame is read back between EndScene and Present, where the overlay that a
// hook on EndScene draws is already in the back buffer.
#include <d3d9.h>

#include "frame_renderer.h"

namespace {

constexpr int kEndSceneSlot = 42;

class D3D9Renderer : public FrameRenderer {
public:
    bool create(HWND window, int width, int height, std::string& error) override {
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d_) {
            error = "Direct3DCreate9 failed";
            return false;
        }
        params_.Windowed = TRUE;
        params_.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params_.BackBufferFormat = D3DFMT_X8R8G8B8;
        params_.BackBufferWidth = UINT(width);
        params_.BackBufferHeight = UINT(height);
        params_.BackBufferCount = 1;
        params_.hDeviceWindow = window;
        params_.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        const HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                              D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params_, &device_);
        if (FAILED(hr)) {
            error = "CreateDevice failed, hr " + std::to_string(long(hr));
            return false;
        }
        return true;
    }

    bool frame(std::uint32_t clearColor, RgbImage* capture) override {
        if (device_->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
            // A failed Reset left the device waiting for another: nothing is
            // drawn or presented (Wine's d3d9 does not survive a Clear or
            // Present then, followed by a Reset), but the scene still ends,
            // so that an EndScene hook meets the device in that state.
            device_->BeginScene();
            device_->EndScene();
            return false;
        }
        device_->Clear(0, nullptr, D3DCLEAR_TARGET,
                       D3DCOLOR_XRGB(clearColor >> 16, (clearColor >> 8) & 0xFF, clearColor & 0xFF), 1.0f, 0);
        device_->BeginScene();
        device_->EndScene();
        const bool captured = !capture || readBack(*capture);
        const HRESULT hr = device_->Present(nullptr, nullptr, nullptr, nullptr);
        return captured && SUCCEEDED(hr);
    }

    bool reset(int width, int height) override {
        params_.BackBufferWidth = UINT(width);
        params_.BackBufferHeight = UINT(height);
        return SUCCEEDED(device_->Reset(&params_));
    }

    bool resetWhileHolding() override {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(device_->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr)))
            return false;
        const bool ok = SUCCEEDED(device_->Reset(&params_));
        texture->Release();
        return ok;
    }

    bool endOfFrameHooked() const override {
        void** methods = *reinterpret_cast<void***>(device_);
        return startsWithJump(methods[kEndSceneSlot]);
    }

private:
    bool readBack(RgbImage& image) {
        IDirect3DSurface9* backBuffer = nullptr;
        IDirect3DSurface9* copy = nullptr;
        bool ok = false;
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) &&
            SUCCEEDED(backBuffer->GetDesc(&desc)) &&
            SUCCEEDED(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                           D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
            SUCCEEDED(device_->GetRenderTargetData(backBuffer, copy)) &&
            SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            image.width = int(desc.Width);
            image.height = int(desc.Height);
            image.pixels.resize(std::size_t(desc.Width) * desc.Height * 3);
            for (UINT y = 0; y < desc.Height; ++y) {
                const auto* row =
                    static_cast<const unsigned char*>(locked.pBits) + std::size_t(locked.Pitch) * y;
                unsigned char* out = image.pixels.data() + std::size_t(desc.Width) * 3 * y;
                for (UINT x = 0; x < desc.Width; ++x) {  // X8R8G8B8 is B, G, R, X in memory
                    out[x * 3 + 0] = row[x * 4 + 2];
                    out[x * 3 + 1] = row[x * 4 + 1];
                    out[x * 3 + 2] = row[x * 4 + 0];
                }
            }
            copy->UnlockRect();
            ok = true;
        }
        if (copy) copy->Release();
        if (backBuffer) backBuffer->Release();
        return ok;
    }

    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    D3DPRESENT_PARAMETERS params_{};
};

}  // namespace

std::unique_ptr<FrameRenderer> makeD3D9Renderer() { return std::make_unique<D3D9Renderer>(); }
