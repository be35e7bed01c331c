#pragma once
// The plug-in's log: every line goes to standard output (visible once a
// console is attached) and, once the log file is started, to that file too,
// flushed line by line so that nothing is lost when the game crashes.

#include <string>

// Starts the log file at `path` (UTF-8), replacing an older one. False when it
// cannot be written; the log then goes on to standard output alone.
bool startLogFile(const std::string& path);
// Closes the log file; later lines go to standard output alone.
void stopLogFile();
// While `lines` is set, lines are appended to it instead of going to standard
// output (a tool that reports them its own way); null ends the capture.
void captureLog(std::string* lines);

// printf-style, with the C99 conversions (%zu) on every platform; one call
// writes one line (the format carries its own "\n").
#ifdef __MINGW32__
#define ORVANTA_PRINTF_FORMAT gnu_printf
#else
#define ORVANTA_PRINTF_FORMAT printf
#endif
void logMessage(const char* format, ...) __attribute__((format(ORVANTA_PRINTF_FORMAT, 1, 2)));
