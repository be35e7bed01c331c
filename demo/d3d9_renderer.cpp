// Frames of the Direct3D 9 build (see frame_renderer.h). Images are read
// between the scenes and Present, where the overlay that a hook on EndScene
// draws is already in the back buffer.
#include <d3d9.h>

#include <vector>

#include "frame_renderer.h"

namespace {

// Index into the device's method table whose entry endOfFrameHooked hands to startsWithJump.
constexpr int kEndSceneSlot = 42;

// Packs 0xRRGGBB into an opaque ARGB value, so 0x3C78B4 becomes 0xFF3C78B4.
D3DCOLOR colorOf(std::uint32_t rgb) { return D3DCOLOR_XRGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }

template <class T>
void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// A Direct3D 9 FrameRenderer: one device plus "extras", namely the pass render-target textures and
// an optional additional swap chain. resetDevice destroys the extras and rebuilds them around
// every Reset. oldDevice_ retains a replaced device for releaseOldDevice.
class D3D9Renderer : public FrameRenderer {
public:
    // The extras belong to device_, so they are released before it, and the IDirect3D9 object goes
    // last.
    ~D3D9Renderer() override {
        releaseExtras();
        release(device_);
        release(d3d_);
    }

    bool create(const RendererSetup& setup, std::string& error) override {
        setup_ = setup;
        d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d_) {
            error = "Direct3DCreate9 failed";
            return false;
        }
        // params_ is kept so that reset can change only the size and pass the rest to Reset
        // unchanged.
        params_ = parametersFor(setup.window, setup.width, setup.height);
        return createDevice(error);
    }

    bool frame(std::uint32_t clearColor, std::vector<FrameCapture>& captures) override {
        if (device_->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
            // A failed Reset left the device waiting for another: nothing is
            // drawn or presented (Wine's d3d9 does not survive a Clear or
            // Present then, followed by a Reset), but the scene still ends,
            // so that an EndScene hook meets the device in that state.
            device_->BeginScene();
            device_->EndScene();
            return false;
        }
        bool ok = true;
        // The second chain's buffer is cleared, read and presented inside this block, before any
        // pass or the main back buffer is drawn.
        if (second_) {
            IDirect3DSurface9* secondBuffer = nullptr;
            second_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &secondBuffer);
            scene(secondBuffer, clearColor);
            if (RgbImage* image = wanted(captures, kSecondWindowImage))
                ok = readBack(secondBuffer, *image) && ok;
            ok = SUCCEEDED(second_->Present(nullptr, nullptr, nullptr, nullptr, 0)) && ok;
            release(secondBuffer);
        }
        // Passes are cleared with kPassColor, while the back buffer and the second window use
        // clearColor.
        for (IDirect3DSurface9* pass : passSurfaces_) scene(pass, kPassColor);
        IDirect3DSurface9* backBuffer = nullptr;
        device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
        scene(backBuffer, clearColor);
        if (RgbImage* image = wanted(captures, kFrameImage)) ok = readBack(backBuffer, *image) && ok;
        // Capture ids 1 to N map to passSurfaces_[0] to passSurfaces_[N-1].
        for (std::size_t pass = 0; pass < passSurfaces_.size(); ++pass)
            if (RgbImage* image = wanted(captures, int(pass) + 1))
                ok = readBack(passSurfaces_[pass], *image) && ok;
        release(backBuffer);
        // Present is on the left of &&, so it runs even when a capture failed.
        return SUCCEEDED(device_->Present(nullptr, nullptr, nullptr, nullptr)) && ok;
    }

    bool reset(int width, int height) override {
        // Only the size changes, so window, format and interval stay as they were at creation.
        params_.BackBufferWidth = UINT(width);
        params_.BackBufferHeight = UINT(height);
        return resetDevice();
    }

    // Keeps a D3DPOOL_DEFAULT texture alive across Reset, which Direct3D 9 refuses. This leaves
    // the device in the not-reset state that frame checks for. The texture is released after the
    // attempt either way.
    bool resetWhileHolding() override {
        IDirect3DTexture9* texture = nullptr;
        if (FAILED(device_->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr)))
            return false;
        const bool ok = resetDevice();
        texture->Release();
        return ok;
    }

    // The extras are released before the old device is retained, so it holds none of them. The new
    // device is created from the same params_.
    bool recreate(std::string& error) override {
        releaseExtras();
        release(oldDevice_);
        oldDevice_ = device_;
        oldDevice_->AddRef();
        release(device_);
        return createDevice(error);
    }

    // Returns -1 when nothing is retained, otherwise the count reported by Release.
    long releaseOldDevice() override {
        if (!oldDevice_) return -1;
        const long left = long(oldDevice_->Release());
        oldDevice_ = nullptr;
        return left;
    }

    bool endOfFrameHooked() const override {
        // Reads the method table through the device's first pointer, so device_ must exist.
        void** methods = *reinterpret_cast<void***>(device_);
        return startsWithJump(methods[kEndSceneSlot]);
    }

