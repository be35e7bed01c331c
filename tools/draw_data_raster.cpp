/*
 * Draws Dear ImGui draw data into an RGB image in software. rasterizeDrawData walks every draw
 * list's commands. For each command it cuts the clip rectangle to whole framebuffer pixels,
 * intersects it with the image's rectangle in display pixels, finds the texture and passes each
 * index triple to fillTriangle. fillTriangle scans the triangle's clipped bounding box and tests
 * pixel centres with edge functions. It interpolates UV and colour by barycentric weights, samples
 * through sampleBilinear and texel, and blends over the existing pixel. Target carries the image
 * and its display origin, so display coordinates turn into buffer offsets.
 */
#include "draw_data_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

struct Rgba {
    float r, g, b, a;
};

// One texel as 0..1 components.
Rgba texel(const ImTextureData& texture, int x, int y) {
    // Clamping gives the clamped edges: on a texture 4 wide, a neighbour at x = 4 reads column 3
    // and x = -1 reads column 0.
    x = std::clamp(x, 0, texture.Width - 1);
    y = std::clamp(y, 0, texture.Height - 1);
    // The offset is row-major and is worked out in size_t, so a large texture does not overflow
    // int.
    const unsigned char* p =
        texture.Pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.Width) +
                          static_cast<std::size_t>(x)) *
                             static_cast<std::size_t>(texture.BytesPerPixel);
    constexpr float k = 1.0f / 255.0f;
    // Alpha8 holds one byte per texel, read as white with that alpha so only the vertex colour
    // tints. Every other format is read as four bytes R, G, B, A.
    if (texture.Format == ImTextureFormat_Alpha8) return {1.0f, 1.0f, 1.0f, p[0] * k};
    return {p[0] * k, p[1] * k, p[2] * k, p[3] * k};
}

Rgba sampleBilinear(const ImTextureData* texture, float u, float v) {
    // With no texture or no pixels the sample is opaque white, so the vertex colour is drawn
    // unchanged.
    if (texture == nullptr || texture->Pixels == nullptr) return {1.0f, 1.0f, 1.0f, 1.0f};
    // The half texel moves UV onto texel centres. With Width 4, u = 0.25 gives x = 0.5, x0 = 0 and
    // wx = 0.5: texels 0 and 1 in equal parts.
    const float x = u * static_cast<float>(texture->Width) - 0.5f;
    const float y = v * static_cast<float>(texture->Height) - 0.5f;
    // floor, not truncation, so u near 0 gives x0 = -1, and clamping then makes both columns
    // column 0.
    const float fx0 = std::floor(x), fy0 = std::floor(y);
    const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
    const float wx = x - fx0, wy = y - fy0;
    const Rgba a = texel(*texture, x0, y0), b = texel(*texture, x0 + 1, y0);
    const Rgba c = texel(*texture, x0, y0 + 1), d = texel(*texture, x0 + 1, y0 + 1);
    // Lerps along x on the top and bottom rows, then between the rows along y.
    auto mix = [&](float pa, float pb, float pc, float pd) {
        const float top = pa + (pb - pa) * wx;
        const float bottom = pc + (pd - pc) * wx;
        return top + (bottom - top) * wy;
    };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b),
            mix(a.a, b.a, c.a, d.a)};
}

Rgba unpackColour(ImU32 colour) {
    constexpr float k = 1.0f / 255.0f;
    // The IM_COL32 shifts follow whatever byte order Dear ImGui's configuration packs into ImU32.
    return {static_cast<float>((colour >> IM_COL32_R_SHIFT) & 0xFF) * k,
            static_cast<float>((colour >> IM_COL32_G_SHIFT) & 0xFF) * k,
            static_cast<float>((colour >> IM_COL32_B_SHIFT) & 0xFF) * k,
            static_cast<float>((colour >> IM_COL32_A_SHIFT) & 0xFF) * k};
}

