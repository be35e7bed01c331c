#include "overlay/font_file_check.h"

std::string fontFileProblem(std::string_view bytes) {
    return bytes.empty() ? "the file is empty" : std::string();
}
