#pragma once
// Paths travel through the plug-in as UTF-8 strings. These helpers turn
// one into what the platform's file functions take: on Windows the wide-char
// form, so a folder whose name lies outside the ANSI code page still opens.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

inline std::filesystem::path pathFromUtf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// fopen in `mode` ("r", "rb", "wb", "ab", ...); null when the file cannot be
// opened, including a path that is not valid UTF-8 on Windows.
inline std::FILE* openUtf8(const std::string& path, const char* mode) {
#ifdef _WIN32
    try {
        const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
        return _wfopen(pathFromUtf8(path).c_str(), wideMode.c_str());
    } catch (const std::exception&) {
        return nullptr;
    }
#else
    return std::fopen(path.c_str(), mode);
#endif
}

// Opens `out` for writing in its default mode (text, created or truncated);
// leaves it closed when the file cannot be opened.
inline void openUtf8ForWriting(std::ofstream& out, const std::string& path) {
#ifdef _WIN32
    try {
        out.open(pathFromUtf8(path));
    } catch (const std::exception&) {
    }
#else
    out.open(path);
#endif
}
