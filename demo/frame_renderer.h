#pragma once
// What the stand-in game draws: a cleared frame per call, ended the way each
// build of the game ends its frames (Direct3D 9 EndScene then Present, or
// Direct3D 10 Present), with an optional read-back of the finished frame.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "png_writer.h"

class FrameRenderer {
public:
    virtual ~FrameRenderer() = default;
    virtual bool create(HWND window, int width, int height, std::string& error) = 0;
    // Clears to 0xRRGGBB and ends the frame; fills capture when given, with
    // the frame as it is presented.
    virtual bool frame(std::uint32_t clearColor, RgbImage* capture) = 0;
    // Direct3D 9 device reset or Direct3D 10 buffer resize, to the given size.
    virtual bool reset(int width, int height) = 0;
    // The same call at the current size while the game still holds what it
    // must release first (Direct3D 9: a texture in D3DPOOL_DEFAULT; Direct3D
    // 10: a reference to the back buffer), as a game with that fault does;
    // true if the call succeeded all the same.
    virtual bool resetWhileHolding() = 0;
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
