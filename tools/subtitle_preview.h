#pragma once
// A subtitle drawn exactly as the plug-in draws it, into a picture: a Dear
// ImGui context of its own with the plug-in's fonts, the plug-in's subtitle
// window in the look of g_subtitleSettings, and Dear ImGui's draw data
// rasterised as the Direct3D 9 backend draws it (draw_data_raster.h).
// Needs no graphics card.

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "overlay/subtitle_font.h"
#include "overlay/subtitle_window.h"
#include "overlay/text_display.h"
#include "png_writer.h"

// What the subtitle is drawn over: one colour, or a picture of the display's size.
struct PreviewBackground {
    std::uint8_t rgb[3] = {128, 128, 128};
    RgbImage picture;  // used when it has pixels
};

class SubtitlePreview {
public:
    SubtitlePreview(int displayWidth, int displayHeight);
    ~SubtitlePreview();
    SubtitlePreview(const SubtitlePreview&) = delete;
    SubtitlePreview& operator=(const SubtitlePreview&) = delete;

    // The subtitle font from a font file's bytes; false with the reason when
    // the plug-in would not use them (it then draws with the built-in font,
    // as this preview does until a font is loaded).
    bool loadFont(const std::string& bytes, std::string& problem);

    // `text` (one segment, UTF-8, not yet shaped) as drawn over `background`:
    // the whole display, or a band of its width from a little above the box
    // to a little below it. The Unicode mode typesets it in `language`.
    RgbImage draw(const std::string& text, TextOrder order, const PreviewBackground& background,
                  bool fullFrame, std::string_view language = {});

private:
    const ImDrawData* drawFrame(const std::string& text, TextOrder order, std::string_view language);

    ImGuiContext* context = nullptr;
    ImFont* builtInFont = nullptr;
    ImFont* subtitleFont = nullptr;
    std::unique_ptr<TypesettingFont> typesettingFont;  // the subtitle font for the Unicode mode
    SubtitleWindow window;
    int width = 0;
    int height = 0;
};
