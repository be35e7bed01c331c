// Appending to the voice-line log. Numbers are formatted from integers, since
// a game may set a locale whose decimal separator is a comma.

#include "core/voice_line_log.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/log.h"
#include "platform/path_utf8.h"

std::string heardLine(std::chrono::nanoseconds sinceStart, unsigned int id, bool hadSubtitle) {
    const std::int64_t milliseconds =
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
    char line[64];
    std::snprintf(line, sizeof line, "%" PRId64 ".%03" PRId64 " 0x%08x %s\n", milliseconds / 1000,
                  milliseconds % 1000, id, hadSubtitle ? "subtitle" : "missing");
    return line;
}

void VoiceLineLog::setPath(std::string path) {
    close();
    file = std::move(path);
}

// The reason as the C runtime words it; logged once for a run of failures.
void VoiceLineLog::fail() {
    const std::string problem = errno != 0 ? std::strerror(errno) : "the write failed";
    if (lastProblem.empty()) logMessage("[VoiceLines] Cannot write %s: %s\n", file.c_str(), problem.c_str());
    lastProblem = problem;
}

bool VoiceLineLog::write(std::chrono::nanoseconds sinceStart, unsigned int id, bool hadSubtitle) {
    if (failed) return false;
    if (!stream) {
        errno = 0;
        stream = openUtf8(file, "ab");
        if (!stream) {
            failed = true;
            fail();
            return false;
        }
    }
    const std::string line = heardLine(sinceStart, id, hadSubtitle);
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), stream) == line.size();
    if (std::fflush(stream) != 0 || !written) {
        fail();
        return false;
    }
    lastProblem.clear();
    return true;
}

void VoiceLineLog::close() {
    if (stream) std::fclose(stream);
    stream = nullptr;
    failed = false;
    lastProblem.clear();
}
