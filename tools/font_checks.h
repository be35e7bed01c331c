#pragma once
// Lines measured as the plug-in draws them: with Dear ImGui's own font code,
// the subtitle font at its drawn size, after shaping, broken where the
// plug-in breaks lines too wide for the display. Reports those lines (a
// note), text taller than the display and characters the font has no glyph
// for: in the Unicode text mode those HarfBuzz's shaping leaves as .notdef,
// so a letter the font draws only through its OpenType tables is not missing.

#include <imgui.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check_options.h"
#include "check_report.h"
#include "file_checks.h"
#include "overlay/drawn_lines.h"
#include "overlay/shaped_lines.h"
#include "overlay/shaping_font.h"
#include "overlay/text_display.h"

// A Dear ImGui context of its own holding one font. Needs no GPU.
class FontMeasurer {
public:
    FontMeasurer();
    ~FontMeasurer();
    FontMeasurer(const FontMeasurer&) = delete;
    FontMeasurer& operator=(const FontMeasurer&) = delete;

    // Takes the font file's bytes; false with the reason when they are not a
    // font Dear ImGui can be given safely.
    bool load(std::string bytes, std::string& problem);
    // The size of `text` (UTF-8, already shaped) at `pixels`, lines unwrapped.
    ImVec2 measure(std::string_view text, float pixels);
    // The code points of `text` the font has no glyph for, each once, in order.
    std::vector<char32_t> missing(std::string_view text);
    // The same for `text` (UTF-8, lines at "\n") typeset in `language`.
    std::vector<char32_t> missingTypeset(std::string_view text, std::string_view language) const;
    // The lines of `text` typeset in `language`, each as hb-shape prints glyphs.
    std::vector<std::string> typesetGlyphs(std::string_view text, std::string_view language) const;
    const ShapingFont& shapingFont() const { return shaping; }

    // The lines of `text` typeset in `language` at `pixels` as the subtitle
    // window draws them in the Unicode mode, none wider than `maxWidth`
    // where the text allows it; `pixelsPerUnit` is set to their scale.
    ShapedText typesetLines(std::string_view text, std::string_view language, float maxWidth, float pixels,
                            float& pixelsPerUnit);

private:
    void endFrame();

    ImGuiContext* context = nullptr;
    ImFont* font = nullptr;
    ImFont* glyphs = nullptr;  // the same file as a glyph-index font, for its em size
    std::string fontBytes;     // Dear ImGui reads the font from here
    ShapingFont shaping;       // HarfBuzz's view of the same file
    bool inFrame = false;
    std::size_t measured = 0;
};

// A segment's text as the plug-in draws it at the checked scale on the checked
// display, with the default padding: its lines broken to fit, shaped. In the
// Unicode mode the lines are broken on HarfBuzz's widths in `language`, and
// each is given as FriBidi puts it into display order.
DrawnText drawnAsPlugin(const std::string& segmentText, const CheckOptions& options, TextOrder order,
                        FontMeasurer& measurer, std::string_view language = {});

// Measures each segment of the pair's text as the plug-in draws it;
// `language` is the file's (text_language.h), for the Unicode text mode.
void checkFontFit(const CheckedPair& pair, const CheckOptions& options, TextOrder order,
                  std::string_view language, FontMeasurer& measurer, std::vector<Finding>& findings);
