/*
 * Lays out a subtitle for the Unicode text mode by walking its lines, split at "\n", side by side
 * with their shaped paragraphs. Each line is broken to `maxWidth` with the wrapper measuring
 * pieces by their shaped advances in pixels, and each resulting span is then laid out from the
 * same paragraph in drawing order, so shaping is never redone.
 */
#include "overlay/shaped_lines.h"

#include "overlay/text_wrap.h"

ShapedText layoutShapedText(std::string_view text, const std::vector<ShapedParagraph>& paragraphs,
                            float maxWidth, float pixelsPerUnit) {
    ShapedText out;
    std::size_t start = 0;
    // The loop ends when the paragraphs or the text run out. Setting `start` past the end marks
    // the last line as used, so "a\nb" yields "a" and "b", and "a\n" yields "a" and an empty line.
    for (std::size_t i = 0; i < paragraphs.size() && start <= text.size(); ++i) {
        const std::size_t newline = text.find('\n', start);
        const std::string_view line = text.substr(start, newline == text.npos ? text.npos : newline - start);
        start = newline == text.npos ? text.size() + 1 : newline + 1;

        const ShapedParagraph& paragraph = paragraphs[i];
        const PieceWidth width = [&](std::string_view piece) {
            // `piece` is a view into `line`, so the pointer difference is its byte offset. Both
            // ends go through characterAt to code point indices, and their font-unit advance is
            // scaled to pixels.
            const auto begin = static_cast<std::size_t>(piece.data() - line.data());
            return static_cast<float>(paragraph.advance(paragraph.characterAt(begin),
                                                        paragraph.characterAt(begin + piece.size()))) *
                   pixelsPerUnit;
        };
        const std::vector<LineSpan> spans = wrapLine(line, maxWidth, width);
        // Set once any line yields more than one span, and never cleared afterwards.
        out.wrapped = out.wrapped || spans.size() > 1;
        for (const LineSpan& span : spans) {
            ShapedLine shaped;
            // Spans come back in bytes: layoutLine takes them as code point indices, while `begin`
            // and `end` are kept in bytes of the line.
            shaped.layout =
                layoutLine(paragraph, paragraph.characterAt(span.begin), paragraph.characterAt(span.end));
            shaped.sourceLine = i;
            shaped.begin = span.begin;
            shaped.end = span.end;
            shaped.rightToLeft = (paragraph.baseLevel & 1) != 0;
            out.lines.push_back(std::move(shaped));
        }
    }
    return out;
}
