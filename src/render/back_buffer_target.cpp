/*
 * While an object lives, the swap chain's first buffer is the bound render target: the game's view
 * is kept when it already targets that buffer, otherwise a new view is bound and later undone.
 */
#include "render/back_buffer_target.h"

namespace {

template <class T>
void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Whether the view's resource is the texture, compared as COM identities.
bool viewOf(ID3D10RenderTargetView* view, ID3D10Resource* texture) {
    if (!view) return false;
    ID3D10Resource* resource = nullptr;
    view->GetResource(&resource);
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    if (resource) resource->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&a));
    texture->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&b));
    // Compared as IUnknown since only that pointer is the same for one object; a missing resource
    // never matches.
    const bool same = a && a == b;
    release(a);
    release(b);
    release(resource);
    return same;
}

}  // namespace

BackBufferTarget::BackBufferTarget(ID3D10Device* device, IDXGISwapChain* swapChain) : device_(device) {
    if (!device || !swapChain) return;
    ID3D10Resource* backBuffer = nullptr;
    if (FAILED(swapChain->GetBuffer(0, __uuidof(ID3D10Resource), reinterpret_cast<void**>(&backBuffer))))
        return;
    // Holds references to the game's view and depth view, released in the destructor whatever path
    // the constructor took.
    device->OMGetRenderTargets(1, &gameTarget_, &gameDepth_);
    if (viewOf(gameTarget_, backBuffer)) {
        ready_ = true;
    } else if (SUCCEEDED(device->CreateRenderTargetView(backBuffer, nullptr, &ownTarget_))) {
        // Binds without depth; the game's depth view comes back with its target in the destructor.
        device->OMSetRenderTargets(1, &ownTarget_, nullptr);
        ready_ = true;
    }
    backBuffer->Release();
}

BackBufferTarget::~BackBufferTarget() {
    if (ownTarget_) {
        device_->OMSetRenderTargets(1, &gameTarget_, gameDepth_);
        release(ownTarget_);
    }
    release(gameTarget_);
    release(gameDepth_);
}
