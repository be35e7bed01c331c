/*
 * Builds the paths of the test fonts and of system DejaVu fonts, and reads files whole into
 * strings for the tests.
 */
#include "test_fonts.h"

#include <cstdio>

std::string testFontPath(const std::string& name) {
    return std::string(ORVANTA_TEST_FONTS_DIR) + "/" + name + ".ttf";
}

std::string dejaVuPath(const std::string& file) {
#ifdef _WIN32
    return "Z:/usr/share/fonts/truetype/dejavu/" + file;  // the Unix file system under Wine
#else
    return "/usr/share/fonts/truetype/dejavu/" + file;
#endif
}

std::string testFontBytes(const std::string& name) { return readWholeFile(testFontPath(name)); }

std::string readWholeFile(const std::string& path) {
    std::string bytes;
    // A file that cannot be opened leaves the result empty, which the font tests take as a missing
    // font.
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
        std::fclose(file);
    }
    return bytes;
}