std::uint8_t toByte(float value) {
    // Clamps, then rounds to the nearest value: 0.5 becomes 127.5 + 0.5, stored as 128.
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Pixels [x0, x1) x [y0, y1) of the display.
struct PixelRect {
    int x0, y0, x1, y1;
};

// An edge's top-left rule: a pixel centre exactly on the edge belongs to the
// triangle only for a top edge (horizontal, the triangle below it) or a left
// edge. With `ax, ay` to `bx, by` in clockwise order on screen (y down).
bool isTopLeft(float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // Example: for (0,0), (10,0), (0,10), the edge (0,0)→(10,0) is a top edge, (0,10)→(0,0) is a
    // left edge (dy < 0), and the slanted edge (dy > 0) is neither.
    return (dy == 0.0f && dx > 0.0f) || dy < 0.0f;
}

// The image and the display pixel that its pixel (0, 0) stands for.
struct Target {
    RgbImage& image;
    int originX, originY;
};

void fillTriangle(const ImDrawVert& v0In, const ImDrawVert& v1In, const ImDrawVert& v2In,
                  const ImTextureData* texture, const PixelRect& clip, Target& target) {
    const ImDrawVert* v[3] = {&v0In, &v1In, &v2In};
    // Twice the signed area (a cross product). It is positive when the order is clockwise on
    // screen, such as 100 for (0,0), (10,0), (0,10).
    float area = (v[1]->pos.x - v[0]->pos.x) * (v[2]->pos.y - v[0]->pos.y) -
                 (v[2]->pos.x - v[0]->pos.x) * (v[1]->pos.y - v[0]->pos.y);
    if (area == 0.0f) return;
    if (area < 0.0f) {  // make the order clockwise on screen (y down), as the rule above expects
        std::swap(v[1], v[2]);
        area = -area;
    }
    const float minX = std::min({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x});
    const float maxX = std::max({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x});
    const float minY = std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y});
    const float maxY = std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y});
    // The box is widened by half a pixel and rounded outward, then cut to the clip, which already
    // lies inside the image. Extra pixels are rejected by the edge test. For minX 3.2 the scan
    // starts at 2, whose centre 2.5 fails.
    const int x0 = std::max(clip.x0, static_cast<int>(std::floor(minX - 0.5f)));
    const int x1 = std::min(clip.x1, static_cast<int>(std::ceil(maxX + 0.5f)));
    const int y0 = std::max(clip.y0, static_cast<int>(std::floor(minY - 0.5f)));
    const int y1 = std::min(clip.y1, static_cast<int>(std::ceil(maxY + 0.5f)));
    if (x0 >= x1 || y0 >= y1) return;

    // Edge i runs from vertex i+1 to vertex i+2; its function is the weight of vertex i.
    bool topLeft[3];
    for (int i = 0; i < 3; ++i) {
        const ImDrawVert* a = v[(i + 1) % 3];
        const ImDrawVert* b = v[(i + 2) % 3];
        topLeft[i] = isTopLeft(a->pos.x, a->pos.y, b->pos.x, b->pos.y);
    }
    const Rgba c[3] = {unpackColour(v[0]->col), unpackColour(v[1]->col), unpackColour(v[2]->col)};
    // When all three colours are equal, c[0] is used directly and nothing is interpolated.
    const bool flatColour = v[0]->col == v[1]->col && v[1]->col == v[2]->col;
    // The three edge values add up to area, so scaling by this makes the weights add up to 1.
    const float inverseArea = 1.0f / area;

    for (int y = y0; y < y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        for (int x = x0; x < x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            float w[3];
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i) {
                const ImDrawVert* a = v[(i + 1) % 3];
                const ImDrawVert* b = v[(i + 2) % 3];
                // The cross product of the edge a→b with a→centre. At vertex i it equals area, so
                // w[i] / area is vertex i's weight. It is positive inside for clockwise order.
                w[i] = (b->pos.x - a->pos.x) * (py - a->pos.y) - (b->pos.y - a->pos.y) * (px - a->pos.x);
                // A centre exactly on an edge shared by two triangles counts for just one of them,
                // so blended shared edges are not drawn twice. The loop stops at the first failing
                // edge.
                inside = w[i] > 0.0f || (w[i] == 0.0f && topLeft[i]);
            }
            if (!inside) continue;
            const float b0 = w[0] * inverseArea, b1 = w[1] * inverseArea, b2 = w[2] * inverseArea;
            const float u = b0 * v[0]->uv.x + b1 * v[1]->uv.x + b2 * v[2]->uv.x;
            const float t = b0 * v[0]->uv.y + b1 * v[1]->uv.y + b2 * v[2]->uv.y;
            const Rgba tex = sampleBilinear(texture, u, t);
            Rgba col = c[0];
            if (!flatColour) {
                col = {b0 * c[0].r + b1 * c[1].r + b2 * c[2].r, b0 * c[0].g + b1 * c[1].g + b2 * c[2].g,
                       b0 * c[0].b + b1 * c[1].b + b2 * c[2].b, b0 * c[0].a + b1 * c[1].a + b2 * c[2].a};
            }
            // Transparent pixels are skipped, because blending with alpha 0 leaves the destination
            // as it is.
            const float alpha = tex.a * col.a;
            if (alpha <= 0.0f) continue;
            // Display coordinates minus the origin give the image pixel, at three bytes per pixel.
            // The clip keeps x and y inside the image.
            std::uint8_t* out = &target.image.pixels[(static_cast<std::size_t>(y - target.originY) *
                                                          static_cast<std::size_t>(target.image.width) +
                                                      static_cast<std::size_t>(x - target.originX)) *
                                                     3];
            const float src[3] = {tex.r * col.r, tex.g * col.g, tex.b * col.b};
            for (int k = 0; k < 3; ++k) {
                const float dst = static_cast<float>(out[k]) / 255.0f;
                // Source alpha over inverse source alpha. Only RGB is kept. Source 1 over
                // destination 0 at alpha 0.5 gives 0.5, stored as 128.
                out[k] = toByte(src[k] * alpha + dst * (1.0f - alpha));
            }
        }
    }
}