private:
    static D3DPRESENT_PARAMETERS parametersFor(HWND window, int width, int height) {
        D3DPRESENT_PARAMETERS params{};
        params.Windowed = TRUE;
        // A discard swap effect with immediate presentation, on an XRGB back buffer.
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.BackBufferWidth = UINT(width);
        params.BackBufferHeight = UINT(height);
        params.BackBufferCount = 1;
        params.hDeviceWindow = window;
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return params;
    }

    // Creates a HAL device on the default adapter with software vertex processing. If createExtras
    // fails, device_ stays created.
    bool createDevice(std::string& error) {
        const HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, setup_.window,
                                              D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params_, &device_);
        if (FAILED(hr)) {
            error = "CreateDevice failed, hr " + std::to_string(long(hr));
            return false;
        }
        if (!createExtras()) {
            error = "render-target textures or the second swap chain failed";
            return false;
        }
        return true;
    }

    // The passes' textures and the second window's swap chain: both must be
    // released before a Reset.
    bool createExtras() {
        for (int pass = 0; pass < setup_.passes; ++pass) {
            IDirect3DTexture9* texture = nullptr;
            IDirect3DSurface9* surface = nullptr;
            // Pass textures take params_'s size, so after a reset they follow the new back-buffer
            // size. After a failure here, the textures made earlier stay in the vectors for
            // releaseExtras.
            if (FAILED(device_->CreateTexture(params_.BackBufferWidth, params_.BackBufferHeight, 1,
                                              D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                              &texture, nullptr)))
                return false;
            // The surface holds its own reference to level 0 and is released separately in
            // releaseExtras.
            texture->GetSurfaceLevel(0, &surface);
            passTextures_.push_back(texture);
            passSurfaces_.push_back(surface);
        }
        if (setup_.secondWindow) {
            D3DPRESENT_PARAMETERS params =
                parametersFor(setup_.secondWindow, setup_.secondWidth, setup_.secondHeight);
            if (FAILED(device_->CreateAdditionalSwapChain(&params, &second_))) return false;
        }
        return true;
    }

    void releaseExtras() {
        for (IDirect3DSurface9*& surface : passSurfaces_) release(surface);
        for (IDirect3DTexture9*& texture : passTextures_) release(texture);
        passSurfaces_.clear();
        passTextures_.clear();
        release(second_);
    }

    // After a failed Reset the extras stay released and the vectors empty, so frame draws no
    // passes and no second window until a later reset succeeds.
    bool resetDevice() {
        releaseExtras();
        if (FAILED(device_->Reset(&params_))) return false;
        return createExtras();
    }

    // Clear runs outside the scene. The empty BeginScene/EndScene pair gives each target one
    // EndScene call.
    void scene(IDirect3DSurface9* target, std::uint32_t color) {
        device_->SetRenderTarget(0, target);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, colorOf(color), 1.0f, 0);
        device_->BeginScene();
        device_->EndScene();
    }

    // GetRenderTargetData copies the render target into a system-memory surface of the same size
    // and format, which is then locked read-only. Rows are located by Pitch. A null surface or any
    // failing step leaves image untouched and returns false.
    bool readBack(IDirect3DSurface9* surface, RgbImage& image) {
        IDirect3DSurface9* copy = nullptr;
        bool ok = false;
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        if (surface && SUCCEEDED(surface->GetDesc(&desc)) &&
            SUCCEEDED(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                           D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
            SUCCEEDED(device_->GetRenderTargetData(surface, copy)) &&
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
        release(copy);
        return ok;
    }

    RendererSetup setup_;
    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    // Extra reference taken by recreate. It is dropped by releaseOldDevice, the next recreate or
    // the destructor.
    IDirect3DDevice9* oldDevice_ = nullptr;
    // Present parameters of the main device. reset edits the size here before each Reset.
    D3DPRESENT_PARAMETERS params_{};
    std::vector<IDirect3DTexture9*> passTextures_;
    std::vector<IDirect3DSurface9*> passSurfaces_;
    IDirect3DSwapChain9* second_ = nullptr;
};

}  // namespace

std::unique_ptr<FrameRenderer> makeD3D9Renderer() { return std::make_unique<D3D9Renderer>(); }
