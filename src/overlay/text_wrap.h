#pragma once
// Breaking one line of a subtitle into lines that fit a width. Portable: it
// knows nothing of fonts, shaping or Dear ImGui; the caller says how wide a
// piece of text is drawn.
//
// The breaks are chosen on the text in reading (logical) order, before it is
// shaped and put into display order, so the first words stay on the first
// line whatever the direction: each piece is then shaped and ordered on its
// own. Filling is greedy: each line takes as many words as fit and breaks at
// the last space that does. A word wider than the whole width is broken
// between characters as a last resort, never between a letter and the marks
// that belong to it (combining marks, joiners) and never inside a lam-alef
// pair (U+0644 before U+0622, U+0623, U+0625 or U+0627, marks between them
// allowed). Only U+0020 breaks a line between words; a space already ends an
// Arabic join, so joining is unaffected. The spaces at a break belong to no
// line.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

// The drawn width of `piece`, a part of the line being wrapped (UTF-8, in
// logical order, never holding a line break), as the current text mode and
// font draw it: shaped and reordered first where the mode does so. The
// measure must be the one the drawing uses, so that what fits here fits on
// screen. Later shaping engines plug their own widths in here.
using PieceWidth = std::function<float(std::string_view piece)>;

// One line of the result: bytes [begin, end) of the wrapped line.
struct LineSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const LineSpan&) const = default;
};

// The lines `line` (no line break in it) is drawn as, top to bottom, so that
// each is at most `maxWidth` wide where the text allows it. A line that fits
// comes back whole, spaces included; so does an empty one, and any line when
// `maxWidth` is infinite or not a number. Each line holds at least one
// character, so a width smaller than any character gives one per line.
std::vector<LineSpan> wrapLine(std::string_view line, float maxWidth, const PieceWidth& width);
