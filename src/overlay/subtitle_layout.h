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

// The automatic subtitle centre: the middle of the display, 100 px above its bottom.
ImVec2 autoSubtitlePosition(ImVec2 displaySize);

// The box for a text of `textSize` centred on `centre`. Where the box would
// lie partly outside the display it is moved the least distance that brings
// it inside; where it is larger than the display it is centred on it. An
// axis of the display that is 0 (no display yet) does not constrain.
SubtitleBox layoutSubtitleBox(ImVec2 textSize, ImVec2 padding, ImVec2 centre, ImVec2 minWindowSize,
                              ImVec2 displaySize);
