/*
 * Lays out a subtitle for drawing. Each source line is judged for direction and broken by
 * wrapLine, which measures every candidate piece in its display form. The pieces are kept in
 * logical order, each with its source line and direction. The drawn text is then built in one of
 * three ways, and a second pass records each drawn line's byte range, pairing the n-th drawn line
 * with the n-th piece.
 */
#include "overlay/drawn_lines.h"

#include "overlay/text_wrap.h"

namespace {

struct Piece {
    std::string_view logical;
    std::size_t sourceLine = 0;
    bool rightToLeft = false;
};

template <typename Each>
void forEachLine(std::string_view text, Each&& each) {
    // An empty text yields one empty line, and a trailing line break yields a final empty line, so
    // every line break separates exactly two calls.
    for (std::size_t begin = 0;;) {
        const std::size_t end = text.find('\n', begin);
        each(text.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos) return;
        begin = end + 1;
    }
}

}  // namespace

DrawnText layoutDrawnText(const std::string& text, TextOrder order, float maxWidth, const DrawnWidth& width) {
    DrawnText out;
    std::vector<Piece> pieces;
    std::size_t sourceLine = 0;
    forEachLine(text, [&](std::string_view line) {
        const bool rightToLeft = isRightToLeftLine(line);
        // Widths are taken on the shaped, display-ordered form, so breaks fall where the drawn
        // text overflows rather than where the logical bytes would.
        const PieceWidth pieceWidth = [&](std::string_view piece) {
            return width(displayLine(piece, order, rightToLeft));
        };
        const std::vector<LineSpan> spans = wrapLine(line, maxWidth, pieceWidth);
        out.wrapped = out.wrapped || spans.size() > 1;
        for (const LineSpan& span : spans)
            pieces.push_back(Piece{line.substr(span.begin, span.end - span.begin), sourceLine, rightToLeft});
        ++sourceLine;
    });

    if (!out.wrapped) {
        out.text = displayText(text, order);
    } else if (order == TextOrder::Basic) {
        // The basic mode keeps line breaks where they are: the pieces shaped
        // as one text, as a text with these line breaks would be.
        std::string logical;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) logical += '\n';
            logical += pieces[i].logical;
        }
        out.text = displayText(logical, order);
    } else {
        // Each piece is put into display order on its own, with the direction of the source line
        // it came from.
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) out.text += '\n';
            out.text += displayLine(pieces[i].logical, order, pieces[i].rightToLeft);
        }
    }

    std::size_t i = 0;
    forEachLine(out.text, [&](std::string_view line) {
        const auto begin = static_cast<std::size_t>(line.data() - out.text.data());
        const Piece piece = i < pieces.size() ? pieces[i] : Piece{};
        out.lines.push_back(DrawnLine{begin, begin + line.size(), piece.sourceLine, piece.rightToLeft});
        ++i;
    });
    return out;
}
