#include "overlay/paragraph_typesetter.h"

#include <fribidi/fribidi.h>
#include <hb.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "overlay/arabic_script.h"
#include "overlay/shaping_font.h"
#include "platform/utf8.h"

namespace {

// Scripts with no letters of their own, which resolveScripts replaces with a neighbour's script.
bool inheritsScript(hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

// Each character's script. Marks, spaces, digits and punctuation (the Common
// and Inherited scripts) take the script of the character before them at the
// same embedding level, else of the one after them at the same level, else of
// any letter before them, else of the first letter: the space between an
// Arabic word and an embedded Latin one goes with the Arabic run.
std::vector<hb_script_t> resolveScripts(const std::u32string& text, const std::vector<std::uint8_t>& levels) {
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    const std::size_t count = text.size();
    std::vector<hb_script_t> scripts(count);
    hb_script_t first = HB_SCRIPT_COMMON;  // the first letter's
    // Walks backwards, so the last letter seen, and thus the value left in `first`, is the
    // paragraph's first letter.
    for (std::size_t i = count; i-- > 0;) {
        const hb_script_t script = hb_unicode_script(unicode, text[i]);
        scripts[i] = inheritsScript(script) ? HB_SCRIPT_INVALID : script;
        if (!inheritsScript(script)) first = script;
    }
    const auto resolved = [&](std::size_t i) { return scripts[i] != HB_SCRIPT_INVALID; };
    // Forward pass: an unresolved character at the same level takes the script of the character
    // before it. A run of spaces after a word therefore all take that word's script.
    for (std::size_t i = 1; i < count; ++i)
        if (!resolved(i) && resolved(i - 1) && levels[i - 1] == levels[i]) scripts[i] = scripts[i - 1];
    // Backward pass for what is still unresolved. For example "(abc" at one level: '(' takes Latin
    // from 'a'. The caller guarantees count is at least 1.
    for (std::size_t i = count - 1; i-- > 0;)
        if (!resolved(i) && resolved(i + 1) && levels[i + 1] == levels[i]) scripts[i] = scripts[i + 1];
    // Anything left takes the previous character's script, whatever its level. At index 0 it takes
    // the first letter's script, or Common when the text has no letter.
    for (std::size_t i = 0; i < count; ++i)
        if (!resolved(i)) scripts[i] = i > 0 ? scripts[i - 1] : first;
    return scripts;
}

// FriBidi's embedding levels; every character at the base level when FriBidi
// fails (out of memory).
void resolveLevels(ShapedParagraph& out) {
    const std::size_t count = out.text.size();
    bool arabic = false;
    for (const char32_t c : out.text) arabic = arabic || isArabicScript(c);
    // Any Arabic character makes the weak base right-to-left. FriBidi may still settle the base
    // from the text.
    FriBidiParType base = arabic ? FRIBIDI_PAR_WRTL : FRIBIDI_PAR_WLTR;

    // These defaults stand when the text is empty, too long, or FriBidi fails.
    out.levels.assign(count, arabic ? 1 : 0);
    out.baseLevel = arabic ? 1 : 0;
    // Longer texts do not fit FriBidi's int-sized index type.
    if (count == 0 || count > static_cast<std::size_t>(INT_MAX)) return;
    const auto length = static_cast<FriBidiStrIndex>(count);
    const auto* chars = reinterpret_cast<const FriBidiChar*>(out.text.data());
    std::vector<FriBidiCharType> types(count);
    std::vector<FriBidiBracketType> brackets(count);
    std::vector<FriBidiLevel> levels(count);
    fribidi_get_bidi_types(chars, length, types.data());
    fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base, levels.data()) == 0)
        return;
    // The direction FriBidi resolved becomes the base level: 0 for left-to-right, 1 for
    // right-to-left.
    out.baseLevel = FRIBIDI_DIR_TO_LEVEL(base);
    for (std::size_t i = 0; i < count; ++i) out.levels[i] = static_cast<std::uint8_t>(levels[i]);
}

struct BufferDeleter {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

}  // namespace

static_assert(sizeof(char32_t) == sizeof(FriBidiChar) && sizeof(char32_t) == sizeof(std::uint32_t));

// byteOffsets holds each character's first byte plus a final end entry. With offsets [0, 2, 4, 5],
// byte 3 finds 4 at index 2, giving character 1. A byte at the text's end gives the character
// count.
std::size_t ShapedParagraph::characterAt(std::size_t byteOffset) const {
    const auto found = std::upper_bound(byteOffsets.begin(), byteOffsets.end(), byteOffset);
    return static_cast<std::size_t>(found - byteOffsets.begin()) - 1;
}

