// The Unicode text mode: each line of a subtitle shaped and put into display
// order by FriBidi, for a renderer that draws glyphs strictly left to right.
//
// Supported, line by line (lines end at "\n" and stay in their order): the
// Unicode Bidirectional Algorithm (numbers keep their digit order, brackets
// are mirrored, a line's direction comes from its first strong character, or
// is right to left when it has none and holds Arabic script), Arabic joining
// for every letter of the Arabic script that has presentation forms (Arabic,
// Persian, Urdu...) with the mandatory lam-alef ligatures, and combining marks
// placed after their base letter. Characters that draw nothing (ZWNJ, ZWJ,
// the bidi marks and embeddings, the filler that a ligature leaves) are
// removed.
//
// A line broken to fit the display (text_wrap.h) is drawn piece by piece,
// each piece in the direction of the whole line.
//
// Not supported: letters without presentation forms (drawn in their isolated
// shape), scripts that need a real shaping engine.
#include <fribidi/fribidi.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "overlay/arabic_script.h"
#include "overlay/text_display.h"

namespace {

// UTF-8 to code points; invalid sequences become U+FFFD as in the basic mode.
std::vector<FriBidiChar> toCodePoints(std::string_view line) {
    const std::wstring units = utf8ToUtf16(line);
    std::vector<FriBidiChar> out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto unit = static_cast<FriBidiChar>(static_cast<std::uint16_t>(units[i]));
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size()) {
            const auto next = static_cast<FriBidiChar>(static_cast<std::uint16_t>(units[i + 1]));
            if (next >= 0xDC00 && next <= 0xDFFF) {
                out.push_back(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        out.push_back(unit);
    }
    return out;
}

void appendUtf8(std::string& out, const FriBidiChar* text, std::size_t count) {
    std::wstring units;
    units.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const FriBidiChar c = text[i];
        if (c < 0x10000) {
            units += static_cast<wchar_t>(c);
        } else {
            units += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    out += utf16ToUtf8(units);
}

bool holdsArabicScript(const std::vector<FriBidiChar>& text) {
    for (const FriBidiChar c : text)
        if (isArabicScript(c)) return true;
    return false;
}

// One line in visual order, appended to `out`. Without a given direction the
// line takes its own (see isRightToLeftLine).
void appendVisualLine(std::string& out, std::string_view line, const FriBidiParType* direction = nullptr) {
    std::vector<FriBidiChar> logical = toCodePoints(line);
    if (logical.empty()) return;
    if (logical.size() > static_cast<std::size_t>(INT_MAX)) {
        out += line;
        return;
    }
    const auto length = static_cast<FriBidiStrIndex>(logical.size());

    // The weak directions take the first strong character's direction and
    // fall back to theirs when there is none.
    FriBidiParType base = holdsArabicScript(logical) ? FRIBIDI_PAR_WRTL : FRIBIDI_PAR_WLTR;
    if (direction != nullptr) base = *direction;

    // fribidi_log2vis shapes (presentation forms, mandatory ligatures,
    // mirroring) and reorders with marks after their base.
    std::vector<FriBidiChar> visual(logical.size());
    if (fribidi_log2vis(logical.data(), length, &base, visual.data(), nullptr, nullptr, nullptr) == 0) {
        out += line;  // out of memory inside FriBidi: the logical order
        return;
    }
    const FriBidiStrIndex kept = fribidi_remove_bidi_marks(visual.data(), length, nullptr, nullptr, nullptr);
    appendUtf8(out, visual.data(), static_cast<std::size_t>(kept < 0 ? length : kept));
}

}  // namespace

bool isRightToLeftLine(std::string_view line) {
    const std::vector<FriBidiChar> text = toCodePoints(line);
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return false;
    std::vector<FriBidiCharType> types(text.size());
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    fribidi_get_bidi_types(text.data(), length, types.data());
    const FriBidiParType direction = fribidi_get_par_direction(types.data(), length);
    if (direction == FRIBIDI_PAR_RTL) return true;
    return direction != FRIBIDI_PAR_LTR && holdsArabicScript(text);
}

std::string unicodeDisplayLine(std::string_view line, bool rightToLeft) {
    std::string out;
    const FriBidiParType direction = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    appendVisualLine(out, line, &direction);
    return out;
}

std::string unicodeDisplayText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        appendVisualLine(out,
                         std::string_view(text).substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}
