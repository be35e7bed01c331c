#pragma once
// What the subtitle window draws for a text: the text shaped and put into
// display order for a renderer that lays glyphs out strictly left to right.
//
// Two text modes exist. The basic mode (the default) is the built-in Arabic
// shaping of ShapingEngine. A subtitle file that holds the pair
// "orvanta:text-order": "unicode" is drawn in the Unicode mode instead: the
// Unicode Bidirectional Algorithm and Arabic shaping of FriBidi.

#include <string>
#include <string_view>
#include <unordered_map>

enum class TextOrder { Basic, Unicode };

// The subtitle-file pair that opts into the Unicode mode.
inline constexpr std::string_view kTextOrderKey = "orvanta:text-order";
inline constexpr std::string_view kTextOrderUnicode = "unicode";

// The mode a loaded subtitle table asks for.
TextOrder textOrderOf(const std::unordered_map<std::string, std::string>& entries);
// "basic" or "unicode", as the log and the settings window name the mode.
const char* textOrderName(TextOrder order);

// UTF-8 to UTF-16 code units held in wchar_t (16 bits on Windows, wider
// elsewhere, where each element still holds one UTF-16 unit). An invalid
// sequence becomes U+FFFD, as Windows' own conversion does.
std::wstring utf8ToUtf16(std::string_view text);
// UTF-16 code units back to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::wstring_view text);

// The text as the subtitle window draws it, in the given mode.
std::string displayText(const std::string& text, TextOrder order);

// One line of text (no line break in it) as drawn in `order`. In the Unicode
// mode it is laid out in the given direction, so that a piece of a line
// broken to fit the display keeps the direction of the whole line; the basic
// mode has no line direction.
std::string displayLine(std::string_view line, TextOrder order, bool rightToLeft);

// Whether a line (no line break in it) reads right to left: its first strong
// character is right to left, or it has none and holds Arabic script. The
// Unicode mode lays the line out in this direction.
bool isRightToLeftLine(std::string_view line);

// The Unicode mode alone (unicode_text.cpp).
std::string unicodeDisplayText(const std::string& text);
std::string unicodeDisplayLine(std::string_view line, bool rightToLeft);
