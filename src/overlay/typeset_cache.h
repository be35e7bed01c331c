#pragma once
// Typeset subtitles of one font, kept in font units: the size, colour and
// position a subtitle is drawn with are applied when drawing, so a change of
// any of them shapes nothing again, and neither does a frame whose text did
// not change.

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "overlay/paragraph_typesetter.h"

class ShapingFont;

class TypesetCache {
public:
    // Keeps the `capacity` subtitles most recently asked for; `font` must
    // outlive the cache and stay loaded with the same file.
    explicit TypesetCache(const ShapingFont& font, std::size_t capacity = 8);

    // The text's paragraphs (its lines, split at "\n"), typeset in
    // `language`; shaped only when the pair is not kept. The reference holds
    // until the next call.
    const std::vector<ShapedParagraph>& typeset(std::string_view text, std::string_view language);

    // Paragraphs shaped since the cache was made.
    std::size_t paragraphsShaped() const { return shaped_; }

private:
    struct Entry {
        std::string text, language;
        std::vector<ShapedParagraph> paragraphs;
    };

    const ShapingFont& font_;
    std::size_t capacity_;
    std::list<Entry> entries_;  // most recently asked for first
    std::size_t shaped_ = 0;
};
