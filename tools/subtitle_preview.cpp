// Each picture runs two Dear ImGui frames: a window seen for the first time
// settles its size in the first, as it does in the game, where a subtitle
// stays up for many frames. Texture requests are marked done after each
// frame, with no renderer: the rasteriser reads the atlas's own pixels.

#include "subtitle_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "config/subtitle_settings.h"
#include "draw_data_raster.h"
#include "overlay/font_file_check.h"
#include "overlay/subtitle_font.h"
#include "overlay/subtitle_layout.h"
#include "texture_requests.h"

namespace {

// Rows kept above and below the drawn ink in a band picture.
constexpr int kBandMargin = 16;

// The rows [top, bottom) the draw data touches, within the display.
void inkRows(const ImDrawData& data, int displayHeight, int& top, int& bottom) {
    // low starts at the display height and high at 0, so draw data without vertices gives top =
    // bottom = displayHeight.
    float low = static_cast<float>(displayHeight), high = 0.0f;
    for (const ImDrawList* list : data.CmdLists)
        for (const ImDrawVert& vertex : list->VtxBuffer) {
            low = std::min(low, vertex.pos.y);
            high = std::max(high, vertex.pos.y);
        }
    // floor and ceil round outward, so partly covered rows count. bottom is clamped to at least
    // top, so the range is never negative.
    top = std::clamp(static_cast<int>(std::floor(low)), 0, displayHeight);
    bottom = std::clamp(static_cast<int>(std::ceil(high)), top, displayHeight);
}

// A background picture must be width pixels wide and at least bottom rows tall, and rows top to
// bottom are copied from it. Otherwise every pixel is filled with background.rgb.
RgbImage backgroundRows(const PreviewBackground& background, int width, int top, int bottom) {
    RgbImage image;
    image.width = width;
    image.height = bottom - top;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    if (!background.picture.pixels.empty()) {
        const auto begin = background.picture.pixels.begin() + static_cast<std::ptrdiff_t>(rowBytes) * top;
        image.pixels.assign(begin, begin + static_cast<std::ptrdiff_t>(rowBytes) * image.height);
        return image;
    }
    image.pixels.resize(rowBytes * static_cast<std::size_t>(image.height));
    for (std::size_t i = 0; i < image.pixels.size(); i += 3)
        std::copy(background.rgb, background.rgb + 3, image.pixels.begin() + static_cast<std::ptrdiff_t>(i));
    return image;
}

}  // namespace

SubtitlePreview::SubtitlePreview(int displayWidth, int displayHeight)
    : width(displayWidth), height(displayHeight) {
    // The caller's current context is restored at the end, so constructing a preview leaves the
    // active Dear ImGui context unchanged.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No ini or log file is read or written.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags = ImGuiConfigFlags_NoMouseCursorChange;
    // Textures go through requests, which completeTextureRequests marks done in draw.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = 1.0f / 60.0f;
    builtInFont = addBuiltInFont(*io.Fonts);
    ImGui::SetCurrentContext(previous);
}

// If this preview's context was current, it no longer exists after DestroyContext, so the previous
// context is restored only in the other case.
SubtitlePreview::~SubtitlePreview() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::DestroyContext(context);
    if (previous != context) ImGui::SetCurrentContext(previous);
}

bool SubtitlePreview::loadFont(const std::string& bytes, std::string& problem) {
    // The bytes are checked before Dear ImGui sees them; the typesetting font is added only after
    // the subtitle font has loaded.
    problem = fontFileProblem(bytes);
    if (!problem.empty()) return false;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    // Fonts go into this preview's atlas, so its context must be current while they are added.
    ImGui::SetCurrentContext(context);
    subtitleFont = addSubtitleFont(*ImGui::GetIO().Fonts, bytes);
    if (subtitleFont != nullptr) typesettingFont = addTypesettingFont(*ImGui::GetIO().Fonts, bytes);
    ImGui::SetCurrentContext(previous);
    if (subtitleFont == nullptr) problem = "Dear ImGui could not load it";
    return subtitleFont != nullptr;
}

const ImDrawData* SubtitlePreview::drawFrame(const std::string& text, TextOrder order,
                                             std::string_view language) {
    ImGui::NewFrame();
    // g_subtitleSettings is global, so the fonts are set again every frame. With no loaded font,
    // the built-in one is used and there is no typesetting font.
    g_subtitleSettings.font = subtitleFont != nullptr ? subtitleFont : builtInFont;
    g_subtitleSettings.typesettingFont = subtitleFont != nullptr ? typesettingFont.get() : nullptr;
    if (g_subtitleSettings.autoPosition)
        g_subtitleSettings.position = autoSubtitlePosition(ImGui::GetIO().DisplaySize);
    window.draw(text, order, language);
    ImGui::Render();
    return ImGui::GetDrawData();
}

RgbImage SubtitlePreview::draw(const std::string& text, TextOrder order, const PreviewBackground& background,
                               bool fullFrame, std::string_view language) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    drawFrame(text, order, language);
    completeTextureRequests();
    const ImDrawData* data = drawFrame(text, order, language);

    int top = 0, bottom = height;
    // For a band, the ink rows gain kBandMargin on each side, within the display. Ink on rows
    // 500..540 of a 720-row display gives rows 484..556, and empty draw data gives the last 16
    // rows.
    if (!fullFrame) {
        inkRows(*data, height, top, bottom);
        top = std::max(0, top - kBandMargin);
        bottom = std::min(height, bottom + kBandMargin);
    }
    RgbImage image = backgroundRows(background, width, top, bottom);
    rasterizeDrawData(*data, image, 0, top);
    // Requests made by the second frame are also marked done before the caller's context comes
    // back.
    completeTextureRequests();
    ImGui::SetCurrentContext(previous);
    return image;
}
