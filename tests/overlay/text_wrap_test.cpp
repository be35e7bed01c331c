// Breaking subtitle lines to fit the display, with a fake measure in which
// every character (code point) is 10 px wide: where the breaks fall, what
// stays together, and the drawn lines that come out in both text modes.
#include "overlay/text_wrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "overlay/drawn_lines.h"

namespace {

// The fake measure adds 10 px for each byte that is not a UTF-8 continuation byte (10xxxxxx). A
// two-byte letter therefore counts once, and a stray lead byte such as the lone 0xC3 counts as a
// character of its own.
float codePointWidth(std::string_view text) {
    float width = 0.0f;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) width += 10.0f;
    return width;
}

// wrapLine gives byte spans [begin, end) of the line, and each becomes its own string. Spaces left
// out at a break are seen here as missing from both pieces.
std::vector<std::string> wrapped(const std::string& line, float maxWidth) {
    std::vector<std::string> lines;
    for (const LineSpan& span : wrapLine(line, maxWidth, codePointWidth))
        lines.push_back(line.substr(span.begin, span.end - span.begin));
    return lines;
}

struct WrapCase {
    const char* what;
    std::string line;
    float maxWidth;
    std::vector<std::string> lines;
};

// Arabic letters and marks, in logical order.
const std::string kBeh = "\xD8\xA8", kLam = "\xD9\x84", kAlef = "\xD8\xA7", kFatha = "\xD9\x8E",
                  kShadda = "\xD9\x91";

class WrapLineTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapLineTest, BreaksWhereExpected) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(wrapped(c.line, c.maxWidth), c.lines) << c.what;
}

// Infinity here, and NaN in its own case, both leave the line whole.
const float kNoLimit = std::numeric_limits<float>::infinity();

// Traces at 10 px a character. At 90, "one two" is 70 but "one two three" is 130, and "three four"
// at 100 is still too wide. A word longer than 50 is cut every five characters, and its tail "rd
// b" takes the next word. At 5 px each line still takes one character, so breaking always moves
// on. At 40 the no-break space counts as a character, so "ab", it and "c" fill one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapLineTest,
    ::testing::Values(
        WrapCase{"fits: whole, spaces kept", "  one two  ", 110, {"  one two  "}},
        WrapCase{"exactly as wide", "one two", 70, {"one two"}},
        WrapCase{"no limit", "one two three", kNoLimit, {"one two three"}},
        WrapCase{"not a number as the limit", "one two three", std::nanf(""), {"one two three"}},
        WrapCase{"empty", "", 10, {""}},
        WrapCase{"at the last space that fits", "one two three four", 90, {"one two", "three", "four"}},
        WrapCase{"the spaces at a break belong to no line", "one   two   ", 50, {"one", "two"}},
        WrapCase{"a word longer than the line", "a verylongword b", 50, {"a", "veryl", "ongwo", "rd b"}},
        WrapCase{"narrower than any character", "ab c", 5, {"a", "b", "c"}},
        WrapCase{"no space at all", "abcdefg", 30, {"abc", "def", "g"}},
        WrapCase{"a mark stays with its letter",
                 kBeh + kFatha + kBeh + kFatha + kBeh + kFatha,
                 30,
                 {kBeh + kFatha, kBeh + kFatha, kBeh + kFatha}},
        WrapCase{"lam-alef stays whole", kBeh + kLam + kAlef, 20, {kBeh, kLam + kAlef}},
        WrapCase{"lam-alef with a mark between",
                 kBeh + kLam + kShadda + kAlef,
                 20,
                 {kBeh, kLam + kShadda + kAlef}},
        WrapCase{"a lam before another letter is not held", kLam + kBeh + kBeh, 20, {kLam + kBeh, kBeh}},
        WrapCase{"bytes that are no UTF-8 break like characters",
                 "\xE0\x80 ab\xC3",
                 20,
                 {"\xE0\x80", "ab", "\xC3"}},
        WrapCase{"no break at a no-break space",
                 "ab\xC2\xA0"
                 "cd ef",
                 40,
                 {"ab\xC2\xA0"
                  "c",
                  "d ef"}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Each drawn line as a string, in the order of drawn.lines.
std::vector<std::string> drawnLines(const DrawnText& drawn) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < drawn.lines.size(); ++i) lines.emplace_back(drawn.line(i));
    return lines;
}

// "Peace upon you, my friend" and "Welcome": an Arabic sentence of four words.
const std::string kArabic =
    "\xD8\xA7\xD9\x84\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85 "
    "\xD9\x8A\xD8\xA7 \xD8\xB5\xD8\xAF\xD9\x8A\xD9\x82\xD9\x8A";
