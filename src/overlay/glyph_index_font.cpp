// The glyph-index font loader follows Dear ImGui's own stb_truetype loader
// (imgui_draw.cpp) step for step, with two differences: the glyph comes from
// the code point by subtraction, not from the character map, and the scale is
// the em's.
#include "overlay/glyph_index_font.h"

#include <imgui_internal.h>

#include <cstring>

#include "overlay/font_file_check.h"

// A private copy of stb_truetype (and of the rectangle packer it is declared
// with, unused): Dear ImGui keeps its own copies static.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <imstb_rectpack.h>
#define STBTT_malloc(x, u) ((void)(u), IM_ALLOC(x))
#define STBTT_free(x, u) ((void)(u), IM_FREE(x))
#define STBTT_assert(x) IM_ASSERT(x)
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <imstb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

struct SourceData {
    stbtt_fontinfo info;
    float emScale = 0;  // pixels per font unit at size 1
};

SourceData* sourceData(ImFontConfig* src) { return static_cast<SourceData*>(src->FontLoaderData); }

bool sourceInit(ImFontAtlas*, ImFontConfig* src) {
    auto* data = IM_NEW(SourceData)();
    const auto* bytes = static_cast<const unsigned char*>(src->FontData);
    const int offset = stbtt_GetFontOffsetForIndex(bytes, static_cast<int>(src->FontNo));
    if (offset < 0 || !stbtt_InitFont(&data->info, bytes, offset)) {
        IM_DELETE(data);
        return false;
    }
    data->emScale = stbtt_ScaleForMappingEmToPixels(&data->info, 1.0f);
    src->FontLoaderData = data;
    return true;
}

void sourceDestroy(ImFontAtlas*, ImFontConfig* src) {
    IM_DELETE(sourceData(src));
    src->FontLoaderData = nullptr;
}

// The glyph a code point stands for, or -1.
int glyphOf(ImFontConfig* src, ImWchar codepoint) {
    if (codepoint < kGlyphIndexBase) return -1;
    const int glyph = static_cast<int>(codepoint - kGlyphIndexBase);
    return glyph < sourceData(src)->info.numGlyphs ? glyph : -1;
}

bool sourceContainsGlyph(ImFontAtlas*, ImFontConfig* src, ImWchar codepoint) {
    return glyphOf(src, codepoint) >= 0;
}

bool bakedInit(ImFontAtlas*, ImFontConfig* src, ImFontBaked* baked, void*) {
    if (!src->MergeMode) {
        const SourceData* data = sourceData(src);
        int ascent = 0, descent = 0, lineGap = 0;
        stbtt_GetFontVMetrics(&data->info, &ascent, &descent, &lineGap);
        const float scale = data->emScale * baked->Size;
        baked->Ascent = ImCeil(static_cast<float>(ascent) * scale);
        baked->Descent = ImFloor(static_cast<float>(descent) * scale);
    }
    return true;
}

bool bakedLoadGlyph(ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked, void*, ImWchar codepoint,
                    ImFontGlyph* out, float* outAdvanceX) {
    const int glyph = glyphOf(src, codepoint);
    if (glyph < 0) return false;
    const SourceData* data = sourceData(src);

    int oversampleH = 1, oversampleV = 1;
    ImFontAtlasBuildGetOversampleFactors(src, baked, &oversampleH, &oversampleV);
    const float layoutScale = data->emScale * baked->Size;
    const float density = src->RasterizerDensity * baked->RasterizerDensity;
    const float rasterScaleX = layoutScale * density * static_cast<float>(oversampleH);
    const float rasterScaleY = layoutScale * density * static_cast<float>(oversampleV);

    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0, leftBearing = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&data->info, glyph, rasterScaleX, rasterScaleY, 0, 0, &x0, &y0, &x1, &y1);
    stbtt_GetGlyphHMetrics(&data->info, glyph, &advance, &leftBearing);
    if (outAdvanceX != nullptr) {
        *outAdvanceX = static_cast<float>(advance) * layoutScale;
        return true;
    }

    out->Codepoint = codepoint;
    out->AdvanceX = static_cast<float>(advance) * layoutScale;
    if (x0 == x1 || y0 == y1) return true;  // nothing to draw

    const int w = x1 - x0 + oversampleH - 1;
    const int h = y1 - y0 + oversampleV - 1;
    const ImFontAtlasRectId packId = ImFontAtlasPackAddRect(atlas, w, h);
    if (packId == ImFontAtlasRectId_Invalid) return false;  // the atlas is full
    ImTextureRect* rect = ImFontAtlasPackGetRect(atlas, packId);

    ImVector<unsigned char>& pixels = atlas->Builder->TempBuffer;
    pixels.resize(w * h);
    std::memset(pixels.Data, 0, static_cast<std::size_t>(w * h));
    float subX = 0, subY = 0;
    stbtt_MakeGlyphBitmapSubpixelPrefilter(&data->info, pixels.Data, w, h, w, rasterScaleX, rasterScaleY, 0,
                                           0, oversampleH, oversampleV, &subX, &subY, glyph);

    const float recipH = 1.0f / (static_cast<float>(oversampleH) * density);
    const float recipV = 1.0f / (static_cast<float>(oversampleV) * density);
    const float offsetX = subX;
    const float offsetY = subY + IM_ROUND(baked->Ascent);
    out->X0 = static_cast<float>(x0) * recipH + offsetX;
    out->Y0 = static_cast<float>(y0) * recipV + offsetY;
    out->X1 = static_cast<float>(x0 + static_cast<int>(rect->w)) * recipH + offsetX;
    out->Y1 = static_cast<float>(y0 + static_cast<int>(rect->h)) * recipV + offsetY;
    out->Visible = true;
    out->PackId = packId;
    ImFontAtlasBakedSetFontGlyphBitmap(atlas, baked, src, out, rect, pixels.Data, ImTextureFormat_Alpha8, w);
    return true;
}

}  // namespace

