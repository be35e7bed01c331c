// Feeds arbitrary 16-bit code-unit strings (little-endian byte pairs) to
// ShapingEngine::render_ref. Besides crashes and sanitizer reports it stops on
// an output longer than its input, and on any difference from a plain
// step-by-step version of the same rules (searches restarted from the start,
// marks erased and re-inserted, every form looked up in the table), which
// keeps the single-pass code honest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "overlay/shaping_engine.h"

namespace {

// Arabic and the two presentation-form ranges; any other code unit counts as neutral or as ending
// a run in render_step_by_step.
bool is_arabic(wchar_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

void shape_step_by_step(std::wstring& text) {
    // Marks U+064B..U+065F are recorded with their indexes, all removed, and inserted back in
    // ascending order; shaping keeps the length, so each mark returns to its old index and the
    // letters on either side join as if it were absent.
    std::vector<std::pair<std::size_t, wchar_t>> marks;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0x064B && text[i] <= 0x065F) marks.emplace_back(i, text[i]);
    }
    for (wchar_t mark = 0x064B; mark <= 0x065F; ++mark) {
        // Each search starts over from the beginning, the plain form the single-pass code must
        // match.
        for (auto at = text.find(mark); at != std::wstring::npos; at = text.find(mark)) text.erase(at, 1);
    }
    // Neighbours are read from this unshaped copy, so a letter already replaced by its form does
    // not change how the next one joins.
    const std::wstring copy = text;
    const std::size_t n = copy.size();
    for (std::size_t k = 0; k < n; ++k) {
        const ShapingEngine::Glyph& glyph = ShapingEngine::lookup(copy[k]);
        // A neighbour joins when the table gives it an initial form (for the previous letter) or a
        // final form (for the next); a space in the table means no such form.
        const bool previousJoins = k > 0 && ShapingEngine::lookup(copy[k - 1]).initialForm != L' ';
        const bool nextJoins = k + 1 < n && ShapingEngine::lookup(copy[k + 1]).finalForm != L' ';
        wchar_t form = L' ';
        if (previousJoins && nextJoins) {
            // A letter with no medial form falls back to its final form; when the chosen form is a
            // space, the letter stays as it is.
            form = glyph.medialForm != L' ' ? glyph.medialForm : glyph.finalForm;
        } else if (previousJoins) {
            form = glyph.finalForm;
        } else if (nextJoins) {
            form = glyph.initialForm;
        }
        if (form != L' ') text[k] = form;
    }
    for (const auto& [index, mark] : marks)
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(index), mark);
}

std::wstring render_step_by_step(std::wstring text) {
    ShapingEngine::Glyph::init_arabic();
    // Each two-unit pair becomes its single third unit, pairs applied in this order and every
    // search restarted from the start; this runs before shaping and only shrinks the text.
    const wchar_t pairs[][3] = {{0x0644, 0x0627, 0xFEFB},
                                {0x0644, 0x0623, 0xFEF7},
                                {0x0644, 0x0625, 0xFEF9},
                                {0x0644, 0x0622, 0xFEF5}};
    for (const auto& pair : pairs) {
        const std::wstring pattern(pair, 2);
        for (auto at = text.find(pattern); at != std::wstring::npos; at = text.find(pattern)) {
            text.replace(at, 2, 1, pair[2]);
        }
    }
    shape_step_by_step(text);
    // Runs of Arabic are reversed for display: digits, '-', '.' and spaces stay inside an open
    // run, any other unit closes it, and trailing spaces stay outside, so with A and B Arabic, "AB
    // 1 x" becomes "1 BA x".
    bool open = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const bool neutral = (c >= L'0' && c <= L'9') || c == L'-' || c == L'.' || c == L' ';
        if (is_arabic(c)) {
            if (!open) start = i;
            open = true;
        } else if (!neutral && open) {
            std::size_t end = i;
            while (end > start && text[end - 1] == L' ') --end;
            std::reverse(text.begin() + static_cast<std::ptrdiff_t>(start),
                         text.begin() + static_cast<std::ptrdiff_t>(end));
            open = false;
        }
    }
    // A run still open at the end is reversed with its trailing spaces included, unlike a run
    // closed by another character.
    if (open) std::reverse(text.begin() + static_cast<std::ptrdiff_t>(start), text.end());
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::wstring text;
    text.reserve(size / 2);
    // Code units are little-endian byte pairs; an odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
    }
    const std::wstring input = text;

    // render_ref shapes in place, so the untouched copy feeds the step-by-step version.
    ShapingEngine::render_ref(text);

    if (text.size() > input.size()) std::abort();
    if (text != render_step_by_step(input)) std::abort();
    return 0;
}
