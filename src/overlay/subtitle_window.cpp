// The subtitle is broken into lines that fit the display, shaped for Arabic
// and right-to-left text, measured, and drawn centred on the configured point
// in a box that fits the text. The lines line up in the text block as the
// record's textAlign says (by their left edges unless set otherwise). The
// shadow and the outline are the same text drawn again, beneath it, into the
// window's own draw list. Text, outline and shadow are clipped to the display,
// never to the box: with the default negative padding the box is lower than
// the text, and the glyphs must not lose their tops or descenders to it.

#include "overlay/subtitle_window.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "config/subtitle_settings.h"
#include "overlay/glyph_index_font.h"
#include "overlay/subtitle_font.h"
#include "overlay/subtitle_layout.h"

namespace {

// The box never takes the keyboard or the mouse: a subtitle appearing while the
// player types into the settings window leaves the text box active.
constexpr ImGuiWindowFlags kSubtitleWindowFlags =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoInputs;

// Shadow offset at a font scale of 1.
constexpr float kShadowOffset = 2.0f;
// The widest outline drawn: a larger value edited into Orvanta.ini by hand
// would cost a copy of the text per ring and direction every frame.
constexpr float kMaxOutline = 4.0f;
// Outline copies lie on rings at most this far apart (at a font scale of 1),
// so that the widest outlines leave no gaps beside thin strokes.
constexpr float kOutlineRingStep = 3.0f;

// The subtitle font at its drawn size; false when no font is set.
bool pushSubtitleFont() {
    ImFont* font = g_subtitleSettings.font;
    if (font == nullptr) return false;
    ImGui::PushFont(font, font->LegacySize);
    ImGui::PushFont(nullptr, g_subtitleSettings.fontSize * g_subtitleSettings.fontScale);
    return true;
}

void popSubtitleFont(bool pushed) {
    if (!pushed) return;
    ImGui::PopFont();
    ImGui::PopFont();
}

void drawTextAt(ImDrawList* drawList, ImVec2 at, ImU32 colour, std::string_view text) {
    drawList->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, colour, text.data(),
                      text.data() + text.size());
}

void drawShadow(ImDrawList* drawList, ImVec2 origin, std::string_view text) {
    const SubtitleSettings& settings = g_subtitleSettings;
    if (!settings.shadowEnabled) return;
    const float offset = std::round(kShadowOffset * settings.fontScale);
    drawTextAt(drawList, ImVec2(origin.x + offset, origin.y + offset),
               ImGui::GetColorU32(settings.shadowColor), text);
}

// The offsets of the 8 directions on each ring of the outline, in the order
// they are drawn.
void outlineOffsets(std::vector<ImVec2>& offsets) {
    offsets.clear();
    const SubtitleSettings& settings = g_subtitleSettings;
    const float width = std::min(settings.outlineSize, kMaxOutline);
    const float radius = width * settings.fontScale;
    if (!(radius >= 0.5f)) return;
    static constexpr float kDirections[8][2] = {{1, 0},  {0.7071f, 0.7071f},   {0, 1},  {-0.7071f, 0.7071f},
                                                {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};
    const int rings = std::max(1, static_cast<int>(std::ceil(width / kOutlineRingStep)));
    for (int ring = 1; ring <= rings; ++ring) {
        const float r = radius * static_cast<float>(ring) / static_cast<float>(rings);
        for (const auto& d : kDirections) offsets.emplace_back(std::round(d[0] * r), std::round(d[1] * r));
    }
}

// The text in the outline colour around each of 8 directions, on as many rings
// as the outline's width needs.
void drawOutline(ImDrawList* drawList, ImVec2 origin, std::string_view text) {
    std::vector<ImVec2> offsets;
    outlineOffsets(offsets);
    const ImU32 colour = ImGui::GetColorU32(g_subtitleSettings.outlineColor);
    for (const ImVec2 offset : offsets)
        drawTextAt(drawList, ImVec2(origin.x + offset.x, origin.y + offset.y), colour, text);
}

}  // namespace

std::size_t SubtitleWindow::paragraphsShaped() const {
    return shapedBefore + (cache ? cache->paragraphsShaped() : 0);
}

