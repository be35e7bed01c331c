// Frames of the Direct3D 10 build (see frame_renderer.h). A hook on Present
// draws the overlay inside it, so images are read after Present; the
// sequential swap effect keeps the presented buffer's contents.
#include <d3d10.h>
#include <dxgi.h>

#include <vector>

#include "frame_renderer.h"

namespace {

// Index into the swap chain's method table. endOfFrameHooked hands the entry at this index to
// startsWithJump.
constexpr int kPresentSlot = 8;

// Releases a held COM object and always nulls the pointer, so a second call or a null pointer does
// nothing. Every teardown path relies on this.
template <class T>
void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Splits 0xRRGGBB into the normalised floats that ClearRenderTargetView takes. For example,
// 0x3C78B4 gives 60/255, 120/255 and 180/255 (about 0.235, 0.471 and 0.706), with alpha 1.
void colorOf(std::uint32_t rgb, float (&color)[4]) {
    color[0] = float(rgb >> 16) / 255.0f;
    color[1] = float((rgb >> 8) & 0xFF) / 255.0f;
    color[2] = float(rgb & 0xFF) / 255.0f;
    color[3] = 1.0f;
}

// Both the main window and the second window use this windowed, single-sample, one-buffer RGBA8
// description.
DXGI_SWAP_CHAIN_DESC swapChainDesc(HWND window, int width, int height) {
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
    return desc;
}

// A Direct3D 10 FrameRenderer: one device owns the main swap chain, optional pass textures at the
// setup size, and an optional second swap chain on the same device. oldDevice_ holds an extra
// reference to a replaced device until releaseOldDevice reports the count left.
class D3D10Renderer : public FrameRenderer {
public:
    // releaseAll drops device_ and everything made from it. oldDevice_ has its own reference, so
    // it is released separately.
    ~D3D10Renderer() override {
        releaseAll();
        release(oldDevice_);
    }

    // width_ and height_ start at the setup size and afterwards follow reset. The pass textures
    // and the second window keep the setup sizes.
    bool create(const RendererSetup& setup, std::string& error) override {
        setup_ = setup;
        width_ = setup.width;
        height_ = setup.height;
        return createAll(error);
    }

    // The second window is cleared and presented first. Then the main target and each pass are
    // cleared and the main chain is presented. Every capture is read after its Present. ok
    // collects every failure without stopping at the first one.
    bool frame(std::uint32_t clearColor, std::vector<FrameCapture>& captures) override {
        float color[4];
        colorOf(clearColor, color);
        bool ok = true;
        if (second_) {
            bind(secondTarget_, setup_.secondWidth, setup_.secondHeight);
            device_->ClearRenderTargetView(secondTarget_, color);
            ok = SUCCEEDED(second_->Present(0, 0)) && ok;
            if (RgbImage* image = wanted(captures, kSecondWindowImage))
                ok = readBackBuffer(second_, *image) && ok;
        }
        bind(target_, width_, height_);
        device_->ClearRenderTargetView(target_, color);
        float passColor[4];
        colorOf(kPassColor, passColor);
        // Passes are bound at the setup size rather than width_ and height_, since their textures
        // are never resized.
        for (ID3D10RenderTargetView* pass : passTargets_) {
            bind(pass, setup_.width, setup_.height);
            device_->ClearRenderTargetView(pass, passColor);
        }
        ok = SUCCEEDED(swapChain_->Present(0, 0)) && ok;
        if (RgbImage* image = wanted(captures, kFrameImage)) ok = readBackBuffer(swapChain_, *image) && ok;
        // Capture ids 1 to N map to pass indexes 0 to N-1, so id 2 reads passTextures_[1].
        for (std::size_t pass = 0; pass < passTextures_.size(); ++pass)
            if (RgbImage* image = wanted(captures, int(pass) + 1))
                ok = readBack(passTextures_[pass], *image) && ok;
        return ok;
    }

    // The only view of the back buffer is unbound and released before ResizeBuffers, which needs
    // no outstanding buffer references. A count of 0 and the UNKNOWN format keep the buffer count
    // and format. On failure target_ is left null.
    bool reset(int width, int height) override {
        device_->OMSetRenderTargets(0, nullptr, nullptr);
        release(target_);
        if (FAILED(swapChain_->ResizeBuffers(0, UINT(width), UINT(height), DXGI_FORMAT_UNKNOWN, 0)))
            return false;
        width_ = width;
        height_ = height;
        return createTarget(swapChain_, target_);
    }

