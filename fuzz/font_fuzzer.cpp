// Every file that passes the font check is safe for Dear ImGui's TrueType
// reader: stb_truetype, driven as Dear ImGui's font loader drives it (font
// offset, init, scale, vertical metrics, the character map for every code
// point of the basic plane, each glyph's box, advance and outline, and a
// rasterised bitmap), never reads outside the file under AddressSanitizer.
//
// The reader is compiled here from Dear ImGui's copy with its assertions off,
// as in the plug-in's release build: an assertion marks input the reader
// does not support, not a memory fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "overlay/font_file_check.h"

#define STBTT_STATIC
#define STBTT_assert(x) ((void)0)
#define STB_TRUETYPE_IMPLEMENTATION
#include <imstb_truetype.h>

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Rasterises one glyph as Dear ImGui does, at a subtitle's largest size.
void rasterise(const stbtt_fontinfo& info, int glyph, float scale) {
    const int oversampleH = 2, oversampleV = 1;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&info, glyph, scale * oversampleH, scale * oversampleV, 0, 0, &x0, &y0,
                                    &x1, &y1);
    if (x0 == x1 || y0 == y1) return;
    const int w = x1 - x0 + oversampleH - 1, h = y1 - y0 + oversampleV - 1;
    require(w > 0 && h > 0 && w <= 1 << 14 && h <= 1 << 14);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    float subX = 0, subY = 0;
    stbtt_MakeGlyphBitmapSubpixelPrefilter(&info, pixels.data(), w, h, w, scale * oversampleH,
                                           scale * oversampleV, 0, 0, oversampleH, oversampleV, &subX, &subY,
                                           glyph);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!fontFileProblem(std::string_view(reinterpret_cast<const char*>(data), size)).empty()) return 0;

    // An exact-size copy, so that a read past its end is caught.
    std::unique_ptr<unsigned char[]> font(new unsigned char[size]);
    std::memcpy(font.get(), data, size);

    const int offset = stbtt_GetFontOffsetForIndex(font.get(), 0);
    require(offset >= 0);
    stbtt_fontinfo info;
    require(stbtt_InitFont(&info, font.get(), offset) == 1);
    const float scale = stbtt_ScaleForPixelHeight(&info, 120.0f);  // 30 px at font scale 4
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);

    std::vector<int> drawn;
    for (int c = 0; c <= 0xFFFF; ++c) {
        const int glyph = stbtt_FindGlyphIndex(&info, c);
        require(glyph >= 0 && glyph < info.numGlyphs);
        if (glyph != 0 && drawn.size() < 8) drawn.push_back(glyph);
    }
    for (int glyph = 0; glyph < info.numGlyphs; ++glyph) {
        int advance = 0, bearing = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance, &bearing);
        stbtt_GetGlyphBox(&info, glyph, &x0, &y0, &x1, &y1);
        stbtt_vertex* vertices = nullptr;
        stbtt_GetGlyphShape(&info, glyph, &vertices);
        stbtt_FreeShape(&info, vertices);
    }
    drawn.push_back(0);
    for (const int glyph : drawn) rasterise(info, glyph, scale);
    return 0;
}