const ImFontLoader* glyphIndexFontLoader() {
    static const ImFontLoader loader = [] {
        ImFontLoader l;
        l.Name = "glyph index (stb_truetype)";
        l.FontSrcInit = sourceInit;
        l.FontSrcDestroy = sourceDestroy;
        l.FontSrcContainsGlyph = sourceContainsGlyph;
        l.FontBakedInit = bakedInit;
        l.FontBakedLoadGlyph = bakedLoadGlyph;
        return l;
    }();
    return &loader;
}

ImFont* addGlyphIndexFont(ImFontAtlas& atlas, std::string_view bytes, float sizePixels,
                          std::string& problem) {
    problem = fontFileProblem(bytes);
    if (!problem.empty()) return nullptr;
    ImFontConfig config;
    config.FontData = const_cast<char*>(bytes.data());
    config.FontDataSize = static_cast<int>(bytes.size());
    config.FontDataOwnedByAtlas = false;  // Dear ImGui takes a copy of its own
    config.SizePixels = sizePixels;
    config.FontLoader = glyphIndexFontLoader();
    ImStrncpy(config.Name, "glyph index", sizeof config.Name);
    ImFont* font = atlas.AddFont(&config);
    if (font == nullptr) problem = "Dear ImGui could not load it";
    return font;
}

float glyphIndexEmSize(const ImFont& font, float lineHeight) {
    if (font.Sources.Size == 0 || font.Sources[0]->FontLoaderData == nullptr) return lineHeight;
    const SourceData* data = sourceData(font.Sources[0]);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&data->info, &ascent, &descent, &lineGap);
    const float height = static_cast<float>(ascent - descent) * data->emScale;  // per pixel of em
    return height > 0 ? lineHeight / height : lineHeight;
}

void drawGlyphs(ImDrawList& drawList, ImFont& font, float size, ImVec2 origin,
                const std::vector<ShapedGlyph>& glyphs, int unitsPerEm, ImU32 colour) {
    if (glyphs.empty() || unitsPerEm <= 0 || size <= 0) return;
    ImFontBaked* baked = font.GetFontBaked(size);
    const float unit = size / static_cast<float>(unitsPerEm);  // pixels per font unit
    const float scale = size / baked->Size;                    // baked glyph boxes to this size
    float penX = 0, penY = 0;                                  // font units, y upwards
    for (const ShapedGlyph& shaped : glyphs) {
        const ImWchar codepoint = glyphCodepoint(shaped.glyph);
        const ImFontGlyph* glyph = codepoint != 0 ? baked->FindGlyphNoFallback(codepoint) : nullptr;
        if (glyph != nullptr && glyph->Visible) {
            const float x = origin.x + (penX + static_cast<float>(shaped.xOffset)) * unit;
            const float y = origin.y - (penY + static_cast<float>(shaped.yOffset)) * unit;
            drawList.PrimReserve(6, 4);
            drawList.PrimRectUV(ImVec2(x + glyph->X0 * scale, y + glyph->Y0 * scale),
                                ImVec2(x + glyph->X1 * scale, y + glyph->Y1 * scale),
                                ImVec2(glyph->U0, glyph->V0), ImVec2(glyph->U1, glyph->V1), colour);
        }
        penX += static_cast<float>(shaped.xAdvance);
        penY += static_cast<float>(shaped.yAdvance);
    }
}