    bool resetWhileHolding() override {
        // A reference to the back buffer itself (Wine lets a view pass); on
        // failure target_ stays usable.
        ID3D10Texture2D* buffer = nullptr;
        if (FAILED(swapChain_->GetBuffer(0, __uuidof(ID3D10Texture2D), reinterpret_cast<void**>(&buffer))))
            return false;
        // The resize runs at the current size while buffer still holds a reference. target_ is
        // replaced only if ResizeBuffers succeeds anyway.
        const HRESULT hr = swapChain_->ResizeBuffers(0, UINT(width_), UINT(height_), DXGI_FORMAT_UNKNOWN, 0);
        buffer->Release();
        if (FAILED(hr)) return false;
        release(target_);
        return createTarget(swapChain_, target_);
    }

    // A previously retained device is dropped first, so at most one is kept. The current device
    // gets one extra reference before releaseAll releases device_'s own, and then a fresh device
    // and swap chain are built.
    bool recreate(std::string& error) override {
        release(oldDevice_);
        oldDevice_ = device_;
        oldDevice_->AddRef();
        releaseAll();
        return createAll(error);
    }

    // Returns the count reported by Release, or -1 when no device is retained. A retained device
    // with no other holders reports 0.
    long releaseOldDevice() override {
        if (!oldDevice_) return -1;
        const long left = long(oldDevice_->Release());
        oldDevice_ = nullptr;
        return left;
    }

    // Reads the method table through the swap chain's first pointer, so swapChain_ must already
    // exist.
    bool endOfFrameHooked() const override {
        void** methods = *reinterpret_cast<void***>(swapChain_);
        return startsWithJump(methods[kPresentSlot]);
    }

private:
    // Builds the device and swap chain on the default hardware adapter, then the main view,
    // setup_.passes pass textures and the second chain if one is asked for. Anything made before a
    // failure stays in the members for releaseAll or the destructor to free.
    bool createAll(std::string& error) {
        DXGI_SWAP_CHAIN_DESC desc = swapChainDesc(setup_.window, width_, height_);
        const HRESULT hr = D3D10CreateDeviceAndSwapChain(nullptr, D3D10_DRIVER_TYPE_HARDWARE, nullptr, 0,
                                                         D3D10_SDK_VERSION, &desc, &swapChain_, &device_);
        if (FAILED(hr)) {
            error = "D3D10CreateDeviceAndSwapChain failed, hr " + std::to_string(long(hr));
            return false;
        }
        if (!createTarget(swapChain_, target_)) {
            error = "render target view failed";
            return false;
        }
        for (int pass = 0; pass < setup_.passes; ++pass) {
            D3D10_TEXTURE2D_DESC texture{};
            texture.Width = UINT(setup_.width);
            texture.Height = UINT(setup_.height);
            texture.MipLevels = 1;
            texture.ArraySize = 1;
            texture.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
            texture.SampleDesc.Count = 1;
            texture.Usage = D3D10_USAGE_DEFAULT;
            texture.BindFlags = D3D10_BIND_RENDER_TARGET;
            ID3D10Texture2D* made = nullptr;
            ID3D10RenderTargetView* view = nullptr;
            if (FAILED(device_->CreateTexture2D(&texture, nullptr, &made)) ||
                FAILED(device_->CreateRenderTargetView(made, nullptr, &view))) {
                // Only made can exist here: view is produced only when CreateRenderTargetView
                // succeeds.
                release(made);
                error = "render-target texture failed";
                return false;
            }
            passTextures_.push_back(made);
            passTargets_.push_back(view);
        }
        if (setup_.secondWindow && !createSecond()) {
            error = "second swap chain failed";
            return false;
        }
        return true;
    }

    // A second swap chain of the same device, through the device's factory.
    bool createSecond() {
        IDXGIDevice* dxgiDevice = nullptr;
        IDXGIAdapter* adapter = nullptr;
        IDXGIFactory* factory = nullptr;
        // The && chain stops at the first failure, so the pointers it never reached stay null for
        // the release calls below.
        bool ok = SUCCEEDED(device_->QueryInterface(__uuidof(IDXGIDevice),
                                                    reinterpret_cast<void**>(&dxgiDevice))) &&
                  SUCCEEDED(dxgiDevice->GetAdapter(&adapter)) &&
                  SUCCEEDED(adapter->GetParent(__uuidof(IDXGIFactory), reinterpret_cast<void**>(&factory)));
        if (ok) {
            DXGI_SWAP_CHAIN_DESC desc =
                swapChainDesc(setup_.secondWindow, setup_.secondWidth, setup_.secondHeight);
            ok = SUCCEEDED(factory->CreateSwapChain(device_, &desc, &second_)) &&
                 createTarget(second_, secondTarget_);
        }
        // The three intermediate interfaces are released on every path. second_ holds its own
        // reference to the device.
        release(factory);
        release(adapter);
        release(dxgiDevice);
        return ok;
    }

