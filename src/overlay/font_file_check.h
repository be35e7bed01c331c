#pragma once
// Whether a font file can be handed to Dear ImGui's TrueType reader, which
// trusts the file's table directory and reads wherever it points.

#include <cstddef>
#include <string>
#include <string_view>

// Above the largest real fonts (about 25 MB); keeps a stray huge file out of
// the game's 32-bit address space, where it is held twice while loading.
inline constexpr std::size_t kMaxFontFileBytes = 64u * 1024 * 1024;

// Empty when `bytes` are a TrueType/OpenType font whose table directory and
// every table it lists lie inside the data and that has the tables the reader
// needs; otherwise a short reason for the log and the settings window.
std::string fontFileProblem(std::string_view bytes);
