// Feeds arbitrary bytes, read as UTF-8, to the Unicode text mode. Besides
// crashes and sanitizer reports it stops on any difference from a direct
// FriBidi call made line by line here: the base direction found by its own
// search for the first strong character (skipping isolated runs, as the
// Unicode Bidirectional Algorithm's rule P2 does), fribidi_log2vis with that
// direction given as strong, and fribidi_remove_bidi_marks.
//
// Each line is also typeset with HarfBuzz, in Noto Naskh Arabic and in its
// copy without OpenType layout tables (the fonts set-up fetches for the
// tests; skipped when they are missing), and the result must hold together:
// runs that cover the line in order, each glyph inside its run, advances that
// add up, and a line cut in two that draws every glyph exactly once.
#include <fribidi/fribidi.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "overlay/line_layout.h"
#include "overlay/paragraph_typesetter.h"
#include "overlay/shaping_font.h"
#include "overlay/text_display.h"
#include "overlay/text_language.h"

namespace {

std::vector<FriBidiChar> codePoints(const std::wstring& units) {
    std::vector<FriBidiChar> out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto unit = static_cast<FriBidiChar>(static_cast<std::uint16_t>(units[i]));
        const auto next = i + 1 < units.size() ? static_cast<std::uint16_t>(units[i + 1]) : 0u;
        if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            out.push_back(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
            ++i;
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

bool inArabicBlocks(FriBidiChar c) {
    const FriBidiChar blocks[][2] = {{0x0600, 0x06FF},   {0x0750, 0x077F},  {0x0870, 0x08FF},
                                     {0xFB50, 0xFDFF},   {0xFE70, 0xFEFE},  {0x10E60, 0x10E7F},
                                     {0x10EC0, 0x10EFF}, {0x1EE00, 0x1EEFF}};
    for (const auto& block : blocks) {
        if (c >= block[0] && c <= block[1]) return true;
    }
    return false;
}

FriBidiParType baseDirection(const std::vector<FriBidiChar>& line) {
    int isolates = 0;
    for (const FriBidiChar c : line) {
        const FriBidiCharType type = fribidi_get_bidi_type(c);
        if (type == FRIBIDI_TYPE_PDI) {
            if (isolates > 0) --isolates;
        } else if (type == FRIBIDI_TYPE_LRI || type == FRIBIDI_TYPE_RLI || type == FRIBIDI_TYPE_FSI) {
            ++isolates;
        } else if (isolates == 0 &&
                   (type == FRIBIDI_TYPE_LTR || type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL)) {
            return type == FRIBIDI_TYPE_LTR ? FRIBIDI_PAR_LTR : FRIBIDI_PAR_RTL;
        }
    }
    for (const FriBidiChar c : line) {
        if (inArabicBlocks(c)) return FRIBIDI_PAR_RTL;
    }
    return FRIBIDI_PAR_LTR;
}

std::vector<FriBidiChar> visualLine(const std::vector<FriBidiChar>& line) {
    if (line.empty()) return {};
    const auto length = static_cast<FriBidiStrIndex>(line.size());
    FriBidiParType base = baseDirection(line);
    std::vector<FriBidiChar> visual(line.size());
    if (fribidi_log2vis(line.data(), length, &base, visual.data(), nullptr, nullptr, nullptr) == 0)
        std::abort();
    visual.resize(static_cast<std::size_t>(
        fribidi_remove_bidi_marks(visual.data(), length, nullptr, nullptr, nullptr)));
    return visual;
}

std::unique_ptr<ShapingFont> loadFont(const char* name) {
    const std::string path = std::string(ORVANTA_TEST_FONTS_DIR) + "/" + name + ".ttf";
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
        std::fclose(file);
    }
    auto font = std::make_unique<ShapingFont>();
    std::string problem;
    if (!font->load(std::move(bytes), problem)) font.reset();
    return font;
}

void check(bool holds) {
    if (!holds) std::abort();
}

void checkTypesetting(const ShapingFont& font, std::string_view line, std::string_view language) {
    const ShapedParagraph paragraph = typesetParagraph(font, line, language);
    const std::size_t count = paragraph.text.size();
    check(paragraph.byteOffsets.size() == count + 1 && paragraph.byteOffsets.back() == line.size());
    std::size_t next = 0, glyphs = 0;
    for (const ShapedRun& run : paragraph.runs) {
        check(run.begin == next && run.end > run.begin && run.firstGlyph == glyphs);
        for (std::size_t i = run.begin; i < run.end; ++i) check(paragraph.levels[i] == run.level);
        for (std::size_t g = run.firstGlyph; g < run.firstGlyph + run.glyphCount; ++g)
            check(paragraph.glyphs[g].cluster >= run.begin && paragraph.glyphs[g].cluster < run.end);
        next = run.end;
        glyphs += run.glyphCount;
    }
    check(next == count && glyphs == paragraph.glyphs.size());
    std::int32_t total = 0;
    for (const ShapedGlyph& glyph : paragraph.glyphs) total += glyph.xAdvance;
    check(paragraph.advance(0, count) == total);

    const LineLayout whole = layoutLine(paragraph, 0, count);
    check(whole.glyphs.size() == paragraph.glyphs.size() && whole.width == total);
    const std::size_t cut = count / 2;
    const LineLayout first = layoutLine(paragraph, 0, cut), second = layoutLine(paragraph, cut, count);
    check(first.glyphs.size() + second.glyphs.size() == paragraph.glyphs.size());
    check(first.width == paragraph.advance(0, cut) && second.width == paragraph.advance(cut, count));
    for (const char32_t c : missingCharacters(font, paragraph))
        check(std::find(paragraph.text.begin(), paragraph.text.end(), c) != paragraph.text.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string shown = unicodeDisplayText(text);

    std::vector<FriBidiChar> expected, line;
    for (const FriBidiChar c : codePoints(utf8ToUtf16(text))) {
        if (c == '\n') {
            const auto visual = visualLine(line);
            expected.insert(expected.end(), visual.begin(), visual.end());
            expected.push_back('\n');
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    const auto visual = visualLine(line);
    expected.insert(expected.end(), visual.begin(), visual.end());

    if (codePoints(utf8ToUtf16(shown)) != expected) std::abort();

    static const std::unique_ptr<ShapingFont> fonts[] = {loadFont("NotoNaskhArabic-Regular"),
                                                         loadFont("NotoNaskhArabic-NoLayout")};
    const std::string language = languageOfLetters(text);
    for (const auto& font : fonts) {
        if (!font) continue;
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find('\n', start);
            checkTypesetting(
                *font, std::string_view(text).substr(start, end == std::string::npos ? end : end - start),
                language);
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return 0;
}
