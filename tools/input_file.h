#pragma once
// The checker's input files, read within limits: only a regular file (a FIFO
// or a device would block or never end, a folder is not a file; on Windows
// neither is a reserved device name such as nul.json), and none larger than a
// limit, checked before anything is read and again while reading.

#include <cstddef>
#include <string>

// Subtitle files and voice-line logs: far above any real one.
inline constexpr std::size_t kMaxSubtitleFileBytes = 256u * 1024 * 1024;

// Reads the whole file at `path` (UTF-8) into `bytes`, or says why not in
// `problem` ("not a regular file", "larger than ...", the system's reason).
bool readInputFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& problem);

// "256 MB": a limit as the messages give it.
std::string megabytes(std::size_t bytes);
