#pragma once
// Which characters belong to the Arabic script, as the Unicode text mode
// decides a line's direction when it has no strong character.

// The blocks of the Arabic script: Arabic, Supplement, Extended-A/B/C,
// Presentation Forms-A and -B (without U+FEFF, the byte-order mark), Rumi
// numerals and the mathematical letters.
inline bool isArabicScript(char32_t c) {
    return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) || (c >= 0x0870 && c <= 0x08FF) ||
           (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE) || (c >= 0x10E60 && c <= 0x10E7F) ||
           (c >= 0x10EC0 && c <= 0x10EFF) || (c >= 0x1EE00 && c <= 0x1EEFF);
}
