// Dear ImGui 1.92 loads glyphs when text first needs them; measuring only
// asks for advances, and the frames here run without a renderer, so texture
// requests are marked done at the end of each frame.

#include "font_checks.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>

#include "config/subtitle_settings.h"
#include "overlay/font_file_check.h"
#include "overlay/glyph_index_font.h"
#include "overlay/line_layout.h"
#include "overlay/paragraph_typesetter.h"
#include "overlay/subtitle_font.h"
#include "overlay/subtitle_layout.h"
#include "subtitles/subtitle_core.h"
#include "text_checks.h"
#include "texture_requests.h"
#include "utf8_text.h"

namespace {

// How many measurements share one frame before measure ends it, so the texture requests they
// queued are completed.
constexpr std::size_t kMeasuresPerFrame = 512;

// "U+%04X", then the character in quotes when it is printable and below U+10000: 0x41 gives U+0041
// "A". Higher code points get only the number.
std::string codePointName(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    std::string name(text);
    if (c >= 0x20 && c != 0x7F) {
        std::string utf8;
        if (c < 0x10000) {
            utf8 = utf16ToUtf8(std::wstring(1, static_cast<wchar_t>(c)));
        }
        if (!utf8.empty()) name += " \"" + utf8 + "\"";
    }
    return name;
}

// Calls `each` with each paragraph of `text` (its lines, split at "\n").
template <typename Each>
void forEachParagraph(std::string_view text, Each each) {
    // Empty text gives one empty paragraph, and a trailing "\n" gives an empty last one.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        each(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

}  // namespace

// The measurer uses its own context. The caller's current context is restored, and each member
// switches in and back out. No .ini or log file is written, and the fixed display size lets
// NewFrame run.
FontMeasurer::FontMeasurer() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(1920.0f, 1080.0f);
    io.DeltaTime = 1.0f / 60.0f;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    ImGui::SetCurrentContext(previous);
}

FontMeasurer::~FontMeasurer() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    // An open frame is ended first, and the caller's context is restored only if it was not this
    // one.
    if (inFrame) endFrame();
    ImGui::DestroyContext(context);
    if (previous != context) ImGui::SetCurrentContext(previous);
}

bool FontMeasurer::load(std::string bytes, std::string& problem) {
    // Shaping loads first, so a font it rejects changes nothing.
    if (!shaping.load(bytes, problem)) return false;
    fontBytes = std::move(bytes);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    font = addSubtitleFont(*ImGui::GetIO().Fonts, fontBytes);
    std::string glyphProblem;
    // The glyph-index font is added only when the ImGui font loaded, and its problem text is
    // dropped. glyphs can stay null.
    if (font != nullptr)
        glyphs = addGlyphIndexFont(*ImGui::GetIO().Fonts, fontBytes, kSubtitleFontLoadSize, glyphProblem);
    ImGui::SetCurrentContext(previous);
    if (font == nullptr) problem = "Dear ImGui could not load it";
    return font != nullptr;
}

void FontMeasurer::endFrame() {
    ImGui::EndFrame();
    ImGui::Render();
    completeTextureRequests();
    inFrame = false;
}

ImVec2 FontMeasurer::measure(std::string_view text, float pixels) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    // The frame starts lazily. measured counts only while a frame is open, and every
    // kMeasuresPerFrame-th count ends the frame before this measurement.
    if (inFrame && ++measured % kMeasuresPerFrame == 0) endFrame();
    if (!inFrame) {
        ImGui::NewFrame();
        inFrame = true;
    }
    ImGui::PushFont(font, pixels);
    // No text after "##" is hidden and nothing wraps, so the size is the raw extent of all lines.
    const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, -1.0f);
    ImGui::PopFont();
    ImGui::SetCurrentContext(previous);
    return size;
}

std::vector<char32_t> FontMeasurer::missing(std::string_view text) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    std::vector<char32_t> absent;
    std::set<char32_t> seen;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = nextCodePoint(text, pos);
        // seen makes each code point count once, in order of first use.
        if (c < 0x20 || !seen.insert(c).second) continue;  // line breaks and control bytes draw nothing
        // A code point beyond U+FFFF is counted absent without asking the font. This needs a
        // successful load, since font is used.
        if (c > 0xFFFF || !font->IsGlyphInFont(static_cast<ImWchar>(c))) absent.push_back(c);
    }
    ImGui::SetCurrentContext(previous);
    return absent;
}

