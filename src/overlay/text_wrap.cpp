#include "overlay/text_wrap.h"

#include <fribidi/fribidi.h>

namespace {

constexpr char32_t kLam = 0x0644;
constexpr char32_t kZeroWidthJoiner = 0x200D;

bool isAlefAfterLam(char32_t c) { return c == 0x0622 || c == 0x0623 || c == 0x0625 || c == 0x0627; }

// Marks and format characters (joiners, variation selectors) belong to the
// character before them.
bool belongsToPrevious(char32_t c) {
    const FriBidiCharType type = fribidi_get_bidi_type(c);
    return type == FRIBIDI_TYPE_NSM || type == FRIBIDI_TYPE_BN;
}

// The code point at `pos`, advancing `pos` past it; a byte that starts no
// valid sequence counts as one character on its own.
char32_t nextCodePoint(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : 0;
    if (lead >= 0xF5) extra = 0;
    char32_t value = extra == 3 ? lead & 0x07u : extra == 2 ? lead & 0x0Fu : extra == 1 ? lead & 0x1Fu : lead;
    const std::size_t start = pos;
    for (int i = 0; i < extra; ++i) {
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0u) != 0x80u) {
            pos = start;
            return 0xFFFD;
        }
        value = (value << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3Fu);
    }
    return value;
}

// Where the character cluster that starts at `pos` ends: the character, its
// marks, and the alef of a lam-alef pair.
std::size_t clusterEnd(std::string_view text, std::size_t pos) {
    const char32_t base = nextCodePoint(text, pos);
    char32_t previous = base;
    bool lamOpen = base == kLam;
    while (pos < text.size()) {
        std::size_t next = pos;
        const char32_t c = nextCodePoint(text, next);
        const bool attached = belongsToPrevious(c) || previous == kZeroWidthJoiner;
        if (!attached && !(lamOpen && isAlefAfterLam(c))) break;
        if (!attached) lamOpen = false;  // the alef closes the pair
        previous = c;
        pos = next;
    }
    return pos;
}

std::size_t skipSpaces(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    return pos;
}

std::size_t wordEnd(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] != ' ') ++pos;
    return pos;
}

class LineWrapper {
public:
    LineWrapper(std::string_view text, float limit, const PieceWidth& measure)
        : line(text), maxWidth(limit), width(measure) {}

    std::vector<LineSpan> run() {
        std::vector<LineSpan> spans;
        std::size_t start = 0;
        while (start < line.size()) {
            std::size_t end = wholeWordsEnd(start);
            if (end == start) end = charactersEnd(start);
            spans.push_back({start, end});
            // A word broken between characters goes on at once; spaces end a line.
            start = skipSpaces(line, end);
        }
        return spans;
    }

private:
    bool fits(std::size_t begin, std::size_t end) const {
        return !(width(line.substr(begin, end - begin)) > maxWidth);
    }

    // The end of the most words from `start` that fit, or `start` when the
    // first does not. Spaces before the first word (at the line's start) are
    // part of it.
    std::size_t wholeWordsEnd(std::size_t start) const {
        std::size_t fitted = start;
        std::size_t end = wordEnd(line, skipSpaces(line, start));
        while (fits(start, end)) {
            fitted = end;
            const std::size_t next = skipSpaces(line, end);
            if (next == line.size()) break;
            end = wordEnd(line, next);
        }
        return fitted;
    }

    // The end of the most whole clusters of the word at `start` that fit; at
    // least one.
    std::size_t charactersEnd(std::size_t start) const {
        const std::size_t limit = wordEnd(line, skipSpaces(line, start));
        std::size_t end = clusterEnd(line, start);
        while (end < limit) {
            const std::size_t next = clusterEnd(line, end);
            if (!fits(start, next)) break;
            end = next;
        }
        return end;
    }

    std::string_view line;
    float maxWidth;
    const PieceWidth& width;
};

}  // namespace

std::vector<LineSpan> wrapLine(std::string_view line, float maxWidth, const PieceWidth& width) {
    if (line.empty() || !(width(line) > maxWidth)) return {LineSpan{0, line.size()}};
    return LineWrapper(line, maxWidth, width).run();
}
