// Arabic shaping and right-to-left line preparation. Texts are written as
// space-separated hexadecimal code units, so a failure shows exactly which
// form or which order went wrong, and both builds (UTF-16 and UTF-32 wide
// strings) read the same tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "overlay/shaping_engine.h"

namespace {

std::wstring from_hex(const std::string& units) {
    std::istringstream in(units);
    std::wstring text;
    unsigned unit = 0;
    while (in >> std::hex >> unit) text.push_back(static_cast<wchar_t>(unit));
    return text;
}

std::string to_hex(const std::wstring& text) {
    std::string units;
    for (const wchar_t c : text) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%s%04X", units.empty() ? "" : " ", static_cast<unsigned>(c));
        units += buffer;
    }
    return units;
}

struct Case {
    const char* what;
    const char* input;
    const char* expected;
};

std::string shaped(const char* input) {
    ShapingEngine::Glyph::init_arabic();
    std::wstring text = from_hex(input);
    ShapingEngine::shape_glyphs(text);
    return to_hex(text);
}

std::string rendered(const char* input) {
    std::wstring text = from_hex(input);
    ShapingEngine::render_ref(text);
    return to_hex(text);
}

}  // namespace

TEST(GlyphTable, FillsFortyEntriesOnce) {
    ShapingEngine::Glyph::init_arabic();
    ASSERT_EQ(ShapingEngine::glyphs.size(), 40u);
    const auto first = ShapingEngine::glyphs;
    ShapingEngine::Glyph::init_arabic();
    EXPECT_EQ(ShapingEngine::glyphs.size(), 40u);
    for (const auto& [letter, glyph] : first) {
        const ShapingEngine::Glyph& again = ShapingEngine::glyphs.at(letter);
        EXPECT_EQ(again.initialForm, glyph.initialForm);
        EXPECT_EQ(again.medialForm, glyph.medialForm);
        EXPECT_EQ(again.finalForm, glyph.finalForm);
    }
}

// Every entry against Presentation Forms-B, where a letter's isolated form X
// is followed by its final (X+1), initial (X+2) and medial (X+3) forms.
TEST(GlyphTable, FormsFollowPresentationFormsB) {
    ShapingEngine::Glyph::init_arabic();
    struct Letter {
        int letter;
        unsigned isolated;
    };
    const Letter dualJoining[] = {
        {0x0626, 0xFE89}, {0x0628, 0xFE8F}, {0x062A, 0xFE95}, {0x062B, 0xFE99}, {0x062C, 0xFE9D},
        {0x062D, 0xFEA1}, {0x062E, 0xFEA5}, {0x0633, 0xFEB1}, {0x0634, 0xFEB5}, {0x0635, 0xFEB9},
        {0x0636, 0xFEBD}, {0x0637, 0xFEC1}, {0x0638, 0xFEC5}, {0x0639, 0xFEC9}, {0x063A, 0xFECD},
        {0x0641, 0xFED1}, {0x0642, 0xFED5}, {0x0643, 0xFED9}, {0x0644, 0xFEDD}, {0x0645, 0xFEE1},
        {0x0646, 0xFEE5}, {0x0647, 0xFEE9}, {0x064A, 0xFEF1},
    };
    const Letter rightJoining[] = {
        {0x0622, 0xFE81},
        {0x0623, 0xFE83},
        {0x0624, 0xFE85},
        {0x0625, 0xFE87},
        {0x0627, 0xFE8D},
        {0x0629, 0xFE93},
        {0x062F, 0xFEA9},
        {0x0630, 0xFEAB},
        {0x0631, 0xFEAD},
        {0x0632, 0xFEAF},
        {0x0648, 0xFEED},
        // The lam-alef ligatures are keyed by their isolated form.
        {0xFEFB, 0xFEFB},
        {0xFEF7, 0xFEF7},
        {0xFEF9, 0xFEF9},
        {0xFEF5, 0xFEF5},
    };
    auto expect_forms = [](int letter, unsigned initial, unsigned medial, unsigned final) {
        SCOPED_TRACE(letter);
        ASSERT_EQ(ShapingEngine::glyphs.count(letter), 1u);
        const ShapingEngine::Glyph& glyph = ShapingEngine::lookup(letter);
        EXPECT_EQ(static_cast<unsigned>(glyph.initialForm), initial);
        EXPECT_EQ(static_cast<unsigned>(glyph.medialForm), medial);
        EXPECT_EQ(static_cast<unsigned>(glyph.finalForm), final);
    };
    for (const Letter& l : dualJoining)
        expect_forms(l.letter, l.isolated + 2, l.isolated + 3, l.isolated + 1);
    for (const Letter& l : rightJoining) expect_forms(l.letter, 0x20, 0x20, l.isolated + 1);
    expect_forms(0x0640, 0x0640, 0x20, 0x0640);    // tatweel
    expect_forms(0x0649, 0x0649, 0x0649, 0xFEF0);  // alef maksura
}