// Prefers the texture data pointer in the reference. Otherwise it searches the current context's
// platform textures for a matching ID. nullptr makes sampling white.
const ImTextureData* textureOf(const ImDrawCmd& command) {
    if (command.TexRef._TexData != nullptr) return command.TexRef._TexData;
    for (ImTextureData* texture : ImGui::GetPlatformIO().Textures)
        if (texture->GetTexID() == command.TexRef._TexID) return texture;
    return nullptr;
}

}  // namespace

void rasterizeDrawData(const ImDrawData& drawData, RgbImage& image, int originX, int originY) {
    Target target{image, originX, originY};
    const PixelRect imageRect{originX, originY, originX + image.width, originY + image.height};
    const ImVec2 displayPos = drawData.DisplayPos;
    const ImVec2 scale = drawData.FramebufferScale;
    for (const ImDrawList* list : drawData.CmdLists) {
        for (const ImDrawCmd& command : list->CmdBuffer) {
            // User callbacks are skipped, not run.
            if (command.UserCallback != nullptr || command.ElemCount == 0) continue;
            // As the backend's scissor rectangle: float corners truncated to whole pixels.
            const PixelRect scissor{static_cast<int>((command.ClipRect.x - displayPos.x) * scale.x),
                                    static_cast<int>((command.ClipRect.y - displayPos.y) * scale.y),
                                    static_cast<int>((command.ClipRect.z - displayPos.x) * scale.x),
                                    static_cast<int>((command.ClipRect.w - displayPos.y) * scale.y)};
            const PixelRect clip{std::max(scissor.x0, imageRect.x0), std::max(scissor.y0, imageRect.y0),
                                 std::min(scissor.x1, imageRect.x1), std::min(scissor.y1, imageRect.y1)};
            if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) continue;
            const ImTextureData* texture = textureOf(command);
            // `i + 2 < ElemCount` drops a trailing partial triple.
            for (unsigned int i = 0; i + 2 < command.ElemCount; i += 3) {
                const ImDrawIdx* index = &list->IdxBuffer[static_cast<int>(command.IdxOffset + i)];
                // The indices are relative to the command's VtxOffset.
                const ImDrawVert* base = &list->VtxBuffer[static_cast<int>(command.VtxOffset)];
                fillTriangle(base[index[0]], base[index[1]], base[index[2]], texture, clip, target);
            }
        }
    }
}
