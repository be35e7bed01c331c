// The Unicode text mode. Until it has its own implementation it draws as the
// basic mode does.
#include "overlay/text_display.h"

std::string unicodeDisplayText(const std::string& text) { return displayText(text, TextOrder::Basic); }
