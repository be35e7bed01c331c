// Typesetting with FriBidi and HarfBuzz: whole lines against the glyphs
// HarfBuzz's own hb-shape gives them (tests/data/typesetting, recorded by
// record_glyphs.py there), the reordering of wrapped lines, the fonts' two
// ways of joining Arabic, the language a file is typeset in, and the cache.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "overlay/line_layout.h"
#include "overlay/paragraph_typesetter.h"
#include "overlay/shaping_font.h"
#include "overlay/text_language.h"
#include "overlay/typeset_cache.h"
#include "test_fonts.h"

namespace {

const std::string kData = std::string(ORVANTA_TEST_DATA_DIR) + "/typesetting/";

// Reads a file as rows of tab-separated fields, skipping empty lines and lines that start with
// '#'. Two tabs in a row give an empty field, and an unreadable file gives no rows.
std::vector<std::vector<std::string>> tabSeparatedRows(const std::string& path) {
    std::istringstream in(readWholeFile(path));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            // When no tab is left, the length npos takes the rest of the line as the last field.
            fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

struct TestLine {
    std::string name, language, text;
};

// lines.txt: name, language, then level, script and text of each run.
std::vector<TestLine> testLines() {
    std::vector<TestLine> lines;
    for (const auto& row : tabSeparatedRows(kData + "lines.txt")) {
        // Fields 2 to 4 are the first run's level, script and text, so each run's text sits at 4,
        // 7, 10 and so on. Joined, these texts make the whole line.
        TestLine line{row.at(0), row.at(1), {}};
        for (std::size_t i = 4; i < row.size(); i += 3) line.text += row[i];
        lines.push_back(line);
    }
    return lines;
}

// The problem text is dropped; a false result only makes the caller skip.
bool loadFont(ShapingFont& font, const std::string& name) {
    std::string problem;
    return font.load(testFontBytes(name), problem);
}

// Shapes the text as one paragraph and lays out its whole range, so the glyphs come in drawn
// order. They are then formatted to compare with the recorded hb-shape line.
std::string typesetLine(const ShapingFont& font, const std::string& text, const std::string& language) {
    const ShapedParagraph paragraph = typesetParagraph(font, text, language);
    return formatGlyphs(layoutLine(paragraph, 0, paragraph.text.size()).glyphs);
}

// There are six lines, and each font's file must give one expected glyph string per line, keyed by
// the line's name. A missing font ends the test with a skip, and the results of fonts already
// checked stand.
TEST(Typesetting, GivesTheGlyphsHbShapeGives) {
    const std::vector<TestLine> lines = testLines();
    ASSERT_EQ(lines.size(), 6u);
    for (const char* fontName : {kNaskh, kNastaliq, kKufi, kNaskhWithoutLayout}) {
        SCOPED_TRACE(fontName);
        ShapingFont font;
        if (!loadFont(font, fontName))
            GTEST_SKIP() << testFontPath(fontName) << " is missing: run scripts/setup.sh";
        std::map<std::string, std::string> expected;
        for (const auto& row : tabSeparatedRows(kData + fontName + ".txt")) expected[row.at(0)] = row.at(1);
        ASSERT_EQ(expected.size(), lines.size());
        for (const TestLine& line : lines)
            EXPECT_EQ(typesetLine(font, line.text, line.language), expected[line.name]) << line.name;
    }
}

TEST(Typesetting, LettersJoinAcrossTheEdgesOfRuns) {
    ShapingFont font;
    if (!loadFont(font, kNaskh)) GTEST_SKIP() << testFontPath(kNaskh) << " is missing: run scripts/setup.sh";
    // The middle BEH is embedded left to right (LRE ... PDF), a run of its
    // own: shaped alone it would take its isolated form.
    const ShapedParagraph plain = typesetParagraph(font, "\u0628\u0628\u0628", "ar");
    const ShapedParagraph embedded = typesetParagraph(font, "\u0628\u202A\u0628\u202C\u0628", "ar");
    ASSERT_GE(embedded.runs.size(), 3u);
    // Returns the first glyph whose cluster is the given code point index, or ~0u when there is
    // none. In the embedded text the BEHs sit at 0, 2 and 4, with the LRE at 1 and the PDF at 3.
    const auto glyphAt = [](const ShapedParagraph& paragraph, std::uint32_t cluster) {
        for (const ShapedGlyph& glyph : paragraph.glyphs)
            if (glyph.cluster == cluster) return glyph.glyph;
        return ~0u;
    };
    EXPECT_EQ(glyphAt(embedded, 0), glyphAt(plain, 0));
    EXPECT_EQ(glyphAt(embedded, 2), glyphAt(plain, 1)) << "the medial form";
    EXPECT_EQ(glyphAt(embedded, 4), glyphAt(plain, 2));
}

TEST(LineLayout, PutsTheRunsOfAWrappedLineInDrawnOrder) {
    ShapingFont font;
    if (!loadFont(font, kNaskh)) GTEST_SKIP() << testFontPath(kNaskh) << " is missing: run scripts/setup.sh";
    struct Case {
        const char* what;
        const char* text;
        std::size_t begin, end;
        std::vector<std::uint32_t> clusters;  // left to right
    };
    // In the first text, abc is at 0-2, a space at 3, the first Arabic word at 4-5, a space at 6,
    // the second word at 7-8, a space at 9 and xyz at 10-12. The Arabic words and the space
    // between them read right to left, giving 8, 7, 6, 5, 4 in the whole line.
    const Case cases[] = {
        // abc بك دل xyz: the Arabic words right to left inside a left-to-right line.
        {"whole left-to-right line",
         "abc \u0628\u0643 \u062F\u0644 xyz",
         0,
         13,
         {0, 1, 2, 3, 8, 7, 6, 5, 4, 9, 10, 11, 12}},
        // Its first line once wrapped after "بك ": that space ends the line
        // and goes to the paragraph's direction (rule L1), to the right.
        {"wrapped left-to-right line", "abc \u0628\u0643 \u062F\u0644 xyz", 0, 7, {0, 1, 2, 3, 5, 4, 6}},
        {"its second line", "abc \u0628\u0643 \u062F\u0644 xyz", 7, 13, {8, 7, 9, 10, 11, 12}},
        // ثم abc def, wrapped after "abc ": the space goes to the left end.
        {"wrapped right-to-left line", "\u062B\u0645 abc def", 0, 7, {6, 3, 4, 5, 2, 1, 0}},
        {"an empty range", "abc", 2, 2, {}},
    };
    for (const Case& c : cases) {
        const ShapedParagraph paragraph = typesetParagraph(font, c.text, "ar");
        const LineLayout line = layoutLine(paragraph, c.begin, c.end);
        std::vector<std::uint32_t> clusters;
        for (const ShapedGlyph& glyph : line.glyphs) clusters.push_back(glyph.cluster);
        EXPECT_EQ(clusters, c.clusters) << c.what;
        // Reordering changes no width: a line is as wide as the paragraph's advance over the same
        // range.
        EXPECT_EQ(line.width, paragraph.advance(c.begin, c.end)) << c.what;
    }
}

TEST(ShapingFont, TellsHowArabicIsJoined) {
    const struct {
        std::string path;
        ArabicShaping shaping;
    } cases[] = {
        {testFontPath(kNaskh), ArabicShaping::OpenType},
        {testFontPath(kNastaliq), ArabicShaping::OpenType},
        {testFontPath(kKufi), ArabicShaping::OpenType},
        {testFontPath(kNaskhWithoutLayout), ArabicShaping::PresentationForms},
        {dejaVuPath("DejaVuSerif.ttf"), ArabicShaping::None},  // no Arabic at all
    };
    for (const auto& c : cases) {
        ShapingFont font;
        std::string problem;
        if (!font.load(readWholeFile(c.path), problem)) GTEST_SKIP() << c.path << " is missing";
        // Every font is asked about Urdu. Those with layout tables join Arabic by OpenType, and
        // the one without them by presentation forms.
        EXPECT_EQ(font.arabicShaping("ur"), c.shaping) << c.path;
    }

    ShapingFont font;
    std::string problem;
    // Bytes that are not a font fail to load, give a reason, and leave the font not loaded.
    EXPECT_FALSE(font.load("not a font", problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(font.loaded());
}

TEST(TextLanguage, ComesFromTheMarkerOrTheLetters) {
    const struct {
        std::unordered_map<std::string, std::string> entries;
        const char* language;
    } cases[] = {
        {{{"0x1a000001", "\u0645\u0631\u062D\u0628\u0627"}}, "ar"},
        {{{"0x1a000001", "\u06A9\u062A\u0627\u0628"}}, "fa"},  // KEHEH
        {{{"0x1a000001", "\u06A9\u062A\u0627\u0628"}, {"0x1a000002", "\u06C1\u06D2"}},
         "ur"},  // one Urdu line is enough
        {{{"0x1a000001", "Hello"}}, ""},
        {{{"0x1a000001", "\u06A9\u062A\u0627\u0628"}, {"orvanta:language", "ur-PK"}}, "ur-PK"},
        {{{"0x1a000001", "\u06A9\u062A\u0627\u0628"}, {"orvanta:language", "Urdu please"}}, "fa"},
    };
    // A valid tag under orvanta:language wins over the letters. One that is not a tag, such as
    // "Urdu please", is ignored and the letters decide. Latin letters alone give no language.
    for (const auto& c : cases) EXPECT_EQ(subtitleLanguage(c.entries), c.language);

    for (const char* tag : {"ar", "fa-IR", "ur", "zh-Hant-TW", "sgn-BE-FR"})
        EXPECT_TRUE(isLanguageTag(tag)) << tag;
    // Rejected here: an empty tag, a one-letter subtag, an underscore, a hyphen at either end or
    // doubled, a subtag of 15 letters, and a leading digit.
    for (const char* tag : {"", "a", "ur_PK", "ur-", "-ur", "toolonglanguage", "1a", "ur--PK"})
        EXPECT_FALSE(isLanguageTag(tag)) << tag;
}

TEST(TypesetCache, ShapesEachSubtitleOnce) {
    ShapingFont font;
    if (!loadFont(font, kNaskh)) GTEST_SKIP() << testFontPath(kNaskh) << " is missing: run scripts/setup.sh";
    // The trace below shows room for two subtitles, each kept by its text and language.
    TypesetCache cache(font, 2);
    // This subtitle has two paragraphs, split at the line break, so shaping it counts 2.
    const std::string subtitle = "\u0645\u0631\u062D\u0628\u0627\n\u0628\u0643";
    const std::vector<ShapedParagraph>& first = cache.typeset(subtitle, "ar");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].text, U"\u0628\u0643");
    EXPECT_EQ(cache.paragraphsShaped(), 2u);

    for (int frame = 0; frame < 3; ++frame) cache.typeset(subtitle, "ar");
    EXPECT_EQ(cache.paragraphsShaped(), 2u) << "frames showing the same subtitle shape nothing";

    cache.typeset(subtitle, "fa");
    EXPECT_EQ(cache.paragraphsShaped(), 4u) << "another language is another typesetting";
    cache.typeset(subtitle, "ar");
    EXPECT_EQ(cache.paragraphsShaped(), 4u) << "both are kept";
    // Shaping "x" adds one paragraph, making 5. It pushes out the "fa" entry, the least recently
    // used because "ar" was asked for last, so shaping "fa" again adds 2, giving 7.
    cache.typeset("x", "ar");
    cache.typeset(subtitle, "fa");
    EXPECT_EQ(cache.paragraphsShaped(), 7u) << "the least recent one made room";
}

}  // namespace
