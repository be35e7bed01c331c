#pragma once
// Where the subtitle box goes on the display: its size from the measured text
// and the padding, its corner from the configured centre, kept on the display.
// Portable arithmetic on Dear ImGui's vector type; no Dear ImGui context needed.
//
// Dear ImGui sizes a window with a requested size of 0 or less to its
// content and never makes one smaller than its minimum size, so the box's
// size is settled here and handed over whole: the window gets exactly
// `size`, and `corner` centres that size.

#include <imgui.h>

struct SubtitleBox {
    ImVec2 corner;  // top-left, in display pixels
    ImVec2 size;    // whole pixels, at least the minimum window size
};

// The widest a drawn line of a subtitle may be: the display's width less a
// margin of 5 % of that width on each side, less the box's horizontal padding
// where it is positive. No limit (infinity) while there is no display.
float subtitleLineWidthLimit(float displayWidth, float paddingX);

// The automatic subtitle centre: the middle of the display, 100 px above its bottom.
ImVec2 autoSubtitlePosition(ImVec2 displaySize);

// The box for a text of `textSize` centred on `centre`; the text is centred
// in the box and may stick out of it (a negative padding). Where the box or
// its text would lie partly outside the display, the box is moved the least
// distance that brings both inside; where either is larger than the display
// the box is centred on it. An axis of the display that is 0 (no display yet)
// does not constrain.
SubtitleBox layoutSubtitleBox(ImVec2 textSize, ImVec2 padding, ImVec2 centre, ImVec2 minWindowSize,
                              ImVec2 displaySize);
