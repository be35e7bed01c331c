// Lines come from the render thread, the start-up thread and the loader's
// thread; one mutex keeps each line whole in the file.

#include "platform/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/path_utf8.h"

namespace {

// Guards the file pointer, the capture target and the writes, so lines from different threads
// never interleave.
std::mutex g_logMutex;
std::FILE* g_logFile = nullptr;
std::string* g_captured = nullptr;

}  // namespace

bool startLogFile(const std::string& path) {
    // Opened before the lock so a slow open holds up no other thread's lines; a failed open still
    // closes the older file and leaves none.
    std::FILE* file = openUtf8(path, "wb");
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logFile) std::fclose(g_logFile);
    g_logFile = file;
    return file != nullptr;
}

void stopLogFile() {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_logFile) std::fclose(g_logFile);
    g_logFile = nullptr;
}

void captureLog(std::string* lines) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    // The caller keeps the string alive until capture ends with null; the log file still gets
    // every line.
    g_captured = lines;
}

void logMessage(const char* format, ...) {
    char small[512];
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    // The first vsnprintf consumes the arguments, and a long line needs a second pass.
    va_copy(again, args);
    const int length = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    std::string text;
    const char* line = small;
    // Lines of 512 bytes or more are formatted again; 600 characters get a 601-byte buffer for the
    // terminator, then are trimmed to 600.
    if (static_cast<std::size_t>(length) >= sizeof small) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
        line = text.c_str();
    }
    va_end(again);

    // Formatting happens outside the lock; only the writes are serialized.
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_captured) {
        g_captured->append(line, static_cast<std::size_t>(length));
    } else {
        std::fwrite(line, 1, static_cast<std::size_t>(length), stdout);
        std::fflush(stdout);
    }
    if (g_logFile) {
        std::fwrite(line, 1, static_cast<std::size_t>(length), g_logFile);
        std::fflush(g_logFile);
    }
}