ShapedParagraph typesetParagraph(const ShapingFont& font, std::string_view paragraph,
                                 std::string_view language) {
    ShapedParagraph out;
    for (std::size_t pos = 0; pos < paragraph.size();) {
        out.byteOffsets.push_back(pos);
        out.text.push_back(decodeUtf8(paragraph, pos));
    }
    out.byteOffsets.push_back(paragraph.size());
    const std::size_t count = out.text.size();
    // advanceTotal[i] is the sum of the x advances of the characters before i. It stays all zero
    // when there is no text or no font.
    out.advanceTotal.assign(count + 1, 0);
    resolveLevels(out);
    if (count == 0 || !font.loaded()) return out;

    const std::vector<hb_script_t> scripts = resolveScripts(out.text, out.levels);
    // Splits at each change of level or script. For levels 1,1,0,0 with one script this gives the
    // runs [0,2) and [2,4).
    for (std::size_t begin = 0; begin < count;) {
        std::size_t end = begin + 1;
        while (end < count && out.levels[end] == out.levels[begin] && scripts[end] == scripts[begin]) ++end;
        out.runs.push_back(ShapedRun{begin, end, out.levels[begin], 0, 0});
        begin = end;
    }

    const std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
    const hb_language_t hbLanguage =
        language.empty() ? HB_LANGUAGE_INVALID
                         : hb_language_from_string(language.data(), static_cast<int>(language.size()));
    const auto* chars = reinterpret_cast<const std::uint32_t*>(out.text.data());
    // All the glyphs of one cluster add their advance to the cluster's first character, which is
    // the character HarfBuzz names as the cluster.
    std::vector<std::int32_t> perCharacter(count, 0);
    for (ShapedRun& run : out.runs) {
        hb_buffer_clear_contents(buffer.get());
        // The whole paragraph goes in as context; clusters are indices into it.
        hb_buffer_add_utf32(buffer.get(), chars, static_cast<int>(count), static_cast<unsigned>(run.begin),
                            static_cast<int>(run.end - run.begin));
        // Odd levels are right-to-left. HarfBuzz returns right-to-left glyphs already in
        // left-to-right order.
        hb_buffer_set_direction(buffer.get(), (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer.get(), scripts[run.begin]);
        hb_buffer_set_language(buffer.get(), hbLanguage);
        hb_shape(font.hbFont(), buffer.get(), nullptr, 0);

        unsigned length = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &length);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), nullptr);
        // Records where this run's glyphs start in the paragraph-wide glyph list, for layoutLine.
        run.firstGlyph = out.glyphs.size();
        run.glyphCount = length;
        for (unsigned i = 0; i < length; ++i) {
            out.glyphs.push_back(ShapedGlyph{infos[i].codepoint, infos[i].cluster, positions[i].x_advance,
                                             positions[i].y_advance, positions[i].x_offset,
                                             positions[i].y_offset});
            // Clusters at or beyond the text's length get no per-character advance.
            if (infos[i].cluster < count) perCharacter[infos[i].cluster] += positions[i].x_advance;
        }
    }
    // Prefix sums: with per-character advances 500, 0, 300, advanceTotal becomes 0, 500, 500, 800.
    for (std::size_t i = 0; i < count; ++i) out.advanceTotal[i + 1] = out.advanceTotal[i] + perCharacter[i];
    return out;
}

// Lists the characters the font cannot draw. A glyph 0 from shaping marks its cluster, which runs
// from its first character up to the next cluster start. Inside that cluster, each character with
// no glyph of its own in the font's character map is listed. When every one has a glyph, the
// cluster's first character is listed instead. Characters below 0x20 are never listed.
std::vector<char32_t> missingCharacters(const ShapingFont& font, const ShapedParagraph& paragraph) {
    const std::size_t count = paragraph.text.size();
    std::vector<bool> clusterStart(count + 1, false);
    // The end entry stops the cluster scan at the text's end.
    clusterStart[count] = true;
    for (const ShapedGlyph& glyph : paragraph.glyphs) clusterStart[glyph.cluster] = true;

    std::vector<bool> missing(count, false);
    for (const ShapedGlyph& glyph : paragraph.glyphs) {
        if (glyph.glyph != 0) continue;
        std::size_t end = glyph.cluster + 1;
        while (!clusterStart[end]) ++end;
        bool found = false;
        for (std::size_t i = glyph.cluster; i < end; ++i) {
            hb_codepoint_t unused = 0;
            if (!hb_font_get_nominal_glyph(font.hbFont(), paragraph.text[i], &unused))
                missing[i] = found = true;
        }
        if (!found) missing[glyph.cluster] = true;
    }
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < count; ++i)
        if (missing[i] && paragraph.text[i] >= 0x20) out.push_back(paragraph.text[i]);
    return out;
}
