/*
 * Picks a subtitle's text mode from its table and turns text into what the window draws. The
 * Unicode mode goes to unicodeDisplayText or unicodeDisplayLine. The basic mode converts UTF-8 to
 * UTF-16 code units, lets ShapingEngine::render_ref rewrite that wide string in place, and
 * converts the result back to UTF-8.
 */
#include "overlay/text_display.h"

#include <cstdint>

#include "overlay/shaping_engine.h"
#include "platform/utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// Only the exact value "unicode" selects the Unicode mode; a missing key or any other value gives
// Basic.
TextOrder textOrderOf(const std::unordered_map<std::string, std::string>& entries) {
    const auto found = entries.find(std::string(kTextOrderKey));
    return found != entries.end() && found->second == kTextOrderUnicode ? TextOrder::Unicode
                                                                        : TextOrder::Basic;
}

const char* textOrderName(TextOrder order) { return order == TextOrder::Unicode ? "unicode" : "basic"; }

std::wstring utf8ToUtf16(std::string_view text) {
    std::wstring out;
    // Each UTF-8 byte yields at most one UTF-16 unit (four bytes give two), so the byte count is
    // enough room.
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = decodeUtf8(text, pos);
        if (c < 0x10000) {
            out += static_cast<wchar_t>(c);
        } else {
            // A code point above the basic plane becomes a surrogate pair: U+1F600 less 0x10000 is
            // 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::wstring_view text) {
    std::string out;
    // One unit takes at most three UTF-8 bytes, and a pair takes four for two units.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<char32_t>(static_cast<std::uint16_t>(text[i]));
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const auto next = static_cast<char32_t>(static_cast<std::uint16_t>(text[i + 1]));
            if (next >= 0xDC00 && next <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // A low surrogate on its own, or a high one not followed by a low one, becomes U+FFFD.
        appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    return out;
}

std::string displayText(const std::string& text, TextOrder order) {
    if (order == TextOrder::Unicode) return unicodeDisplayText(text);
    std::wstring wide = utf8ToUtf16(text);
    ShapingEngine::render_ref(wide);
    return utf16ToUtf8(wide);
}

std::string displayLine(std::string_view line, TextOrder order, bool rightToLeft) {
    if (order == TextOrder::Unicode) return unicodeDisplayLine(line, rightToLeft);
    // The basic mode has no line direction, so `rightToLeft` is ignored and the line goes through
    // the whole-text path.
    return displayText(std::string(line), order);
}
