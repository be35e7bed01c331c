#pragma once
// What the stand-in game draws, ended the way each build of the game ends its
// frames, with read-backs of the finished frame, of a pass's texture or of
// the second window's frame. A frame is, in this order:
//
// - with a second window: that window's frame, cleared to the clear colour
//   and presented (Direct3D 9: an additional swap chain of the device, with
//   its own scene; Direct3D 10: a second swap chain of the device);
// - Direct3D 9: each render-target pass (a scene into a D3DPOOL_DEFAULT
//   render-target texture the size of the back buffer, cleared to
//   kPassColor), then the back buffer's scene, then Present;
// - Direct3D 10: the back buffer cleared, then each pass (its texture bound
//   and cleared to kPassColor; the last one stays bound), then Present.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "png_writer.h"

constexpr std::uint32_t kPassColor = 0x804020;  // RRGGBB
constexpr int kFrameImage = 0;
constexpr int kSecondWindowImage = -1;

struct RendererSetup {
    HWND window = nullptr;
    int width = 0;
    int height = 0;
    int passes = 0;
    HWND secondWindow = nullptr;  // null: no second window
    int secondWidth = 0;
    int secondHeight = 0;
};

// One image a frame reads back: kFrameImage, a pass (1 to N) or kSecondWindowImage.
struct FrameCapture {
    int source = kFrameImage;
    RgbImage image;
};

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual bool create(const RendererSetup& setup, std::string& error) = 0;
    // Draws one frame with the back buffer cleared to 0xRRGGBB and fills the
    // captures' images (an image that cannot be read stays empty).
    virtual bool frame(std::uint32_t clearColor, std::vector<FrameCapture>& captures) = 0;
    // Direct3D 9 device reset or Direct3D 10 buffer resize, to the given size.
    virtual bool reset(int width, int height) = 0;
    // The same call at the current size while the game still holds what it
    // must release first (Direct3D 9: a texture in D3DPOOL_DEFAULT; Direct3D
    // 10: a reference to the back buffer), as a game with that fault does;
    // true if the call succeeded all the same.
    virtual bool resetWhileHolding() = 0;
    // Releases the device (Direct3D 10: the swap chains and the device) and
    // makes a new one on the same window, as a game does on a display-mode
    // change. One reference to the old device is kept until
    // releaseOldDevice().
    virtual bool recreate(std::string& error) = 0;
    // Releases the reference kept by recreate() and returns what that Release
    // returned (0: nothing else held the old device); -1 when none was kept.
    virtual long releaseOldDevice() = 0;
    // True when the end-of-frame method now starts with a jump (a hook).
    virtual bool endOfFrameHooked() const = 0;
};

std::unique_ptr<FrameRenderer> makeD3D9Renderer();
std::unique_ptr<FrameRenderer> makeD3D10Renderer();

// First byte of a method is a near or short jump.
inline bool startsWithJump(const void* code) {
    const auto first = *static_cast<const volatile unsigned char*>(code);
    return first == 0xE9 || first == 0xEB;
}

// A capture of that source is wanted.
inline RgbImage* wanted(std::vector<FrameCapture>& captures, int source) {
    for (FrameCapture& capture : captures)
        if (capture.source == source) return &capture.image;
    return nullptr;
}
