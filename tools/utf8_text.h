#pragma once
// UTF-8 as the checker reads it: whole code points. Characters are counted by
// the plug-in's own readingCharacterCount (subtitles/line_duration.h).

#include <cstddef>
#include <string_view>

inline bool isUtf8Continuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// The length of the valid UTF-8 sequence at `pos`, or 0 when there is none.
std::size_t validUtf8Length(std::string_view text, std::size_t pos);
// The code point at `pos`, advancing `pos`; an invalid byte is U+FFFD and one byte.
char32_t nextCodePoint(std::string_view text, std::size_t& pos);
