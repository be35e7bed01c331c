// The Unicode text mode against FriBidi's own visual order. Texts are written
// as space-separated hexadecimal code points; each expected line is what
// `fribidi --nopad --nobreak --reordernsm --clean` prints for the input line
// (with --wrtl when the line holds Arabic script, else --wltr), so a failure
// shows which form or which order went wrong, in both builds alike.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "overlay/text_display.h"

namespace {

std::string utf8FromHex(const std::string& codePoints) {
    std::istringstream in(codePoints);
    std::wstring units;
    unsigned c = 0;
    while (in >> std::hex >> c) {
        if (c < 0x10000) {
            units.push_back(static_cast<wchar_t>(c));
        } else {
            units.push_back(static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return utf16ToUtf8(units);
}

// BMP only, which is all the tables below hold.
std::string hexFromUtf8(const std::string& text) {
    std::string out;
    for (const wchar_t unit : utf8ToUtf16(text)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(unit));
        out += buffer;
    }
    return out;
}

struct Case {
    const char* what;
    const char* input;
    const char* visual;
};

const Case kCases[] = {
    {"empty text", "", ""},
    {"empty lines keep their breaks", "A A", "A A"},
    {"Latin only is unchanged", "48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 20 28 31 29 20 5B 78 5D",
     "48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 20 28 31 29 20 5B 78 5D"},
    // عمري 25 سنة: the number keeps its digit order inside the reversed words.
    {"number in Arabic", "639 645 631 64A 20 32 35 20 633 646 629",
     "FE94 FEE8 FEB3 20 32 35 20 FEF1 FEAE FEE4 FECB"},
    // الصفحة ١٢٣: Arabic-Indic digits too.
    {"Arabic-Indic number", "627 644 635 641 62D 629 20 661 662 663",
     "661 662 663 20 FE94 FEA4 FED4 FEBC FEDF FE8D"},
    // ٣ + ٤: no strong character, but Arabic script, so right to left.
    {"Arabic digits alone run right to left", "663 20 2B 20 664", "664 20 2B 20 663"},
    {"Latin digits alone run left to right", "33 20 2B 20 34", "33 20 2B 20 34"},
    // (مرحبا) [كتاب]!: brackets mirrored around the reversed words.
    {"brackets in Arabic", "28 645 631 62D 628 627 29 20 5B 643 62A 627 628 5D 21",
     "21 5B FE8F FE8E FE98 FEDB 5D 20 28 FE8E FE92 FEA3 FEAE FEE3 29"},
    // قال (Hello, world!) ثم ذهب.
    {"Latin inside Arabic",
     "642 627 644 20 28 48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 21 29 20 62B 645 20 630 647 628 2E",
     "2E FE90 FEEB FEAB 20 FEE2 FE9B 20 28 21 48 65 6C 6C 6F 2C 20 77 6F 72 6C 64 29 20 FEDD FE8E FED7"},
    // Score: 25 نقطة (جيد).
    {"Arabic inside Latin", "53 63 6F 72 65 3A 20 32 35 20 646 642 637 629 20 28 62C 64A 62F 29 2E",
     "53 63 6F 72 65 3A 20 32 35 20 28 FEAA FEF4 FE9F 29 20 FE94 FEC4 FED8 FEE7 2E"},
    // Hello سلام + space: the trailing space stays at the end of a
    // left-to-right line.
    {"trailing space of a left-to-right line", "48 65 6C 6C 6F 20 633 644 627 645 20",
     "48 65 6C 6C 6F 20 FEE1 FEFC FEB3 20"},
    // بِسْمِ اللّٰه: each mark follows its letter.
    {"harakat", "628 650 633 652 645 650 20 627 644 644 651 670 647",
     "FEEA FEE0 651 670 FEDF FE8D 20 FEE2 650 FEB4 652 FE91 650"},
    // لا سلام الأمل لإ لآ: the four lam-alef ligatures, alone and joined.
    {"lam-alef", "644 627 20 633 644 627 645 20 627 644 623 645 644 20 644 625 20 644 622",
     "FEF5 20 FEF9 20 FEDE FEE3 FEF7 FE8D 20 FEE1 FEFC FEB3 20 FEFB"},
    // پدر چای گل ژاله کتاب یک
    {"Persian words",
     "67E 62F 631 20 686 627 6CC 20 6AF 644 20 698 627 644 647 20 6A9 62A 627 628 20 6CC 6A9",
     "FB8F FBFE 20 FE8F FE8E FE98 FB90 20 FEEA FEDF FE8D FB8A 20 FEDE FB94 20 FBFC FE8E FB7C 20 FEAD FEAA "
     "FB58"},
    // ٹوپی ڈاک بڑا میں ہے ھ
    {"Urdu words", "679 648 67E 6CC 20 688 627 6A9 20 628 691 627 20 645 6CC 6BA 20 6C1 6D2 20 6BE",
     "FBAA 20 FBAF FBA8 20 FB9F FBFF FEE3 20 FE8D FB8D FE91 20 FB8E FE8D FB88 20 FBFD FB58 FEEE FB68"},
    // می‌خواهم کتاب‌ها: ZWNJ ends the join and is not drawn.
    {"ZWNJ", "645 6CC 200C 62E 648 627 647 645 20 6A9 62A 627 628 200C 647 627",
     "FE8E FEEB FE8F FE8E FE98 FB90 20 FEE2 FEEB FE8D FEEE FEA7 FBFD FEE3"},
    {"ZWJ joins and is not drawn", "628 200D 628", "FE90 FE91"},
    // RLM, Hello, LRM, space, RLE, سلام, PDF: the marks set the order and
    // are not drawn.
    {"bidi marks", "200F 48 65 6C 6C 6F 200E 20 202B 633 644 627 645 202C",
     "FEE1 FEFC FEB3 20 48 65 6C 6C 6F"},
    // سلام / Hello / 25 عربي: each line on its own, in order.
    {"multi-line", "633 644 627 645 A 48 65 6C 6C 6F A 32 35 20 639 631 628 64A",
     "FEE1 FEFC FEB3 A 48 65 6C 6C 6F A FEF2 FE91 FEAE FECB 20 32 35"},
};

}  // namespace

TEST(UnicodeText, MatchesFriBidisVisualOrder) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string text = utf8FromHex(c.input);
        EXPECT_EQ(hexFromUtf8(unicodeDisplayText(text)), hexFromUtf8(utf8FromHex(c.visual)));
        EXPECT_EQ(displayText(text, TextOrder::Unicode), unicodeDisplayText(text));
    }
}

TEST(UnicodeText, InvalidUtf8BecomesReplacementCharacters) {
    // As in the basic mode, each invalid sequence is one U+FFFD, here a
    // neutral in a right-to-left line.
    EXPECT_EQ(hexFromUtf8(unicodeDisplayText("\xFF\xD8 \xD8\xA8")), "FE8F 0020 FFFD FFFD");
}