    void releaseAll() {
        // ClearState unbinds every view from the pipeline before any is released. Views go before
        // their textures and swap chains, and the device goes last.
        if (device_) device_->ClearState();
        for (ID3D10RenderTargetView*& view : passTargets_) release(view);
        for (ID3D10Texture2D*& texture : passTextures_) release(texture);
        passTargets_.clear();
        passTextures_.clear();
        release(secondTarget_);
        release(second_);
        release(target_);
        release(swapChain_);
        release(device_);
    }

    // Buffer 0 is held only long enough to make the view. Its reference is dropped whether or not
    // the view was created.
    bool createTarget(IDXGISwapChain* swapChain, ID3D10RenderTargetView*& view) {
        ID3D10Texture2D* buffer = nullptr;
        if (FAILED(swapChain->GetBuffer(0, __uuidof(ID3D10Texture2D), reinterpret_cast<void**>(&buffer))))
            return false;
        const HRESULT hr = device_->CreateRenderTargetView(buffer, nullptr, &view);
        buffer->Release();
        return SUCCEEDED(hr);
    }

    void bind(ID3D10RenderTargetView* view, int width, int height) {
        // A single target with no depth buffer, a full-size viewport and a depth range of 0 to 1.
        D3D10_VIEWPORT viewport{0, 0, UINT(width), UINT(height), 0.0f, 1.0f};
        device_->OMSetRenderTargets(1, &view, nullptr);
        device_->RSSetViewports(1, &viewport);
    }

    bool readBackBuffer(IDXGISwapChain* swapChain, RgbImage& image) {
        ID3D10Texture2D* buffer = nullptr;
        if (FAILED(swapChain->GetBuffer(0, __uuidof(ID3D10Texture2D), reinterpret_cast<void**>(&buffer))))
            return false;
        const bool ok = readBack(buffer, image);
        buffer->Release();
        return ok;
    }

    // Copies through a CPU-readable staging twin of the texture (same size and format, no bind or
    // misc flags) and packs each RGBA row into RGB. Rows are located by RowPitch because mapped
    // rows may be padded: a width of 1920 gives 5760 output bytes per row from a source row of at
    // least 7680 bytes. On failure image is left untouched.
    bool readBack(ID3D10Texture2D* texture, RgbImage& image) {
        ID3D10Texture2D* copy = nullptr;
        bool ok = false;
        D3D10_TEXTURE2D_DESC desc{};
        texture->GetDesc(&desc);
        desc.Usage = D3D10_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D10_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        D3D10_MAPPED_TEXTURE2D mapped{};
        if (SUCCEEDED(device_->CreateTexture2D(&desc, nullptr, &copy))) {
            device_->CopyResource(copy, texture);
            if (SUCCEEDED(copy->Map(0, D3D10_MAP_READ, 0, &mapped))) {
                image.width = int(desc.Width);
                image.height = int(desc.Height);
                image.pixels.resize(std::size_t(desc.Width) * desc.Height * 3);
                for (UINT y = 0; y < desc.Height; ++y) {
                    const auto* row =
                        static_cast<const unsigned char*>(mapped.pData) + std::size_t(mapped.RowPitch) * y;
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
        release(copy);
        return ok;
    }

    RendererSetup setup_;
    ID3D10Device* device_ = nullptr;
    // Extra reference taken by recreate. It is dropped by releaseOldDevice, the next recreate or
    // the destructor.
    ID3D10Device* oldDevice_ = nullptr;
    IDXGISwapChain* swapChain_ = nullptr;
    // View of the main chain's buffer 0. It is null between reset's release and a successful
    // createTarget.
    ID3D10RenderTargetView* target_ = nullptr;
    // Parallel to passTargets_: index k of one belongs with index k of the other.
    std::vector<ID3D10Texture2D*> passTextures_;
    std::vector<ID3D10RenderTargetView*> passTargets_;
    IDXGISwapChain* second_ = nullptr;
    ID3D10RenderTargetView* secondTarget_ = nullptr;
    // Current main back-buffer size. reset changes it, and resetWhileHolding reuses it.
    int width_ = 0;
    int height_ = 0;
};

}  // namespace

// The returned object is empty. create must succeed before any other call, since the other methods
// use device_ without checking it.
std::unique_ptr<FrameRenderer> makeD3D10Renderer() { return std::make_unique<D3D10Renderer>(); }
