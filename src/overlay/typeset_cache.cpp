/*
 * A most-recently-used list of typeset subtitles keyed by text and language: a hit moves its entry
 * to the front, and a miss shapes each line and evicts the back entry when full.
 */
#include "overlay/typeset_cache.h"

#include <algorithm>

TypesetCache::TypesetCache(const ShapingFont& font, std::size_t capacity)
    : font_(font), capacity_(std::max<std::size_t>(capacity, 1)) {}

const std::vector<ShapedParagraph>& TypesetCache::typeset(std::string_view text, std::string_view language) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.text == text && entry.language == language;
    });
    if (found != entries_.end()) {
        entries_.splice(entries_.begin(), entries_, found);
        return entries_.front().paragraphs;
    }

    Entry entry{std::string(text), std::string(language), {}};
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        entry.paragraphs.push_back(
            typesetParagraph(font_, text.substr(start, end == text.npos ? end : end - start), language));
        ++shaped_;
        if (end == text.npos) break;
        start = end + 1;
    }
    if (entries_.size() >= capacity_) entries_.pop_back();
    entries_.push_front(std::move(entry));
    return entries_.front().paragraphs;
}