void SubtitleWindow::update(const std::string& text, TextOrder order, std::string_view language,
                            float widthLimit) {
    ImFont* currentFont = ImGui::GetFont();
    const float currentSize = ImGui::GetFontSize();
    const TypesettingFont* currentTypesetting =
        order == TextOrder::Unicode ? g_subtitleSettings.typesettingFont : nullptr;
    if (valid && text == rawText && order == rawOrder && language == rawLanguage &&
        currentTypesetting == typesettingFont && currentFont == font && currentSize == fontSize &&
        widthLimit == maxWidth)
        return;
    rawText = text;
    rawOrder = order;
    rawLanguage = language;
    typesettingFont = currentTypesetting;
    font = currentFont;
    fontSize = currentSize;
    maxWidth = widthLimit;
    valid = true;
    lineWidths.clear();
    if (typesettingFont != nullptr) {
        typeset(*typesettingFont);
        return;
    }
    shaped = {};

    const DrawnWidth width = [](std::string_view line) {
        return ImGui::CalcTextSize(line.data(), line.data() + line.size(), false, -1.0f).x;
    };
    drawn = layoutDrawnText(text, order, maxWidth, width);
    textSize = ImGui::CalcTextSize(drawn.text.c_str(), nullptr, false, -1.0f);
    if (drawn.lines.size() > 1)
        for (std::size_t i = 0; i < drawn.lines.size(); ++i) lineWidths.push_back(width(drawn.line(i)));
}

// Shaped once per subtitle and font (the cache keeps font units); laid out
// again at the drawn size.
void SubtitleWindow::typeset(const TypesettingFont& typesetting) {
    if (cacheFont != &typesetting.shaping) {
        shapedBefore = paragraphsShaped();
        cache = std::make_unique<TypesetCache>(typesetting.shaping);
        cacheFont = &typesetting.shaping;
    }
    drawn = {};
    emSize = glyphIndexEmSize(*typesetting.glyphs, fontSize);
    const float unit = emSize / static_cast<float>(typesetting.shaping.unitsPerEm());
    shaped = layoutShapedText(rawText, cache->typeset(rawText, rawLanguage), maxWidth, unit);
    float widest = 0.0f;
    for (const ShapedLine& line : shaped.lines) {
        lineWidths.push_back(static_cast<float>(line.layout.width) * unit);
        widest = std::max(widest, lineWidths.back());
    }
    textSize = ImVec2(std::ceil(widest), fontSize * static_cast<float>(shaped.lines.size()));
    if (lineWidths.size() < 2) lineWidths.clear();
}

// Empty when every line starts at the block's left edge.
void SubtitleWindow::lineOffsets(std::vector<float>& offsets) const {
    offsets.clear();
    const TextAlign align = g_subtitleSettings.textAlign;
    if (lineWidths.empty() || align == TextAlign::Left) return;
    bool any = false;
    for (std::size_t i = 0; i < lineWidths.size(); ++i) {
        const float room = textSize.x - lineWidths[i];
        float offset = 0.0f;
        if (align == TextAlign::Centre) offset = std::floor(room * 0.5f);
        const bool rightToLeft =
            typesettingFont != nullptr ? shaped.lines[i].rightToLeft : drawn.lines[i].rightToLeft;
        if (align == TextAlign::Right || (align == TextAlign::ByDirection && rightToLeft)) offset = room;
        offsets.push_back(offset);
        any = any || offset != 0.0f;
    }
    if (!any) offsets.clear();
}

// Lines that all start at the left edge are drawn as one text, as Dear ImGui
// lays out several lines; otherwise line by line, the same distance apart.
void SubtitleWindow::drawText(ImDrawList* drawList, ImVec2 origin) const {
    std::vector<float> offsets;
    lineOffsets(offsets);
    if (offsets.empty()) {
        drawShadow(drawList, origin, drawn.text);
        drawOutline(drawList, origin, drawn.text);
        ImGui::TextUnformatted(drawn.text.data(), drawn.text.data() + drawn.text.size());
        return;
    }
    std::vector<ImVec2> at;
    float y = std::trunc(origin.y);
    for (const float offset : offsets) {
        at.emplace_back(origin.x + offset, y);
        y += ImGui::GetFontSize();
    }
    for (std::size_t i = 0; i < at.size(); ++i) drawShadow(drawList, at[i], drawn.line(i));
    for (std::size_t i = 0; i < at.size(); ++i) drawOutline(drawList, at[i], drawn.line(i));
    for (std::size_t i = 0; i < at.size(); ++i) {
        ImGui::SetCursorScreenPos(at[i]);
        const std::string_view line = drawn.line(i);
        ImGui::TextUnformatted(line.data(), line.data() + line.size());
    }
}

