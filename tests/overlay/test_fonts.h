#pragma once
// The fonts scripts/setup.sh fetches for the typesetting tests (test data
// only): Noto Naskh Arabic, Noto Nastaliq Urdu, Noto Kufi Arabic, and Noto
// Naskh Arabic without its OpenType layout tables.

#include <string>

inline constexpr const char* kNaskh = "NotoNaskhArabic-Regular";
inline constexpr const char* kNastaliq = "NotoNastaliqUrdu-Regular";
inline constexpr const char* kKufi = "NotoKufiArabic-Regular";
inline constexpr const char* kNaskhWithoutLayout = "NotoNaskhArabic-NoLayout";

// The path of the font `name` (a file name without ".ttf").
std::string testFontPath(const std::string& name);
// The path of a DejaVu font of the system (fonts-dejavu-core), by file name.
std::string dejaVuPath(const std::string& file);
// Its bytes; empty when the file is not there.
std::string testFontBytes(const std::string& name);
// A whole file's bytes; empty when it cannot be read.
std::string readWholeFile(const std::string& path);
