// Arabic shaping and right-to-left line preparation for Dear ImGui, which draws
// text strictly left to right with whatever glyph each code unit names.
//
// Supported:
//  - Contextual forms of the 36 letters of the basic Arabic alphabet, tatweel
//    and alef maksura, taken from Arabic Presentation Forms-B.
//  - The four lam-alef ligatures.
//  - Harakat (U+064B..U+065F) are transparent to joining and stay in place.
//  - Every stretch of Arabic script is reversed into display order, line by
//    line; digits, "-" and "." inside a stretch are reversed with it.
// Not supported (left as they are, joining nothing):
//  - The extended letters from U+0671 on, hamza, and the marks outside
//    U+064B..U+065F (U+0670 superscript alef breaks a join).
//  - The Unicode bidirectional algorithm: no embedding levels, no mirroring of
//    brackets, numbers are not kept left to right.
//
// Subtitle files already written rely on this exact output, including its odd
// corners (trailing spaces of the last stretch are reversed with it, marks end
// up before their letter), so keep it as it is.
//
// The text is a std::wstring: UTF-16 on Windows, UTF-32 elsewhere. Everything
// this file looks at lies in the Basic Multilingual Plane, so both give the
// same result; surrogate pairs are never split, as they end any stretch.

#include "overlay/shaping_engine.h"

#include <algorithm>
#include <cstddef>

std::map<int, ShapingEngine::Glyph> ShapingEngine::glyphs;

namespace {

using Glyph = ShapingEngine::Glyph;

constexpr wchar_t kNoForm = L' ';
constexpr wchar_t kLam = 0x0644;
constexpr wchar_t kFirstMark = 0x064B;
constexpr wchar_t kLastMark = 0x065F;

// What a character without a table entry, or a neighbour past either end of
// the text, behaves as: no forms, joining nothing.
const Glyph kNoGlyph;

// One table entry: the letter and its forms as "initial, medial, final".
struct GlyphDefinition {
    int letter;
    const wchar_t* forms;
};

// Tatweel and alef maksura, the letters that join on both sides, those that
// join only the preceding letter, and the lam-alef ligatures keyed by their
// isolated form. A space marks a form the letter does not have.
constexpr GlyphDefinition kArabicGlyphs[] = {
    {0x0640, L"\u0640\u0020\u0640"},  // tatweel
    {0x0649, L"\u0649\u0649\uFEF0"},  // alef maksura

    {0x0626, L"\uFE8B\uFE8C\uFE8A"},  // yeh with hamza above
    {0x0628, L"\uFE91\uFE92\uFE90"},  // beh
    {0x062A, L"\uFE97\uFE98\uFE96"},  // teh
    {0x062B, L"\uFE9B\uFE9C\uFE9A"},  // theh
    {0x062C, L"\uFE9F\uFEA0\uFE9E"},  // jeem
    {0x062D, L"\uFEA3\uFEA4\uFEA2"},  // hah
    {0x062E, L"\uFEA7\uFEA8\uFEA6"},  // khah
    {0x0633, L"\uFEB3\uFEB4\uFEB2"},  // seen
    {0x0634, L"\uFEB7\uFEB8\uFEB6"},  // sheen
    {0x0635, L"\uFEBB\uFEBC\uFEBA"},  // sad
    {0x0636, L"\uFEBF\uFEC0\uFEBE"},  // dad
    {0x0637, L"\uFEC3\uFEC4\uFEC2"},  // tah
    {0x0638, L"\uFEC7\uFEC8\uFEC6"},  // zah
    {0x0639, L"\uFECB\uFECC\uFECA"},  // ain
    {0x063A, L"\uFECF\uFED0\uFECE"},  // ghain
    {0x0641, L"\uFED3\uFED4\uFED2"},  // feh
    {0x0642, L"\uFED7\uFED8\uFED6"},  // qaf
    {0x0643, L"\uFEDB\uFEDC\uFEDA"},  // kaf
    {0x0644, L"\uFEDF\uFEE0\uFEDE"},  // lam
    {0x0645, L"\uFEE3\uFEE4\uFEE2"},  // meem
    {0x0646, L"\uFEE7\uFEE8\uFEE6"},  // noon
    {0x0647, L"\uFEEB\uFEEC\uFEEA"},  // heh
    {0x064A, L"\uFEF3\uFEF4\uFEF2"},  // yeh

    {0x0622, L"\u0020\u0020\uFE82"},  // alef with madda above
    {0x0623, L"\u0020\u0020\uFE84"},  // alef with hamza above
    {0x0624, L"\u0020\u0020\uFE86"},  // waw with hamza above
    {0x0625, L"\u0020\u0020\uFE88"},  // alef with hamza below
    {0x0627, L"\u0020\u0020\uFE8E"},  // alef
    {0x0629, L"\u0020\u0020\uFE94"},  // teh marbuta
    {0x062F, L"\u0020\u0020\uFEAA"},  // dal
    {0x0630, L"\u0020\u0020\uFEAC"},  // thal
    {0x0631, L"\u0020\u0020\uFEAE"},  // reh
    {0x0632, L"\u0020\u0020\uFEB0"},  // zain
    {0x0648, L"\u0020\u0020\uFEEE"},  // waw

    {0xFEFB, L"\u0020\u0020\uFEFC"},  // lam with alef
    {0xFEF7, L"\u0020\u0020\uFEF8"},  // lam with alef with hamza above
    {0xFEF9, L"\u0020\u0020\uFEFA"},  // lam with alef with hamza below
    {0xFEF5, L"\u0020\u0020\uFEF6"},  // lam with alef with madda above
};

bool is_mark(wchar_t c) { return c >= kFirstMark && c <= kLastMark; }

bool is_arabic(wchar_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// Characters carried along inside a stretch without opening or closing one.
bool is_neutral(wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'-' || c == L'.'; }

bool joins_forward(const Glyph& glyph) { return glyph.initialForm != kNoForm; }
bool joins_backward(const Glyph& glyph) { return glyph.finalForm != kNoForm; }

// The ligature that lam forms with the letter after it, or 0 for none.
wchar_t lam_ligature(wchar_t next) {
    switch (next) {
        case 0x0627:
            return 0xFEFB;
        case 0x0623:
            return 0xFEF7;
        case 0x0625:
            return 0xFEF9;
        case 0x0622:
            return 0xFEF5;
        default:
            return 0;
    }
}

// The form of a letter between neighbours that do or do not connect to it;
// the letter itself where it has no such form.
wchar_t form_between(wchar_t letter, const Glyph& glyph, bool joinedBefore, bool joinedAfter) {
    wchar_t form = kNoForm;
    if (joinedBefore && joinedAfter) {
        form = glyph.medialForm != kNoForm ? glyph.medialForm : glyph.finalForm;
    } else if (joinedBefore) {
        form = glyph.finalForm;
    } else if (joinedAfter) {
        form = glyph.initialForm;
    }
    return form != kNoForm ? form : letter;
}

// Replaces every lam followed directly by alef (plain, hamza above, hamza
// below, madda) with the ligature. One left-to-right pass finds every pair:
// no two pairs overlap, as alef is never lam, and a ligature is neither lam nor
// alef, so a replacement never makes a new pair.
void join_lam_alef(std::wstring& text) {
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size(); ++in) {
        wchar_t c = text[in];
        if (c == kLam && in + 1 < text.size()) {
            if (const wchar_t ligature = lam_ligature(text[in + 1])) {
                c = ligature;
                ++in;
            }
        }
        text[out++] = c;
    }
    text.resize(out);
}

// Reverses text[begin, end) less the spaces at its end, which stay in place.
void reverse_stretch(std::wstring& text, std::size_t begin, std::size_t end) {
    while (end > begin && text[end - 1] == L' ') --end;
    std::reverse(text.begin() + static_cast<std::ptrdiff_t>(begin),
                 text.begin() + static_cast<std::ptrdiff_t>(end));
}

// Puts each stretch of Arabic script into display order. A stretch opens at an
// Arabic character, carries spaces and neutral characters along, and closes
// at any other character, which stays where it is.
void reverse_arabic_stretches(std::wstring& text) {
    bool open = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (is_arabic(c)) {
            if (!open) {
                open = true;
                start = i;
            }
        } else if (c != L' ' && !is_neutral(c) && open) {
            reverse_stretch(text, start, i);
            open = false;
        }
    }
    // A stretch that runs to the end of the text keeps its trailing spaces.
    if (open) std::reverse(text.begin() + static_cast<std::ptrdiff_t>(start), text.end());
}

}  // namespace