TEST(GlyphTable, LookupOfOtherCharactersHasNoFormsAndAddsNothing) {
    ShapingEngine::Glyph::init_arabic();
    // Hamza, Latin A, space, an extended letter (peh), superscript alef, a mark,
    // a presentation form and U+063B just past ghain.
    for (const int other : {0x0621, 0x41, 0x20, 0x067E, 0x0670, 0x064E, 0xFE91, 0x063B}) {
        SCOPED_TRACE(other);
        const ShapingEngine::Glyph& glyph = ShapingEngine::lookup(other);
        EXPECT_EQ(glyph.initialForm, L' ');
        EXPECT_EQ(glyph.medialForm, L' ');
        EXPECT_EQ(glyph.finalForm, L' ');
    }
    EXPECT_EQ(ShapingEngine::glyphs.size(), 40u);
}

// shape_glyphs alone: forms in logical order, no ligatures, no reversal.
TEST(ShapeGlyphs, ChoosesFormsFromNeighbours) {
    const Case cases[] = {
        {"empty", "", ""},
        {"single letter stands alone", "0628", "0628"},
        {"three behs: initial, medial, final", "0628 0628 0628", "FE91 FE92 FE90"},
        {"alef does not join forward", "0628 0627 0628", "FE91 FE8E 0628"},
        {"right-joining letter first", "062F 0628 0628", "062F FE91 FE90"},
        {"space separates", "0628 0020 0628", "0628 0020 0628"},
        {"joining across a mark", "0628 064E 0628", "FE91 064E FE90"},
        {"several marks stay in place", "064E 0628 0651 064E 0628 0650", "064E FE91 0651 064E FE90 0650"},
        {"only marks", "064B 065F", "064B 065F"},
        {"superscript alef is not a mark", "0628 0670 0628", "0628 0670 0628"},
        {"hamza breaks the join", "0628 0621 0628", "0628 0621 0628"},
        {"extended letter breaks the join", "0628 067E 0628", "0628 067E 0628"},
        {"lam-alef ligature after beh", "0628 FEFB", "FE91 FEFC"},
        {"lam-alef ligature at the start", "FEFB 0628", "FEFB 0628"},
        {"lam then alef unligated", "0644 0627", "FEDF FE8E"},
        {"tatweel between behs", "0628 0640 0628", "FE91 0640 FE90"},
        {"tatweel first joins forward", "0640 0628", "0640 FE90"},
        {"alef maksura in the middle", "0628 0649 0628", "FE91 0649 FE90"},
        {"alef maksura at the end", "0628 0649", "FE91 FEF0"},
        {"alef maksura at the start", "0649 0628", "0649 FE90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shaped(c.input), c.expected);
    }
}

TEST(RenderRef, BuildsTheTableOnFirstUse) {
    ShapingEngine::glyphs.clear();
    EXPECT_EQ(rendered("0628 0628"), "FE90 FE91");
    EXPECT_EQ(ShapingEngine::glyphs.size(), 40u);
}

TEST(RenderRef, LigaturesShapesAndDisplayOrder) {
    const Case cases[] = {
        {"empty", "", ""},
        {"Latin only is unchanged", "0048 0065 006C 006C 006F 002C 0020 0077 006F 0072 006C 0064",
         "0048 0065 006C 006C 006F 002C 0020 0077 006F 0072 006C 0064"},
        {"lam-alef alone", "0644 0627", "FEFB"},
        {"lam-alef ligature after a joining letter", "0628 0644 0627", "FEFC FE91"},
        {"all four lam-alef ligatures", "0644 0627 0020 0644 0623 0020 0644 0625 0020 0644 0622",
         "FEF5 0020 FEF9 0020 FEF7 0020 FEFB"},
        {"lam, alef, alef: only the pair", "0644 0627 0627", "0627 FEFB"},
        {"lam, lam, alef: the second lam", "0644 0644 0627", "FEFC FEDF"},
        {"a mark keeps lam and alef apart", "0644 064E 0627", "FE8E 064E FEDF"},
        {"three behs", "0628 0628 0628", "FE90 FE92 FE91"},
        {"two words, one space", "0628 0628 0020 062A 062A", "FE96 FE97 0020 FE90 FE91"},
        {"mixed Latin and Arabic", "0048 0069 0020 0628 0628 0020 0048 0069",
         "0048 0069 0020 FE90 FE91 0020 0048 0069"},
        {"space before a Latin word stays", "0628 0628 0020 0048 0069", "FE90 FE91 0020 0048 0069"},
        {"two stretches keep their order", "0628 0628 0020 0078 0020 062A 062A",
         "FE90 FE91 0020 0078 0020 FE96 FE97"},
        {"trailing spaces move to the front", "0628 0628 0020 0020", "0020 0020 FE90 FE91"},
        {"line break between two Arabic words", "0628 0628 000A 062A 062A", "FE90 FE91 000A FE96 FE97"},
        {"tab ends a stretch", "0628 0628 0009 062A 062A", "FE90 FE91 0009 FE96 FE97"},
        {"digits inside a stretch", "0628 0628 0020 0032 0035 0020 062A 062A",
         "FE96 FE97 0020 0035 0032 0020 FE90 FE91"},
        {"dash and dot inside a stretch", "0628 002D 062A 002E 062B", "062B 002E 062A 002D 0628"},
        {"digits before a stretch stay", "0031 0032 0020 0628 0628", "0031 0032 0020 FE90 FE91"},
        {"digits at the end join the stretch", "0628 0628 0020 0031 0032", "0032 0031 0020 FE90 FE91"},
        {"Latin punctuation ends a stretch", "0628 0628 061F 0021", "061F FE90 FE91 0021"},
        {"marks end up before their letter", "0628 064E 0628", "FE90 064E FE91"},
        {"extended letters are reversed, not shaped", "067E 062F 0631", "0631 062F 067E"},
        {"presentation forms count as Arabic", "FE91 FE90 0041", "FE90 FE91 0041"},
        {"surrogate pair is never split", "0628 0628 D83D DE00 062A 062A", "FE90 FE91 D83D DE00 FE96 FE97"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rendered(c.input), c.expected);
    }
}

// Real sentences, each form checked by hand against its neighbours.
TEST(RenderRef, ArabicSentences) {
    const Case cases[] = {
        // "as-salamu alaykum": alef isolated, lam initial, seen medial, lam-alef
        // final after seen, meem isolated after the ligature; ain initial, lam,
        // yeh, kaf medial, meem final.
        {"greeting", "0627 0644 0633 0644 0627 0645 0020 0639 0644 064A 0643 0645",
         "FEE2 FEDC FEF4 FEE0 FECB 0020 0645 FEFC FEB4 FEDF 0627"},
        // "marhaban" with harakat: meem initial, reh final, hah initial after
        // the non-joining reh, beh medial, alef final; marks ride along.
        {"with harakat", "0645 064E 0631 0652 062D 064E 0628 064B 0627",
         "FE8E 064B FE92 064E FEA3 0652 FEAE 064E FEE3"},
        // "I am 25 years old.": reh final then yeh alone; the number and the
        // full stop are reversed with the sentence.
        {"number and full stop", "0639 0645 0631 064A 0020 0032 0035 0020 0633 0646 0629 002E",
         "002E FE94 FEE8 FEB3 0020 0035 0032 0020 064A FEAE FEE4 FECB"},
        // "Welcome to Paris!": alef with hamza alone, heh initial, lam-alef
        // final; the Latin word and "!" stay to the right, one unit shorter.
        {"Latin word at the end",
         "0623 0647 0644 0627 0020 0628 0643 0020 0641 064A 0020 0050 0061 0072 0069 0073 0021",
         "FEF2 FED3 0020 FEDA FE91 0020 FEFC FEEB 0623 0020 0050 0061 0072 0069 0073 0021"},
        // "Hello,\nwhere to?" with the Arabic comma and question mark: lam
        // initial after the non-joining alef with hamza, alef maksura final,
        // yeh initial after alef with hamza; each line reversed on its own.
        {"two lines with Arabic punctuation",
         "0645 0631 062D 0628 0627 060C 000A 0625 0644 0649 0020 0623 064A 0646 061F",
         "060C FE8E FE92 FEA3 FEAE FEE3 000A 061F FEE6 FEF3 0623 0020 FEF0 FEDF 0625"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rendered(c.input), c.expected);
    }
}