// Each line's glyphs where HarfBuzz put them: the shadow, all the outline
// copies, then the text, as for Dear ImGui's text.
void SubtitleWindow::drawShapedText(ImDrawList* drawList, ImVec2 origin) const {
    const SubtitleSettings& settings = g_subtitleSettings;
    std::vector<float> offsets;
    lineOffsets(offsets);
    std::vector<ImVec2> at;
    float y = std::trunc(origin.y);
    for (std::size_t i = 0; i < shaped.lines.size(); ++i) {
        at.emplace_back(std::trunc(origin.x + (offsets.empty() ? 0.0f : offsets[i])), y);
        y += fontSize;
    }
    ImFont& glyphs = *typesettingFont->glyphs;
    const int unitsPerEm = typesettingFont->shaping.unitsPerEm();
    const auto drawAll = [&](ImVec2 shift, ImU32 colour) {
        for (std::size_t i = 0; i < at.size(); ++i)
            drawGlyphs(*drawList, glyphs, emSize, ImVec2(at[i].x + shift.x, at[i].y + shift.y),
                       shaped.lines[i].layout.glyphs, unitsPerEm, colour);
    };
    if (settings.shadowEnabled) {
        const float offset = std::round(kShadowOffset * settings.fontScale);
        drawAll(ImVec2(offset, offset), ImGui::GetColorU32(settings.shadowColor));
    }
    std::vector<ImVec2> outline;
    outlineOffsets(outline);
    const ImU32 outlineColour = ImGui::GetColorU32(settings.outlineColor);
    for (const ImVec2 shift : outline) drawAll(shift, outlineColour);
    drawAll(ImVec2(0.0f, 0.0f), ImGui::GetColorU32(ImGuiCol_Text));
    ImGui::Dummy(textSize);
}

void SubtitleWindow::draw(const std::string& raw, TextOrder order, std::string_view language) {
    if (raw.empty()) return;
    const SubtitleSettings& settings = g_subtitleSettings;
    const ImVec2 display = ImGui::GetIO().DisplaySize;

    ImGui::PushStyleColor(ImGuiCol_WindowBg, settings.backgroundColor);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);

    bool fontPushed = pushSubtitleFont();
    update(raw, order, language, subtitleLineWidthLimit(display.x, settings.padding.x));
    popSubtitleFont(fontPushed);

    const SubtitleBox box = layoutSubtitleBox(textSize, settings.padding, settings.position,
                                              ImGui::GetStyle().WindowMinSize, display);
    ImGui::SetNextWindowPos(box.corner, ImGuiCond_Always, ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(box.size, ImGuiCond_Always);

    if (ImGui::Begin("SubtitleOverlay", nullptr, kSubtitleWindowFlags)) {
        ImGui::PushStyleColor(ImGuiCol_Text, settings.textColor);
        fontPushed = pushSubtitleFont();
        const ImVec2 windowSize = ImGui::GetWindowSize();
        ImGui::SetCursorPosX((windowSize.x - textSize.x) * 0.5f);
        ImGui::SetCursorPosY((windowSize.y - textSize.y) * 0.5f);
        ImGui::PushClipRect(ImVec2(0.0f, 0.0f), display, false);
        if (typesettingFont != nullptr)
            drawShapedText(ImGui::GetWindowDrawList(), ImGui::GetCursorScreenPos());
        else
            drawText(ImGui::GetWindowDrawList(), ImGui::GetCursorScreenPos());
        ImGui::PopClipRect();
        popSubtitleFont(fontPushed);
        ImGui::PopStyleColor();
    }
    ImGui::End();

    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor();
}
