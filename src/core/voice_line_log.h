#pragma once
// The voice lines the game played, for translators: one line per identifier
// taken from the queue, appended to Orvanta-voicelines.log beside the plug-in
// and flushed at once:
//
//     SECONDS 0x%08x subtitle|missing
//
// SECONDS since the plug-in started, with a point and three decimals whatever
// the process's locale; `subtitle` when the subtitle file has a line for the
// identifier, `missing` when not. orvanta-check --heard reads this format.

#include <chrono>
#include <cstdio>
#include <string>

// One line of the log, its line end included.
std::string heardLine(std::chrono::nanoseconds sinceStart, unsigned int id, bool hadSubtitle);

class VoiceLineLog {
public:
    explicit VoiceLineLog(std::string path = {}) : file(std::move(path)) {}
    ~VoiceLineLog() { close(); }
    VoiceLineLog(const VoiceLineLog&) = delete;
    VoiceLineLog& operator=(const VoiceLineLog&) = delete;

    void setPath(std::string path);
    // Appends one line, opening the file with the first. A file that cannot
    // be opened is said once in the plug-in's log and not tried again until
    // close(); false then, as for a line that could not be written (a full disk).
    bool write(std::chrono::nanoseconds sinceStart, unsigned int id, bool hadSubtitle);
    // Lets go of the file (logging was switched off).
    void close();
    // Why the last line could not be written (the C runtime's words), for the
    // player; empty when it was.
    const std::string& problem() const { return lastProblem; }

private:
    void fail();

    std::string file;
    std::FILE* stream = nullptr;
    bool failed = false;
    std::string lastProblem;
};
