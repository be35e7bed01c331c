#pragma once
// Direct3D 10: the swap chain's back buffer as the render target while the
// overlay draws. At Present a game may have anything bound (the texture of a
// last render pass, or nothing); when that is not the back buffer, a view of
// the back buffer is bound for the overlay's draw and the game's own render
// target and depth view are put back afterwards. When the back buffer is
// bound already nothing is changed.

#include <d3d10.h>
#include <dxgi.h>

class BackBufferTarget {
public:
    BackBufferTarget(ID3D10Device* device, IDXGISwapChain* swapChain);
    ~BackBufferTarget();
    BackBufferTarget(const BackBufferTarget&) = delete;
    BackBufferTarget& operator=(const BackBufferTarget&) = delete;

    // False when the back buffer cannot be drawn into (no swap chain, or no
    // view can be made of its format): nothing is bound then.
    bool ready() const { return ready_; }

private:
    ID3D10Device* device_;
    ID3D10RenderTargetView* gameTarget_ = nullptr;
    ID3D10DepthStencilView* gameDepth_ = nullptr;
    ID3D10RenderTargetView* ownTarget_ = nullptr;
    bool ready_ = false;
};
