// Feeds arbitrary bytes, read as UTF-8, to the Unicode text mode. Besides
// crashes and sanitizer reports it stops on any difference from a direct
// FriBidi call made line by line here: the base direction found by its own
// search for the first strong character (skipping isolated runs, as the
// Unicode Bidirectional Algorithm's rule P2 does), fribidi_log2vis with that
// direction given as strong, and fribidi_remove_bidi_marks.
#include <fribidi/fribidi.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "overlay/text_display.h"

namespace {

std::vector<FriBidiChar> codePoints(const std::wstring& units) {
    std::vector<FriBidiChar> out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto unit = static_cast<FriBidiChar>(static_cast<std::uint16_t>(units[i]));
        const auto next = i + 1 < units.size() ? static_cast<std::uint16_t>(units[i + 1]) : 0u;
        if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
            out.push_back(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
            ++i;
        } else {
            out.push_back(unit);
        }
    }
    return out;
}

bool inArabicBlocks(FriBidiChar c) {
    const FriBidiChar blocks[][2] = {{0x0600, 0x06FF},   {0x0750, 0x077F},  {0x0870, 0x08FF},
                                     {0xFB50, 0xFDFF},   {0xFE70, 0xFEFE},  {0x10E60, 0x10E7F},
                                     {0x10EC0, 0x10EFF}, {0x1EE00, 0x1EEFF}};
    for (const auto& block : blocks) {
        if (c >= block[0] && c <= block[1]) return true;
    }
    return false;
}

FriBidiParType baseDirection(const std::vector<FriBidiChar>& line) {
    int isolates = 0;
    for (const FriBidiChar c : line) {
        const FriBidiCharType type = fribidi_get_bidi_type(c);
        if (type == FRIBIDI_TYPE_PDI) {
            if (isolates > 0) --isolates;
        } else if (type == FRIBIDI_TYPE_LRI || type == FRIBIDI_TYPE_RLI || type == FRIBIDI_TYPE_FSI) {
            ++isolates;
        } else if (isolates == 0 &&
                   (type == FRIBIDI_TYPE_LTR || type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL)) {
            return type == FRIBIDI_TYPE_LTR ? FRIBIDI_PAR_LTR : FRIBIDI_PAR_RTL;
        }
    }
    for (const FriBidiChar c : line) {
        if (inArabicBlocks(c)) return FRIBIDI_PAR_RTL;
    }
    return FRIBIDI_PAR_LTR;
}

std::vector<FriBidiChar> visualLine(const std::vector<FriBidiChar>& line) {
    if (line.empty()) return {};
    const auto length = static_cast<FriBidiStrIndex>(line.size());
    FriBidiParType base = baseDirection(line);
    std::vector<FriBidiChar> visual(line.size());
    if (fribidi_log2vis(line.data(), length, &base, visual.data(), nullptr, nullptr, nullptr) == 0)
        std::abort();
    visual.resize(static_cast<std::size_t>(
        fribidi_remove_bidi_marks(visual.data(), length, nullptr, nullptr, nullptr)));
    return visual;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string shown = unicodeDisplayText(text);

    std::vector<FriBidiChar> expected, line;
    for (const FriBidiChar c : codePoints(utf8ToUtf16(text))) {
        if (c == '\n') {
            const auto visual = visualLine(line);
            expected.insert(expected.end(), visual.begin(), visual.end());
            expected.push_back('\n');
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    const auto visual = visualLine(line);
    expected.insert(expected.end(), visual.begin(), visual.end());

    if (codePoints(utf8ToUtf16(shown)) != expected) std::abort();
    return 0;
}
