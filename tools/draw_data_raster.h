#pragma once
// Dear ImGui's draw data drawn into an 8-bit RGB image on the processor, as
// the Direct3D 9 renderer backend draws it on the graphics card: textured,
// vertex-coloured triangles, each draw command cut to its clip rectangle
// (whole pixels, as the backend's scissor rectangle truncates it), the
// texture sampled bilinearly with clamped edges, and blended source alpha
// over inverse source alpha. Pixel centres lie at half-pixel positions and
// edges follow the top-left rule, as on the card.
//
// Textures are read from Dear ImGui's own copies of their pixels
// (ImTextureData, RGBA32 or Alpha8), which it keeps while a context lives.

#include <imgui.h>

#include "png_writer.h"

// Draws `drawData` into `image`, whose pixel (0, 0) is display pixel
// (`originX`, `originY`): a band or a crop of the display can be drawn alone.
void rasterizeDrawData(const ImDrawData& drawData, RgbImage& image, int originX = 0, int originY = 0);
