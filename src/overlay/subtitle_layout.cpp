#include "overlay/subtitle_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// a + b rounded to a float. On x87 the compiler may keep the sum in extended
// precision, where text width + padding can lie just below a whole number
// that the float sum reaches; Dear ImGui, handed the float, would get one
// pixel more than the layout.
float floatSum(float a, float b) {
    volatile float sum = a + b;
    return sum;
}

// The size Dear ImGui gives a window asked for `requested`: whole pixels,
// never below the minimum.
float boxExtent(float requested, float minimum) { return std::max(std::trunc(requested), minimum); }

// The box's corner on one axis; `content` is the extent of the text centred
// in it, which may be larger than the box's.
float boxCorner(float centre, float extent, float content, float display) {
    const float corner = centre - extent * 0.5f;
    if (!(display > 0.0f)) return corner;
    const float outer = std::max(extent, content);
    if (outer >= display) return (display - extent) * 0.5f;
    if (outer == extent) return std::clamp(corner, 0.0f, display - extent);
    const float outerCorner = centre - outer * 0.5f;
    const float shift = std::clamp(outerCorner, 0.0f, display - outer) - outerCorner;
    return shift == 0.0f ? corner : corner + shift;
}

}  // namespace

float subtitleLineWidthLimit(float displayWidth, float paddingX) {
    if (!(displayWidth > 0.0f)) return std::numeric_limits<float>::infinity();
    return displayWidth - 2.0f * 0.05f * displayWidth - std::max(paddingX, 0.0f);
}

ImVec2 autoSubtitlePosition(ImVec2 displaySize) {
    return ImVec2(displaySize.x * 0.5f, displaySize.y - 100.0f);
}

SubtitleBox layoutSubtitleBox(ImVec2 textSize, ImVec2 padding, ImVec2 centre, ImVec2 minWindowSize,
                              ImVec2 displaySize) {
    SubtitleBox box;
    box.size = ImVec2(boxExtent(floatSum(textSize.x, padding.x), minWindowSize.x),
                      boxExtent(floatSum(textSize.y, padding.y), minWindowSize.y));
    box.corner = ImVec2(boxCorner(centre.x, box.size.x, textSize.x, displaySize.x),
                        boxCorner(centre.y, box.size.y, textSize.y, displaySize.y));
    return box;
}
