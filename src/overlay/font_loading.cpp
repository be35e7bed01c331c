#include "overlay/font_loading.h"

#include "config/subtitle_settings.h"
#include "platform/dll_path.h"
#include "platform/log.h"

namespace {

constexpr float kFontLoadSize = 30.0f;
// Every code point of the basic plane; glyphs are rasterised when first drawn.
constexpr ImWchar kFontRanges[] = {0x0000, 0xFFFF, 0x0000};

// Dear ImGui's built-in font, in its scalable form where this Dear ImGui has one.
template <typename Atlas>
ImFont* addBuiltInFont(Atlas& atlas) {
    if constexpr (requires { atlas.AddFontDefaultVector(); })
        return atlas.AddFontDefaultVector();
    else
        return atlas.AddFontDefault();
}

// subtitles.ttf in the plug-in's folder: everything before the last separator,
// or the whole path when it has none.
std::string fontPath() {
    std::wstring path = pluginPathWide();
    const size_t separator = path.find_last_of(L"\\/");
    if (separator != std::wstring::npos) path.resize(separator);
    return wideToUtf8(path) + "\\subtitles.ttf";
}

}  // namespace

FontStatus loadSubtitleFonts(ImGuiIO& io) {
    FontStatus status;
    g_subtitleSettings.font = addBuiltInFont(*io.Fonts);

    status.path = fontPath();
    logMessage("Font full path: %s\n", status.path.c_str());
    ImFontConfig fontConfig;
    fontConfig.MergeMode = false;
    if (ImFont* font =
            io.Fonts->AddFontFromFileTTF(status.path.c_str(), kFontLoadSize, &fontConfig, kFontRanges)) {
        g_subtitleSettings.font = font;
        status.loaded = true;
        status.inUse = "subtitles.ttf";
    } else {
        logMessage("Font failed to load!\n");
        status.problem = "the file could not be loaded";
        status.inUse = "built-in";
    }
    return status;
}
