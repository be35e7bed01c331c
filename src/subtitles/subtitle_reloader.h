#pragma once
// Reloading subtitles.json while the game runs.
//
// The render thread calls poll() every frame. At most once a second it looks
// at the file's modification time and size; a change is taken only once the
// file has stopped changing (the same look twice in a row, a second apart),
// so a half-written file is not read. A requested reload starts at once.
// The file is read and scanned on the reloader's own thread, started once by
// watchFrom(), so no frame waits for the read, nor for a thread to start; a
// later poll() hands the finished table to the caller, who swaps it in and
// gives the old one back with retire() to be freed on that thread too.
//
// Supported: one file, one reload at a time (a request during a reload runs
// after it). Not supported: cancelling a reload that has started. The clock
// and the file look are passed in, so the decisions can be tested without
// waiting.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "subtitles/subtitle_core.h"

using SubtitleTable = std::unordered_map<std::string, std::string>;

// What one look at the file saw.
struct FileStamp {
    bool present = false;
    std::int64_t modified = 0;  // the file system's own time count
    std::uintmax_t size = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The file's modification time and size; absent when it cannot be looked at.
FileStamp stampOf(const std::string& path);

struct SubtitleReload {
    enum class Outcome { Loaded, CannotOpen, CannotRead, NoEntry, Incomplete, NoThread };
    Outcome outcome = Outcome::NoEntry;
    SubtitleTable entries;            // the new table when Loaded
    FileEnd end = FileEnd::Complete;  // where an Incomplete file ends
};

// Reads and scans the file at `path` with the subtitle loader's own rules. A
// file cut short (FileEnd) is Incomplete: unlike at start-up, a table is in
// use, and such a file is most likely a copy or a save still being written.
SubtitleReload readSubtitleTable(const std::string& path);

// Why a reload that is not Loaded cannot be used, as "the file holds no entry".
std::string reloadFailure(const SubtitleReload& reload);
// The log line for a finished reload of `path`; `inUse` is the size of the
// table that stays when the reload cannot be used.
std::string reloadLogLine(const SubtitleReload& reload, const std::string& path, std::size_t inUse);

class SubtitleReloader {
public:
    using Clock = std::chrono::steady_clock;
    using StampFunction = std::function<FileStamp(const std::string&)>;
    using ReadFunction = std::function<SubtitleReload(const std::string&)>;  // runs on the reading thread

    SubtitleReloader(std::string path, StampFunction stamp = stampOf, ReadFunction read = readSubtitleTable);
    // Never waits: the reading thread ends on its own, now or after its read.
    ~SubtitleReloader();
    SubtitleReloader(const SubtitleReloader&) = delete;
    SubtitleReloader& operator=(const SubtitleReloader&) = delete;

    // The table in use was read from the file as it is now: later looks
    // compare with this one. Starts the reading thread.
    void watchFrom(Clock::time_point now);
    // Once per frame. `requested` reloads without waiting for a change.
    // Returns a finished reload, at most one per call; never waits for one.
    std::optional<SubtitleReload> poll(Clock::time_point now, bool requested);
    // Frees a table that is no longer in use on the reading thread (a large
    // table takes milliseconds to free).
    void retire(SubtitleTable&& table);
    // A reload is being read, or is finished and not yet handed out.
    bool busy() const { return reading; }
    const std::string& path() const { return file; }

private:
    struct Shared;
    static void readingThread(std::shared_ptr<Shared> shared);
    void begin(const FileStamp& stamp);

    std::string file;
    StampFunction stampFunction;
    std::shared_ptr<Shared> shared;  // with the reading thread
    bool threadRunning = false;
    bool reading = false;
    FileStamp readStamp;               // the look that started the reload being read
    FileStamp inUse;                   // the file as the table in use was read from it
    std::optional<FileStamp> changed;  // a look that differed from inUse, waiting for a second one
    Clock::time_point lastLook = Clock::time_point::min();
    bool requestWaiting = false;
};
