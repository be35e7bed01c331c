// orvanta-check's rules: each finds its problem, at its place, with its severity,
// in a small file that has it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../overlay/test_fonts.h"
#include "check_report.h"
#include "font_checks.h"
#include "overlay/font_file_check.h"
#include "subtitle_checker.h"

namespace {

// Checks the bytes with no heard log, then turns the findings' positions into lines and columns of
// the same bytes, under the name subtitles.json.
std::vector<Diagnostic> check(const std::string& bytes, const CheckOptions& options = {},
                              FontMeasurer* measurer = nullptr) {
    CheckOutcome outcome = checkSubtitleBytes(bytes, options, measurer, nullptr);
    return placeFindings("subtitles.json", bytes, std::move(outcome.findings));
}

// Only for failure messages: the whole report, or "(nothing)" when it is empty.
std::string listed(const std::vector<Diagnostic>& diagnostics) {
    std::string text = formatText(diagnostics);
    return text.empty() ? "(nothing)\n" : text;
}

// The first finding with the rule, or null; a file that finds the rule more than once is judged by
// its first.
const Diagnostic* find(const std::vector<Diagnostic>& diagnostics, const std::string& rule) {
    for (const Diagnostic& d : diagnostics)
        if (d.rule == rule) return &d;
    return nullptr;
}

// Lines and columns are counted from 1; columns count characters of the file. In the invalid-utf8
// case, column 31 is the bad byte: quote 15, "<duration=2>" 16 to 27, "caf" 28 to 30. In
// line-too-long, the long line starts at column 35, after "short" (28 to 32) and the two-character
// escape "\n".
struct RuleCase {
    const char* rule;
    std::string file;
    Severity severity;
    std::size_t line;
    std::size_t column;
    const char* says;  // part of the message
};

// Each file has one problem on its second line, unless the case says otherwise.
const std::vector<RuleCase> kRuleCases = {
    {"invalid-utf8", "{\n\"0x1a000001\": \"<duration=2>caf\xE9\"\n}", Severity::Error, 2, 31, "\\xE9"},
    {"byte-order-mark", "\xEF\xBB\xBF{\"0x1a000001\": \"<duration=2>Hi\"}", Severity::Note, 1, 1, "skips it"},
    {"key-format", "{\n\"0x1A000123\": \"<duration=2>Hi\"}", Severity::Error, 2, 1, "\"0x1a000123\"?"},
    {"key-format", "{\n\"1a000123\": \"<duration=2>Hi\"}", Severity::Error, 2, 1, "\"0x1a000123\"?"},
    {"duplicate-key", "{\"0x1a000001\": \"<duration=2>old\",\n\"0x1a000001\": \"<duration=2>new\"}",
     Severity::Error, 2, 1, "also on line 1: the loader keeps the value written last"},
    {"both-key-forms", "{\"0x2a000001\": \"<duration=2>two\",\n\"0x1a000001\": \"<duration=2>one\"}",
     Severity::Warning, 2, 1, "the lookup uses \"0x2a000001\""},
    {"unknown-tag", "{\n\"0x1a000001\": \"<duration=2><i>Hi</i>\"}", Severity::Warning, 2, 28, "\"<i>\""},
    {"unknown-tag", "{\n\"0x1a000001\": \"<duration=2>A<Wait=1>B\"}", Severity::Warning, 2, 29, "lower case"},
    {"unknown-tag", "{\n\"0x1a000001\": \"<duration=2>A <duration=3>\"}", Severity::Warning, 2, 30,
     "second duration"},
    {"unclosed-tag", "{\n\"0x1a000001\": \"<duration=2 Hello\"}", Severity::Warning, 2, 16, "no closing"},
    {"number-format", "{\n\"0x1a000001\": \"<duration=3,5>Hi\"}", Severity::Warning, 2, 16,
     "reads as 3 s (write a full stop: 3.5)"},
    {"number-format", "{\n\"0x1a000001\": \"<duration=2.5s>Hi\"}", Severity::Warning, 2, 16,
     "reads as 2.5 s"},
    {"bad-duration", "{\n\"0x1a000001\": \"<duration=0>Hi\"}", Severity::Error, 2, 16, "reads as 0 s"},
    {"bad-duration", "{\n\"0x1a000001\": \"<duration=-2>Hi\"}", Severity::Error, 2, 16, "reads as -2 s"},
    {"bad-duration", "{\n\"0x1a000001\": \"<duration=nan>Hi\"}", Severity::Error, 2, 16, "not a number"},
    {"bad-duration", "{\n\"0x1a000001\": \"<duration=inf>Hi\"}", Severity::Error, 2, 16, "infinity"},
    {"bad-duration", "{\n\"0x1a000001\": \"<duration=abc>Hi\"}", Severity::Error, 2, 16, "reads as 0 s"},
    {"bad-duration", "{\n\"0x1a000001\": \"<duration=4>A<wait=0>B\"}", Severity::Error, 2, 29,
     "whole duration"},
    {"bad-duration", "{\n\"0x1a000001\": \"A<wait=0>B\"}", Severity::Error, 2, 17, "its reading time"},
    {"bad-duration", "{\n\"0x1a000001\": \"<duration=4>A<wait=1e300>B\"}", Severity::Error, 2, 29,
     "never shows"},
    {"unreachable-segment", "{\n\"0x1a000001\": \"<duration=2>A<wait=3>B\"}", Severity::Error, 2, 16,
     "segment 2 (\"B\") never shows: the waits before it add up to 3 s and the line lasts 2 s"},
    {"unreachable-segment", "{\n\"0x1a000001\": \"<duration=2>A<wait=-1>B\"}", Severity::Error, 2, 16,
     "segment 1 (\"A\") has no usable wait"},
    {"no-duration", "{\n\"0x1a000001\": \"Hello there.\"}", Severity::Note, 2, 16, "for 1.5 s"},
    {"no-duration", "{\n\"0x1a000001\": \"A<wait=2>Twenty-six characters long!!\"}", Severity::Note, 2, 16,
     "for 3.867 s"},
    {"short-segment", "{\n\"0x1a000001\": \"<duration=5>A<wait=0.5>B\"}", Severity::Warning, 2, 16,
     "segment 1 (\"A\") is on screen for 0.5 s, under 1 s"},
    {"reading-speed", "{\n\"0x1a000001\": \"<duration=1>Eighteen characters\"}", Severity::Warning, 2, 16,
     "19 characters in 1 s"},
    {"too-many-lines", "{\n\"0x1a000001\": \"<duration=4>one\\ntwo\\nthree\"}", Severity::Warning, 2, 28,
     "3 lines, over 2"},
    {"line-too-long",
     "{\n\"0x1a000001\": \"<duration=9>short\\n1234567890123456789012345678901234567890123\"}",
     Severity::Warning, 2, 35, "43 characters, over 42"},
    {"comment", "{\n// \"0x1a000001\": \"<duration=2>Hi\",\n\"0x1a000002\": \"<duration=2>Hi\"}",
     Severity::Warning, 2, 1, "a comment"},
    {"lost-pair", "{\"note\"\n\"0x1a000002\": \"<duration=2>Hi\"}", Severity::Error, 1, 2, "is lost"},
    {"lost-pair",
     "{\"0x1a000001\": \"<duration=2>A\"\n\"0x1a000002\": \"<duration=2>B\", \"0x1a000003\": "
     "\"<duration=2>C\"}",
     Severity::Error, 1, 31, "a missing comma?"},
    {"stray-text", "{\n\"0x1a000001\" = : \"<duration=2>Hi\"}", Severity::Warning, 2, 13, "\"=\""},
    {"stray-text", "{\nx; \"0x1a000001\": \"<duration=2>Hi\"}", Severity::Warning, 2, 1, "\"x;\""},
    {"unquoted-value", "{\n\"0x1a000001\": 42\n}", Severity::Warning, 2, 15,
     "\"42\\n\" as the text, line end included"},
    {"unclosed-string", "{\n\"0x1a000001\": \"<duration=2>cut", Severity::Error, 2, 15, "rest of the file"},
    {"unclosed-string", "{\"0x1a000001\": \"<duration=2>Hi\",\n\"0x1a0", Severity::Error, 2, 1, "stops here"},
    {"missing-colon", "{\"0x1a000001\": \"<duration=2>Hi\",\n\"0x1a000002\" \"x\"}", Severity::Error, 2, 1,
     "stops here"},
    {"empty-key", "{\"0x1a000001\": \"<duration=2>Hi\",\n\"\": \"x\"}", Severity::Warning, 2, 1,
     "drops this pair"},
    {"escape", "{\n\"0x1a000001\": \"<duration=2>a\\qb\"}", Severity::Warning, 2, 29,
     "\"\\q\" is not a JSON escape"},
    {"escape", "{\n\"0x1a000001\": \"<duration=2>a\\ud800b\"}", Severity::Error, 2, 29, "U+FFFD"},
    {"raw-line-break", "{\"0x1a000001\": \"<duration=2>a\nb\"}", Severity::Warning, 1, 30, "write \\n"},
    {"lost-wait", "{\n\"0x1a000001\": \"<duration=4><wait=1>A\"}", Severity::Warning, 2, 28, "drops it"},
    {"empty-text", "{\n\"0x1a000001\": \"  <wait=1> \"}", Severity::Warning, 2, 16, "shows nothing"},
    {"text-mode", "{\"orvanta:text-order\": \"unicode\",\n\"0x1a000001\": \"<duration=2>Hi\"}",
     Severity::Note, 1, 2, "Unicode text mode"},
    {"text-mode", "{\"orvanta:text-order\": \"bidi\",\n\"0x1a000001\": \"<duration=2>Hi\"}",
     Severity::Warning, 1, 2, "basic mode"},
    {"language", "{\"orvanta:language\": \"ur\",\n\"0x1a000001\": \"<duration=2>Hi\"}", Severity::Note, 1, 2,
     "in the language \"ur\""},
    {"language", "{\"orvanta:language\": \"ur_PK\",\n\"0x1a000001\": \"<duration=2>Hi\"}", Severity::Warning,
     1, 2, "told from the letters"},
    {"basic-text-mode", "{\n\"0x1a000001\": \"<duration=2>\xD8\xB9\xD9\x85\xD8\xB1 25\"}", Severity::Warning,
     2, 16, "digits inside Arabic text"},
    {"basic-text-mode", "{\n\"0x1a000001\": \"<duration=2>\xD9\xBE\xD8\xAF\xD8\xB1\"}", Severity::Warning, 2,
     16, "letters the basic text mode does not join"},
    {"basic-text-mode", "{\n\"0x1a000001\": \"<duration=2>\xD8\xB9\xD9\x8E\xD9\x85\xD8\xB1\"}",
     Severity::Warning, 2, 16, "vowel marks"},
};

// Gives the test runner a short name for each case, rule and message part, instead of a dump of
// its bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.rule << ": " << c.says; }

class CheckerRule : public testing::TestWithParam<RuleCase> {};

// A worked case: no-duration for "A<wait=2>Twenty-six characters long!!" says 3.867 s: the 2 s
// wait, then max(1.5 s, 28 characters / 15 ≈ 1.867 s). In the reading-speed case, "Eighteen
// characters" is 19 characters in 1 s.
TEST_P(CheckerRule, FindsItsProblemWhereItIs) {
    const RuleCase& c = GetParam();
    const std::vector<Diagnostic> found = check(c.file);
    const Diagnostic* d = find(found, c.rule);
    ASSERT_NE(d, nullptr) << listed(found);
    EXPECT_EQ(d->severity, c.severity) << listed(found);
    EXPECT_EQ(d->line, c.line) << listed(found);
    EXPECT_EQ(d->column, c.column) << listed(found);
    // Only part of the message is compared, so wording around it may change.
    EXPECT_NE(d->message.find(c.says), std::string::npos) << listed(found);
}

// One test per entry of kRuleCases.
INSTANTIATE_TEST_SUITE_P(Rules, CheckerRule, testing::ValuesIn(kRuleCases));

TEST(Checker, AWellWrittenFileHasNoFindings) {
    const std::string file =
        "{\n"
        "  \"0x1a000123\": \"<duration=4>Hello there.<wait=1.5>Follow me.\",\n"
        "  \"0x2a000124\": \"<duration=3>Two lines,\\nboth short.\",\n"
        "  \"0x3a000125\": \"<duration=2>Own key.\", \"0x2a000125\": \"<duration=2>Other key.\",\n"
        "  \"0x1a000126\": \"<duration=2>\\u00c9t\\u00e9 \\\"quoted\\\"\"\n"
        "}\n";
    const std::vector<Diagnostic> found = check(file);
    EXPECT_TRUE(found.empty()) << listed(found);
}

// Loose: segment A's 0.5 s meets the 0.5 s minimum, three lines meet three, and "Ten chars." is
// exactly 10 characters. Strict breaks each: 0.5 < 0.6, three lines over two, 10 over 9, and the
// second segment shows more than 4 characters a second over its 2 − 0.5 = 1.5 s.
TEST(Checker, ThresholdsAreAdjustable) {
    const std::string file = "{\"0x1a000001\": \"<duration=2>A<wait=0.5>Ten chars.\\nline\\nline\"}";
    CheckOptions loose;
    loose.minSegmentSeconds = 0.5;
    loose.maxLines = 3;
    loose.maxLineCharacters = 10;
    EXPECT_TRUE(check(file, loose).empty()) << listed(check(file, loose));
    CheckOptions strict = loose;
    strict.minSegmentSeconds = 0.6;
    strict.maxLines = 2;
    strict.maxLineCharacters = 9;
    strict.maxCharactersPerSecond = 4;
    std::string rules;
    for (const Diagnostic& d : check(file, strict)) rules += d.rule + " ";
    // The exact string also fixes the order the findings are reported in.
    EXPECT_EQ(rules, "short-segment reading-speed line-too-long too-many-lines ");
}

TEST(Checker, PlacesFindingsInsideEscapedTextAndCountsColumnsInCharacters) {
    // Two escapes before the tag, and a two-byte letter before the value.
    const std::string file = "{\"\xC3\xA9\": 1, \"0x1a000001\": \"\\u00e9\\n <i>\"}";
    const std::vector<Diagnostic> found = check(file);
    const Diagnostic* d = find(found, "unknown-tag");
    ASSERT_NE(d, nullptr) << listed(found);
    EXPECT_EQ(d->column, 34u);
}

// The key inside the comment pairs with "first"; the key "0x00000001" is left without its value,
// and the entry count is 2.
TEST(Checker, ReadsTheFileAsTheLoaderDoes) {
    // A key in a comment takes the next pair's value, and the entry count says so.
    const std::string file =
        "{\n  // \"note\"\n  \"0x00000001\": \"first\",\n  \"0x00000002\": \"second\"\n}\n";
    CheckOptions options;
    options.visual = true;
    const CheckOutcome outcome = checkSubtitleBytes(file, options, nullptr, nullptr);
    EXPECT_EQ(outcome.entries, 2u);
    EXPECT_EQ(outcome.visual, "note\tfirst\n0x00000002\tsecond\n");
}

// Without a text-order header the mode is Basic. The segment after the wait is a drawn line of its
// own, in the text as displayText draws it in that mode.
TEST(Checker, VisualTextIsEachDrawnLineInTheFilesMode) {
    const std::string file =
        "{\"0x1a000001\": \"<duration=4>One\\nTwo<wait=1>\\u0645\\u0631\", \"0x1a000002\": "
        "\"<duration=2>x\"}";
    CheckOptions options;
    options.visual = true;
    const CheckOutcome outcome = checkSubtitleBytes(file, options, nullptr, nullptr);
    EXPECT_EQ(outcome.order, TextOrder::Basic);
    EXPECT_EQ(outcome.visual, "0x1a000001\tOne\n0x1a000001\tTwo\n0x1a000001\t" +
                                  displayText("\xD9\x85\xD8\xB1", TextOrder::Basic) + "\n0x1a000002\tx\n");
    const CheckOutcome unicode = checkSubtitleBytes(
        "{\"orvanta:text-order\": \"unicode\", \"0x1a000001\": \"<duration=2>\\u0645\\u0631\"}", options,
        nullptr, nullptr);
    EXPECT_EQ(unicode.order, TextOrder::Unicode);
    EXPECT_EQ(unicode.visual, "0x1a000001\t" + displayText("\xD9\x85\xD8\xB1", TextOrder::Unicode) + "\n");
}

// Findings about the log come in outcome.heard and are placed in the log's own text.
TEST(Checker, VoiceLinesHeardWithoutASubtitle) {
    const std::string file = "{\"0x2a000001\": \"<duration=2>Hi\", \"0x1a000003\": \"\"}";
    const std::string log =
        "1.000 0x1a000001 subtitle\n"  // found under its 0x2 form
        "2.500 0x1a000002 missing\n"
        "3.000 0x1a000002 missing\n"  // listed once
        "garbage\n"
        "4.000 0x1a000003 missing\n";  // an empty text is no subtitle
    CheckOutcome outcome = checkSubtitleBytes(file, {}, nullptr, &log);
    const std::vector<Diagnostic> found =
        placeFindings("Orvanta-voicelines.log", log, std::move(outcome.heard));
    ASSERT_EQ(found.size(), 3u) << listed(found);
    EXPECT_EQ(found[0].rule, "heard-missing");
    EXPECT_EQ(found[0].line, 2u);
    EXPECT_EQ(found[0].column, 7u);
    EXPECT_NE(
        found[0].message.find("0x1a000002 was heard in the game and has no subtitle (key \"0x1a000002\" or "
                              "\"0x2a000002\")"),
        std::string::npos);
    EXPECT_EQ(found[1].rule, "heard-log");
    EXPECT_EQ(found[1].line, 4u);
    EXPECT_EQ(found[2].line, 5u);
}

// DejaVu Sans, as the stand-in game's runs use it.
std::string dejaVuSans() {
#ifdef _WIN32
    const char* path = "Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#else
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif
    std::string bytes;
    // A font that cannot be opened gives an empty string, and the callers skip. The file is read
    // in 64 KiB chunks until fread returns 0.
    if (std::FILE* file = std::fopen(path, "rb")) {
        char chunk[65536];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
        std::fclose(file);
    }
    return bytes;
}

TEST(CheckerFont, MeasuresShapedLinesAndFindsMissingGlyphs) {
    std::string font = dejaVuSans();
    if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    FontMeasurer measurer;
    std::string problem;
    ASSERT_TRUE(measurer.load(font, problem)) << problem;
    const std::string file =
        "{\n"
        "\"0x1a000001\": \"<duration=3>\\u0645\\u0631\\u062d\\u0628\\u0627 fits\",\n"
        "\"0x1a000002\": \"<duration=3>Wide wide wide wide wide\",\n"
        "\"0x1a000003\": \"<duration=3>\\u4e2d\\ud83d\\ude00\"\n"
        "}";
    CheckOptions options;
    options.displayWidth = 300;
    const std::vector<Diagnostic> found = check(file, options, &measurer);
    std::string summary = "\n";
    for (const Diagnostic& d : found)
        if (d.rule == "too-wide" || d.rule == "missing-glyph")
            summary += std::to_string(d.line) + " " + d.rule + ": " + d.message + "\n";
    EXPECT_NE(summary.find("\n3 too-wide: the text is "), std::string::npos) << summary;
    EXPECT_NE(summary.find(" px wide at 30 px, wider than the 262 px a 300 px display leaves for a line: the "
                           "plug-in breaks it into 2 lines"),
              std::string::npos)
        << summary;
    EXPECT_NE(
        summary.find("4 missing-glyph: the font has no glyph for 2 characters of the text as drawn (U+4E2D"),
        std::string::npos)
        << summary;
    EXPECT_NE(summary.find("U+1F600"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("\n2 "), std::string::npos)
        << "the Arabic line fits and every shaped form is there\n"
        << summary;

    // Twice the scale: the line that fitted no longer does.
    options.fontScale = 2.0;
    options.displayWidth = 150;
    bool arabicTooWide = false;
    for (const Diagnostic& d : check(file, options, &measurer))
        arabicTooWide |= d.line == 2 && d.rule == "too-wide";
    EXPECT_TRUE(arabicTooWide);
}

TEST(CheckerFont, TheUnicodeModeFindsMissingGlyphsThroughTheShaping) {
    // Noto Nastaliq Urdu maps no presentation form: the basic mode's letters
    // are all missing from it, the Unicode mode's are drawn through its GSUB.
    const std::string font = testFontBytes(kNastaliq);
    if (font.empty()) GTEST_SKIP() << testFontPath(kNastaliq) << " is missing: run scripts/setup.sh";
    FontMeasurer measurer;
    std::string problem;
    ASSERT_TRUE(measurer.load(font, problem)) << problem;
    const std::string lines =
        "\"0x1a000001\": \"<duration=3>\u0645\u0631\u062d\u0628\u0627 \u06c1\u06d2\",\n"  // مرحبا ہے
        "\"0x1a000002\": \"<duration=3>\u0627\u0631\u062f\u0648 \u4e2d\"\n}";
    const std::string unicode =
        "{\"orvanta:text-order\": \"unicode\", \"orvanta:language\": \"ur\",\n" + lines;
    std::string found;
    for (const Diagnostic& d : check(unicode, {}, &measurer))
        if (d.severity != Severity::Note)
            found += std::to_string(d.line) + " " + d.rule + ": " + d.message + "\n";
    EXPECT_EQ(found,
              "3 missing-glyph: the font has no glyph for 1 character of the text as drawn (U+4E2D "
              "\"\u4e2d\"): drawn "
              "as the font's fallback\n");

    found.clear();
    for (const Diagnostic& d : check("{\n" + lines, {}, &measurer))
        if (d.rule == "missing-glyph") found += std::to_string(d.line) + " " + d.message + "\n";
    EXPECT_NE(found.find("2 the font has no glyph for "), std::string::npos) << found;
}

// Font Scale 2.5 on a 1280 x 720 display leaves 1144 px for a line: the
// checker counts and prints the lines the plug-in breaks long ones into.
TEST(CheckerFont, WideLinesAreCountedAndPrintedAsThePluginBreaksThem) {
    const std::string font = dejaVuSans();
    if (font.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
    FontMeasurer measurer;
    std::string problem;
    ASSERT_TRUE(measurer.load(font, problem)) << problem;
    // This word is the start of the Arabic line; in basic display order it must end the first
    // broken line.
    const std::string firstArabicWord = "الحراس";
    const std::string file =
        "{\"0x1a000001\": \"<duration=9>The guards at the northern gate are changing now, so we must move "
        "quickly.\",\n\"0x1a000002\": \"<duration=9>Short.\\n" +
        firstArabicWord + " عند البوابة الشمالية يتبدلون الآن، لذلك علينا أن نتحرك بسرعة كبيرة.\"}";
    CheckOptions options;
    options.fontScale = 2.5;
    options.displayWidth = 1280;
    options.displayHeight = 720;
    options.visual = true;
    CheckOutcome outcome = checkSubtitleBytes(file, options, &measurer, nullptr);

    std::vector<std::string> english, arabic;
    // The visual text ends with a line end, so the loop stops at its size. Eleven characters, key
    // and tab, are cut from each line before it is sorted by key.
    for (std::size_t begin = 0; begin < outcome.visual.size();) {
        const std::size_t end = outcome.visual.find('\n', begin);
        const std::string line = outcome.visual.substr(begin, end - begin);
        (line.rfind("0x1a000001\t", 0) == 0 ? english : arabic).push_back(line.substr(11));
        begin = end + 1;
    }
    ASSERT_EQ(english.size(), 3u) << outcome.visual;
    EXPECT_EQ(english[0].rfind("The guards", 0), 0u) << english[0];
    ASSERT_EQ(arabic.size(), 3u) << outcome.visual;
    EXPECT_EQ(arabic[0], "Short.");
    const std::string firstDrawn = displayText(firstArabicWord, TextOrder::Basic);
    // Each broken line fits the 1144 px at 75 px text, which is 2.5 × 30.
    EXPECT_TRUE(arabic[1].ends_with(firstDrawn)) << "the first word at the first line's right end";
    for (const auto* lines : {&english, &arabic})
        for (const std::string& line : *lines) EXPECT_LE(measurer.measure(line, 75.0f).x, 1144.0f) << line;

    std::string summary;
    for (const Diagnostic& d : placeFindings("subtitles.json", file, std::move(outcome.findings))) {
        EXPECT_NE(d.severity, Severity::Error) << d.message;
        if (d.rule == "too-wide" || d.rule == "too-many-lines")
            summary += std::to_string(d.line) + " " + d.rule + ": " + d.message + "\n";
    }
    for (const char* expected :
         {"1 too-wide: the text is ", "into 3 lines",
          "1 too-many-lines: the text has 3 lines as the plug-in breaks",
          "2 too-wide: line 2 of the text is ", "into 2 lines", "2 too-many-lines: the text has 3 lines as"})
        EXPECT_NE(summary.find(expected), std::string::npos) << expected << "\n" << summary;
}

// Three damaged fonts: empty, the first 1 KiB and the first 64 KiB. A truncated one that the file
// check passes is skipped; the rest must make load fail with a problem text.
TEST(CheckerFont, RefusesAFontThatFailsTheFileCheck) {
    // Dear ImGui's reader trusts a font's table directory: a damaged font must
    // be reported, never handed to it.
    const std::string font = dejaVuSans();
    for (const std::string& damaged : {std::string(), font.substr(0, 1024), font.substr(0, 65536)}) {
        if (!damaged.empty() && fontFileProblem(damaged).empty())
            continue;  // not caught by the file check yet
        FontMeasurer measurer;
        std::string problem;
        EXPECT_FALSE(measurer.load(damaged, problem)) << damaged.size() << " bytes";
        EXPECT_FALSE(problem.empty());
    }
}

}  // namespace

// In the Unicode mode the lines are broken on HarfBuzz's widths, as the
// subtitle window breaks them: Noto Nastaliq Urdu has no presentation forms,
// so Dear ImGui's measure of FriBidi's text would count missing glyphs.
TEST(CheckerFont, TheUnicodeModeBreaksLinesOnShapedWidths) {
    const std::string font = testFontBytes(kNastaliq);
    if (font.empty()) GTEST_SKIP() << testFontPath(kNastaliq) << " is missing: run scripts/setup.sh";
    FontMeasurer measurer;
    std::string problem;
    ASSERT_TRUE(measurer.load(font, problem)) << problem;
    std::string urdu;  // "Urdu is a beautiful language", four times
    for (int i = 0; i < 4; ++i) urdu += std::string(i > 0 ? " " : "") + "اردو ایک خوبصورت زبان ہے";
    CheckOptions options;
    options.fontScale = 2.5;
    options.displayWidth = 1280;
    options.displayHeight = 720;

    float unit = 0;
    // Unlimited width gives one line. unit turns layout units into pixels, so the width in pixels
    // is layout.width × unit.
    const ShapedText whole = measurer.typesetLines(urdu, "ur", INFINITY, 75.0f, unit);
    ASSERT_EQ(whole.lines.size(), 1u);
    const float width = static_cast<float>(whole.lines[0].layout.width) * unit;
    // At 1144 px the same text breaks into two or more lines, none wider than the limit.
    const ShapedText broken = measurer.typesetLines(urdu, "ur", 1144.0f, 75.0f, unit);
    ASSERT_GE(broken.lines.size(), 2u);
    for (const ShapedLine& line : broken.lines)
        EXPECT_LE(static_cast<float>(line.layout.width) * unit, 1144.0f);

    const std::string file =
        "{\"orvanta:text-order\": \"unicode\",\n\"0x1a000001\": \"<duration=9>" + urdu + "\"}";
    const std::vector<Diagnostic> found = check(file, options, &measurer);
    const Diagnostic* wide = find(found, "too-wide");
    ASSERT_NE(wide, nullptr);
    // The message gives the whole width rounded half up and the number of lines the shaped
    // breaking gives.
    EXPECT_NE(
        wide->message.find("the text is " + std::to_string(static_cast<int>(width + 0.5f)) + " px wide"),
        std::string::npos)
        << wide->message;
    EXPECT_NE(wide->message.find("into " + std::to_string(broken.lines.size()) + " lines"), std::string::npos)
        << wide->message;
}