// kArabic is kArabicFirst, a space and kArabicRest, byte for byte: 12 code points (120 px), then 8
// code points (80 px).
const std::string kArabicFirst =
    "\xD8\xA7\xD9\x84\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD8\xB9\xD9\x84\xD9\x8A\xD9\x83\xD9\x85";
const std::string kArabicRest = "\xD9\x8A\xD8\xA7 \xD8\xB5\xD8\xAF\xD9\x8A\xD9\x82\xD9\x8A";

// At 120 px the first half fits exactly and one more space would not. The break therefore falls in
// logical order, before either mode reorders a piece.
TEST(DrawnTextTest, ArabicFirstWordsStayOnTheFirstLineInBothModes) {
    for (const TextOrder order : {TextOrder::Basic, TextOrder::Unicode}) {
        const DrawnText drawn = layoutDrawnText(kArabic, order, 120, codePointWidth);
        EXPECT_TRUE(drawn.wrapped);
        ASSERT_EQ(drawn.lines.size(), 2u) << textOrderName(order);
        EXPECT_EQ(drawn.line(0), displayText(kArabicFirst, order)) << textOrderName(order);
        EXPECT_EQ(drawn.line(1), displayText(kArabicRest, order)) << textOrderName(order);
        EXPECT_TRUE(drawn.lines[0].rightToLeft && drawn.lines[1].rightToLeft);
    }
}

// At 100 px, "Short one" (90) and "ok" stay whole, while the 21-character middle line breaks into
// "this line", "is too" and "wide". The text joins the pieces with line breaks.
TEST(DrawnTextTest, FileLineBreaksStayAndOnlyWideLinesBreak) {
    const DrawnText drawn =
        layoutDrawnText("Short one\nthis line is too wide\nok", TextOrder::Basic, 100, codePointWidth);
    EXPECT_EQ(drawnLines(drawn),
              (std::vector<std::string>{"Short one", "this line", "is too", "wide", "ok"}));
    EXPECT_EQ(drawn.text, "Short one\nthis line\nis too\nwide\nok");
    EXPECT_FALSE(drawn.lines[0].rightToLeft);
}

// What fits is drawn exactly as before: the basic mode's trailing spaces
// before a line break, for one, stay where that mode puts them.
TEST(DrawnTextTest, TextThatFitsIsTheDisplayTextUnchanged) {
    // A limit of 1000 px leaves both lines whole, so the result must be exactly what displayText
    // gives for the unwrapped text.
    const std::string text = kArabicFirst + "  \nHello  ";
    for (const TextOrder order : {TextOrder::Basic, TextOrder::Unicode}) {
        const DrawnText drawn = layoutDrawnText(text, order, 1000, codePointWidth);
        EXPECT_FALSE(drawn.wrapped);
        EXPECT_EQ(drawn.text, displayText(text, order)) << textOrderName(order);
        EXPECT_EQ(drawn.lines.size(), 2u);
    }
}

// In the Unicode mode a piece of a broken line keeps the line's direction:
// the "!" that ends a Latin piece of an Arabic line goes to its left end.
TEST(DrawnTextTest, UnicodePiecesKeepTheirLinesDirection) {
    // kArabicRest fills 80 px exactly, so the Latin words go to a second line that still belongs
    // to a right-to-left paragraph.
    const std::string text = kArabicRest + " ABC DEF!";
    const DrawnText drawn = layoutDrawnText(text, TextOrder::Unicode, 80, codePointWidth);
    ASSERT_EQ(drawn.lines.size(), 2u) << drawn.text;
    EXPECT_EQ(drawn.line(1), "!ABC DEF");
    EXPECT_TRUE(drawn.lines[1].rightToLeft);
    // The same text, as a line with false as its last argument, keeps the "!" at its end.
    EXPECT_EQ(displayLine("ABC DEF!", TextOrder::Unicode, false), "ABC DEF!");
}

// Digits, spaces and punctuation decide nothing; the first letter does. A line with no letter, or
// an empty one, counts as left to right.
TEST(DrawnTextTest, LineDirectionIsTheFirstStrongCharacters) {
    EXPECT_TRUE(isRightToLeftLine(kArabic));
    EXPECT_TRUE(isRightToLeftLine("12, " + kArabic + " Hello"));
    EXPECT_FALSE(isRightToLeftLine("Hello " + kArabic));
    EXPECT_TRUE(isRightToLeftLine("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"));  // Hebrew
    EXPECT_FALSE(isRightToLeftLine("12 - 3"));
    EXPECT_FALSE(isRightToLeftLine(""));
}

}  // namespace
