/*
 * Decodes UTF-8 one code point at a time, accepting only well-formed sequences. validUtf8Length
 * picks a length and a first-continuation range from the lead byte; nextCodePoint builds the value
 * from it, or skips one bad byte as U+FFFD.
 */
#include "utf8_text.h"

std::size_t validUtf8Length(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 with a continuation byte below A0 would be an overlong form.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        // This caps code points at U+10FFFF.
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (byte < low || byte > high) return 0;
        // Only the first continuation byte has a narrowed range.
        low = 0x80;
        high = 0xBF;
    }
    return length;
}

char32_t nextCodePoint(std::string_view text, std::size_t& pos) {
    const std::size_t length = validUtf8Length(text, pos);
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (length == 0) {
        // Advancing one byte lets the next call resync on the following byte.
        ++pos;
        return 0xFFFD;
    }
    static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = lead & kLeadMask[length];
    for (std::size_t i = 1; i < length; ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3Fu);
    pos += length;
    return value;
}
