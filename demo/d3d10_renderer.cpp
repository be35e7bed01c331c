// Frames of the Direct3D 10 build: clear the back buffer, Present. A hook on
// Present draws the overlay inside it, so the frame is read back after
// Present; the sequential swap effect keeps the presented buffer's contents.
#include <d3d10.h>
#include <dxgi.h>

#include "frame_renderer.h"

namespace {

constexpr int kPresentSlot = 8;

class D3D10Renderer : public FrameRenderer {
public:
    bool create(HWND window, int width, int height, std::string& error) override {
        DXGI_SWAP_CHAIN_DESC desc{};
        desc.BufferDesc.Width = UINT(width);
        desc.BufferDesc.Height = UINT(height);
        desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
        desc.SampleDesc.Count = 1;
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = 1;
        desc.OutputWindow = window;
        desc.Windowed = TRUE;
        desc.SwapEffect = DXGI_SWAP_EFFECT_SEQUENTIAL;
        const HRESULT hr = D3D10CreateDeviceAndSwapChain(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0,
                                                         D3D10_SDK_VERSION, &desc, &swapChain_, &device_);
        if (FAILED(hr)) {
            error = "D3D10CreateDeviceAndSwapChain failed, hr " + std::to_string(long(hr));
            return false;
        }
        width_ = width;
        height_ = height;
        if (!createTarget()) {
            error = "render target view failed";
            return false;
        }
        return true;
    }

    bool frame(std::uint32_t clearColor, RgbImage* capture) override {
        const float color[4] = {float(clearColor >> 16) / 255.0f, float((clearColor >> 8) & 0xFF) / 255.0f,
                                float(clearColor & 0xFF) / 255.0f, 1.0f};
        D3D10_VIEWPORT viewport{0, 0, UINT(width_), UINT(height_), 0.0f, 1.0f};
        device_->OMSetRenderTargets(1, &target_, nullptr);
        device_->RSSetViewports(1, &viewport);
        device_->ClearRenderTargetView(target_, color);
        const HRESULT hr = swapChain_->Present(0, 0);
        return SUCCEEDED(hr) && (!capture || readBack(*capture));
    }

    bool reset(int width, int height) override {
        device_->OMSetRenderTargets(0, nullptr, nullptr);
        target_->Release();
        target_ = nullptr;
        if (FAILED(swapChain_->ResizeBuffers(0, UINT(width), UINT(height), DXGI_FORMAT_UNKNOWN, 0)))
            return false;
        width_ = width;
        height_ = height;
        return createTarget();
    }

    bool resetWhileHolding() override {
        // A reference to the back buffer itself (Wine lets a view pass); on
        // failure target_ stays usable.
        ID3D10Texture2D* buffer = nullptr;
        if (FAILED(swapChain_->GetBuffer(0, __uuidof(ID3D10Texture2D), reinterpret_cast<void**>(&buffer))))
            return false;
        const HRESULT hr = swapChain_->ResizeBuffers(0, UINT(width_), UINT(height_), DXGI_FORMAT_UNKNOWN, 0);
        buffer->Release();
        if (FAILED(hr)) return false;
        target_->Release();
        target_ = nullptr;
        return createTarget();
    }

    bool endOfFrameHooked() const override {
        void** methods = *reinterpret_cast<void***>(swapChain_);
        return startsWithJump(methods[kPresentSlot]);
    }

private:
    bool createTarget() {
        ID3D10Texture2D* buffer = nullptr;
        if (FAILED(swapChain_->GetBuffer(0, __uuidof(ID3D10Texture2D), reinterpret_cast<void**>(&buffer))))
            return false;
        const HRESULT hr = device_->CreateRenderTargetView(buffer, nullptr, &target_);
        buffer->Release();
        return SUCCEEDED(hr);
    }

    bool readBack(RgbImage& image) {
        ID3D10Texture2D* buffer = nullptr;
        ID3D10Texture2D* copy = nullptr;
        bool ok = false;
        if (SUCCEEDED(
                swapChain_->GetBuffer(0, __uuidof(ID3D10Texture2D), reinterpret_cast<void**>(&buffer)))) {
            D3D10_TEXTURE2D_DESC desc{};
            buffer->GetDesc(&desc);
            desc.Usage = D3D10_USAGE_STAGING;
            desc.BindFlags = 0;
            desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
            desc.MiscFlags = 0;
            D3D10_MAPPED_TEXTURE2D mapped{};
            if (SUCCEEDED(device_->CreateTexture2D(&desc, nullptr, &copy))) {
                device_->CopyResource(copy, buffer);
                if (SUCCEEDED(copy->Map(0, D3D10_MAP_READ, 0, &mapped))) {
                    image.width = int(desc.Width);
                    image.height = int(desc.Height);
                    image.pixels.resize(std::size_t(desc.Width) * desc.Height * 3);
                    for (UINT y = 0; y < desc.Height; ++y) {
                        const auto* row = static_cast<const unsigned char*>(mapped.pData) +
                                          std::size_t(mapped.RowPitch) * y;
                        unsigned char* out = image.pixels.data() + std::size_t(desc.Width) * 3 * y;
                        for (UINT x = 0; x < desc.Width; ++x) {  // R8G8B8A8
                            out[x * 3 + 0] = row[x * 4 + 0];
                            out[x * 3 + 1] = row[x * 4 + 1];
                            out[x * 3 + 2] = row[x * 4 + 2];
                        }
                    }
                    copy->Unmap(0);
                    ok = true;
                }
            }
        }
        if (copy) copy->Release();
        if (buffer) buffer->Release();
        return ok;
    }

    ID3D10Device* device_ = nullptr;
    IDXGISwapChain* swapChain_ = nullptr;
    ID3D10RenderTargetView* target_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

std::unique_ptr<FrameRenderer> makeD3D10Renderer() { return std::make_unique<D3D10Renderer>(); }