std::vector<char32_t> FontMeasurer::missingTypeset(std::string_view text, std::string_view language) const {
    std::vector<char32_t> absent;
    std::set<char32_t> seen;
    // Each paragraph is typeset on its own. The absent characters of all of them are merged,
    // keeping first-seen order.
    forEachParagraph(text, [&](std::string_view line) {
        for (const char32_t c : missingCharacters(shaping, typesetParagraph(shaping, line, language)))
            if (seen.insert(c).second) absent.push_back(c);
    });
    return absent;
}

std::vector<std::string> FontMeasurer::typesetGlyphs(std::string_view text, std::string_view language) const {
    std::vector<std::string> lines;
    forEachParagraph(text, [&](std::string_view line) {
        const ShapedParagraph paragraph = typesetParagraph(shaping, line, language);
        // Lays out the whole paragraph as a single line (offsets 0 to its size), without wrapping.
        lines.push_back(formatGlyphs(layoutLine(paragraph, 0, paragraph.text.size()).glyphs));
    });
    return lines;
}

ShapedText FontMeasurer::typesetLines(std::string_view text, std::string_view language, float maxWidth,
                                      float pixels, float& pixelsPerUnit) {
    // Without the glyph-index font, the requested size is used as the em size. With an em of 48 px
    // and 2048 units per em, one unit is about 0.0234 px.
    const float emSize = glyphs != nullptr ? glyphIndexEmSize(*glyphs, pixels) : pixels;
    pixelsPerUnit = emSize / static_cast<float>(shaping.unitsPerEm());
    std::vector<ShapedParagraph> paragraphs;
    forEachParagraph(text, [&](std::string_view line) {
        paragraphs.push_back(typesetParagraph(shaping, line, language));
    });
    return layoutShapedText(text, paragraphs, maxWidth, pixelsPerUnit);
}

namespace {

float drawnPixels(const CheckOptions& options) {
    const SubtitleSettings defaults;
    // The default font size scaled by the option.
    return static_cast<float>(defaults.fontSize * options.fontScale);
}

float lineWidthLimit(const CheckOptions& options) {
    return subtitleLineWidthLimit(static_cast<float>(options.displayWidth), SubtitleSettings{}.padding.x);
}

// Rounds to the nearest pixel, so 412.6 gives "413 px".
std::string pixelsText(float pixels) { return std::to_string(static_cast<int>(pixels + 0.5f)) + " px"; }

}  // namespace

DrawnText drawnAsPlugin(const std::string& segmentText, const CheckOptions& options, TextOrder order,
                        FontMeasurer& measurer, std::string_view language) {
    const float pixels = drawnPixels(options);
    if (order == TextOrder::Unicode) {
        float unit = 0;
        const ShapedText shaped =
            measurer.typesetLines(segmentText, language, lineWidthLimit(options), pixels, unit);
        DrawnText out;
        out.wrapped = shaped.wrapped;
        std::size_t lineStart = 0, source = 0;
        for (const ShapedLine& line : shaped.lines) {
            // Moves lineStart to the start of the shaped line's source line. source only grows, so
            // shaped lines must come in source order. begin and end are offsets within that line.
            for (; source < line.sourceLine; ++source) lineStart = segmentText.find('\n', lineStart) + 1;
            // Every line after the first is preceded by a break, even when the first line is
            // empty.
            if (!out.text.empty() || !out.lines.empty()) out.text += '\n';
            const std::size_t begin = out.text.size();
            out.text += displayLine(
                std::string_view(segmentText).substr(lineStart + line.begin, line.end - line.begin), order,
                line.rightToLeft);
            out.lines.push_back(DrawnLine{begin, out.text.size(), line.sourceLine, line.rightToLeft});
        }
        return out;
    }
    return layoutDrawnText(segmentText, order, lineWidthLimit(options),
                           [&](std::string_view drawn) { return measurer.measure(drawn, pixels).x; });
}

