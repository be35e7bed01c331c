#include "overlay/text_language.h"

#include <algorithm>

#include "overlay/arabic_script.h"
#include "platform/utf8.h"

namespace {

// Letters of Urdu that Persian and Arabic do not use: TTEH, DDAL, RREH, NOON
// GHUNNA, HEH GOAL, HEH DOACHASHMEE, YEH BARREE (and its hamza form), TEH
// MARBUTA GOAL.
constexpr char32_t kUrduLetters[] = {0x0679, 0x0688, 0x0691, 0x06BA, 0x06C1, 0x06BE, 0x06D2, 0x06D3, 0x06C3};
// Letters of Persian (and Urdu) that Arabic does not use: PEH, TCHEH, JEH,
// GAF, KEHEH, FARSI YEH.
constexpr char32_t kPersianLetters[] = {0x067E, 0x0686, 0x0698, 0x06AF, 0x06A9, 0x06CC};

template <std::size_t N>
bool isOneOf(char32_t c, const char32_t (&set)[N]) {
    return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

struct Letters {
    bool urdu = false, persian = false, arabic = false;

    void add(std::string_view text) {
        for (std::size_t pos = 0; pos < text.size();) {
            const char32_t c = decodeUtf8(text, pos);
            urdu = urdu || isOneOf(c, kUrduLetters);
            persian = persian || isOneOf(c, kPersianLetters);
            arabic = arabic || isArabicScript(c);
        }
    }
    std::string language() const { return urdu ? "ur" : persian ? "fa" : arabic ? "ar" : ""; }
};

}  // namespace

bool isLanguageTag(std::string_view tag) {
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const std::size_t hyphen = tag.find('-', start);
        const std::string_view subtag =
            tag.substr(start, hyphen == std::string_view::npos ? hyphen : hyphen - start);
        if (subtag.size() < (first ? 2u : 1u) || subtag.size() > 8) return false;
        for (const char c : subtag)
            if (!isAsciiAlpha(c) && (first || !isAsciiDigit(c))) return false;
        if (hyphen == std::string_view::npos) return true;
        start = hyphen + 1;
    }
}

std::string languageOfLetters(std::string_view text) {
    Letters letters;
    letters.add(text);
    return letters.language();
}

std::string subtitleLanguage(const std::unordered_map<std::string, std::string>& entries) {
    const auto marker = entries.find(std::string(kLanguageKey));
    if (marker != entries.end() && isLanguageTag(marker->second)) return marker->second;
    Letters letters;
    for (const auto& [key, text] : entries)
        if (key != kLanguageKey) letters.add(text);
    return letters.language();
}