void ShapingEngine::Glyph::init_arabic() {
    if (!glyphs.empty()) return;
    for (const GlyphDefinition& definition : kArabicGlyphs) {
        Glyph glyph;
        glyph.initialForm = definition.forms[0];
        glyph.medialForm = definition.forms[1];
        glyph.finalForm = definition.forms[2];
        glyphs.emplace(definition.letter, glyph);
    }
}

const ShapingEngine::Glyph& ShapingEngine::lookup(int codePoint) {
    const auto found = glyphs.find(codePoint);
    return found != glyphs.end() ? found->second : kNoGlyph;
}

void ShapingEngine::shape_glyphs(std::wstring& text) {
    // The text without its marks, unchanged while forms are chosen: the
    // neighbours every choice reads.
    std::wstring letters;
    letters.reserve(text.size());
    for (const wchar_t c : text) {
        if (!is_mark(c)) letters.push_back(c);
    }

    // Walk the letters with a window of three entries, writing each letter's
    // form over the next non-mark position of the text: the marks keep their
    // places, now beside their reshaped letters.
    const std::size_t count = letters.size();
    std::size_t position = 0;
    const Glyph* previous = &kNoGlyph;
    const Glyph* current = count > 0 ? &lookup(letters[0]) : &kNoGlyph;
    for (std::size_t k = 0; k < count; ++k) {
        const Glyph* next = k + 1 < count ? &lookup(letters[k + 1]) : &kNoGlyph;
        while (is_mark(text[position])) ++position;
        text[position++] =
            form_between(letters[k], *current, joins_forward(*previous), joins_backward(*next));
        previous = current;
        current = next;
    }
}

void ShapingEngine::render_ref(std::wstring& text) {
    Glyph::init_arabic();
    join_lam_alef(text);
    shape_glyphs(text);
    reverse_arabic_stretches(text);
}