void checkFontFit(const CheckedPair& pair, const CheckOptions& options, TextOrder order,
                  std::string_view language, FontMeasurer& measurer, std::vector<Finding>& findings) {
    const SubtitleSettings defaults;
    const float pixels = drawnPixels(options);
    const float limit = lineWidthLimit(options);
    const std::vector<SubtitleSegment> segments =
        SubtitleEngine::parseSegments(SubtitleEngine::stripTags(pair.value));
    std::set<char32_t> reported;
    std::string absentList;
    std::size_t absentCount = 0;
    bool tallReported = false;
    for (std::size_t j = 0; j < segments.size(); ++j) {
        const std::string& text = segments[j].text;
        const DrawnText drawn = drawnAsPlugin(text, options, order, measurer, language);
        // The Unicode mode asks the shaper about the source text. The basic mode asks the ImGui
        // font about the text as displayed.
        const std::vector<char32_t> absent = order == TextOrder::Unicode
                                                 ? measurer.missingTypeset(text, language)
                                                 : measurer.missing(drawn.text);
        for (const char32_t c : absent) {
            if (!reported.insert(c).second) continue;
            ++absentCount;
            // All distinct absent characters are counted, but only the first eight are named.
            if (absentCount <= 8) absentList += (absentList.empty() ? "" : ", ") + codePointName(c);
        }
        const std::string segment = segments.size() == 1 ? "the text" : "segment " + std::to_string(j + 1);
        if (drawn.wrapped) {
            // Indexed by source line, and sized to the highest one seen.
            std::vector<std::size_t> pieces;  // drawn lines per line of the text
            for (const DrawnLine& line : drawn.lines) {
                if (line.sourceLine >= pieces.size()) pieces.resize(line.sourceLine + 1);
                ++pieces[line.sourceLine];
            }
            std::size_t begin = 0;
            // Walks the segment's lines alongside pieces. A line broken into fewer than two pieces
            // is not reported.
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                std::size_t end = text.find('\n', begin);
                if (end == std::string::npos) end = text.size();
                const std::string_view line = std::string_view(text).substr(begin, end - begin);
                begin = end + 1;
                if (pieces[k] < 2) continue;
                float width = 0;
                if (order == TextOrder::Unicode) {
                    float unit = 0;
                    // An infinite width keeps the line whole. Its width in font units times unit
                    // gives pixels.
                    const ShapedText whole = measurer.typesetLines(line, language, INFINITY, pixels, unit);
                    if (!whole.lines.empty()) width = static_cast<float>(whole.lines[0].layout.width) * unit;
                } else {
                    width = measurer.measure(displayLine(line, order, isRightToLeftLine(line)), pixels).x;
                }
                const std::string where =
                    pieces.size() == 1 ? segment : "line " + std::to_string(k + 1) + " of " + segment;
                findings.push_back(Finding{pair.place.valueStart, Severity::Note,
                                           where + " is " + pixelsText(width) + " wide at " +
                                               formatSeconds(pixels) + " px, wider than the " +
                                               pixelsText(limit) + " a " +
                                               std::to_string(options.displayWidth) +
                                               " px display leaves for a line: the plug-in breaks it into " +
                                               std::to_string(pieces[k]) + " lines",
                                           "too-wide"});
            }
        }
        // Only the first segment too tall for the display is reported for a pair.
        if (tallReported) continue;
        // The height of all drawn lines plus the default vertical padding, added once.
        const float height = measurer.measure(drawn.text, pixels).y + defaults.padding.y;
        if (height > static_cast<float>(options.displayHeight)) {
            findings.push_back(
                Finding{pair.place.valueStart, Severity::Error,
                        segment + " is " + pixelsText(height) + " high at " + formatSeconds(pixels) + " px" +
                            (drawn.wrapped ? " as the plug-in breaks its lines" : "") + ", higher than the " +
                            std::to_string(options.displayHeight) + " px display",
                        "too-tall"});
            tallReported = true;
        }
    }
    if (absentCount == 0) return;
    if (absentCount > 8) absentList += ", ...";
    findings.push_back(Finding{pair.place.valueStart, Severity::Error,
                               "the font has no glyph for " + std::to_string(absentCount) +
                                   (absentCount == 1 ? " character" : " characters") +
                                   " of the text as drawn (" + absentList + "): drawn as the font's fallback",
                               "missing-glyph"});
}
