// Reloading subtitles.json: when to look, when to read, and the reading
// itself, which runs on a detached thread that shares only its job record
// with the render thread. The record outlives whichever side lets go last, so
// neither side ever waits for the other, not even at process end.

#include "subtitles/subtitle_reloader.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/path_utf8.h"
#include "subtitles/subtitle_core.h"

namespace {

constexpr std::chrono::seconds kLookInterval{1};

// The whole file as raw bytes; false when reading fails part way. The size
// is only a hint: a folder opened as a file reports a huge one.
bool readAll(std::FILE* file, std::string& bytes) {
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        try {
            if (size > 0) bytes.reserve(static_cast<std::size_t>(size));
        } catch (const std::exception&) {
        }
    }
    std::rewind(file);
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    return std::ferror(file) == 0;
}

const char* failureReason(SubtitleReload::Outcome outcome) {
    switch (outcome) {
        case SubtitleReload::Outcome::CannotOpen:
            return "the file cannot be opened";
        case SubtitleReload::Outcome::CannotRead:
            return "the file cannot be read";
        case SubtitleReload::Outcome::NoEntry:
            return "the file holds no entry";
        case SubtitleReload::Outcome::NoThread:
            return "no thread could be started to read it";
        case SubtitleReload::Outcome::Loaded:
            break;
    }
    return "";
}

}  // namespace

FileStamp stampOf(const std::string& path) {
    try {
        const std::filesystem::path file = pathFromUtf8(path);
        std::error_code error;
        const auto modified = std::filesystem::last_write_time(file, error);
        if (error) return {};
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        if (error) return {};
        return {true, static_cast<std::int64_t>(modified.time_since_epoch().count()), size};
    } catch (const std::exception&) {
        return {};  // a path that is not valid UTF-8
    }
}

SubtitleReload readSubtitleTable(const std::string& path) {
    SubtitleReload reload;
    std::FILE* file = openUtf8(path, "rb");
    if (!file) {
        reload.outcome = SubtitleReload::Outcome::CannotOpen;
        return reload;
    }
    std::string bytes;
    const bool read = readAll(file, bytes);
    std::fclose(file);
    if (!read) {
        reload.outcome = SubtitleReload::Outcome::CannotRead;
        return reload;
    }
    SubtitleEngine engine;
    engine.scan(bytes);
    reload.outcome =
        engine.entries.empty() ? SubtitleReload::Outcome::NoEntry : SubtitleReload::Outcome::Loaded;
    reload.entries = std::move(engine.entries);
    return reload;
}

std::string reloadLogLine(const SubtitleReload& reload, const std::string& path, std::size_t inUse) {
    char line[160];
    if (reload.outcome == SubtitleReload::Outcome::Loaded) {
        std::snprintf(line, sizeof line, ": %zu entries\n", reload.entries.size());
        return "[SubtitleEngine] Reloaded " + path + line;
    }
    std::snprintf(line, sizeof line, " failed: %s; keeping the %zu entries in use\n",
                  failureReason(reload.outcome), inUse);
    return "[SubtitleEngine] Reload of " + path + line;
}

void discardTable(SubtitleTable&& table) {
    if (table.empty()) return;
    try {
        std::thread([old = std::move(table)]() mutable { SubtitleTable().swap(old); }).detach();
    } catch (const std::system_error&) {
        // No thread: the table is freed here after all.
    }
}

struct SubtitleReloader::Job {
    std::string path;
    ReadFunction read;
    FileStamp stamp;  // the look that started the reload
    SubtitleReload result;
    std::atomic<bool> done{false};
};

SubtitleReloader::SubtitleReloader(std::string path, StampFunction stamp, ReadFunction read)
    : file(std::move(path)), stampFunction(std::move(stamp)), readFunction(std::move(read)) {}

void SubtitleReloader::watchFrom(Clock::time_point now) {
    inUse = stampFunction(file);
    changed.reset();
    lastLook = now;
}

void SubtitleReloader::begin(const FileStamp& stamp) {
    auto started = std::make_shared<Job>();
    started->path = file;
    started->read = readFunction;
    started->stamp = stamp;
    try {
        std::thread([started] {
            try {
                started->result = started->read(started->path);
            } catch (...) {
                started->result = SubtitleReload{SubtitleReload::Outcome::CannotRead, {}};
            }
            started->done.store(true, std::memory_order_release);
        }).detach();
    } catch (const std::system_error&) {
        started->result.outcome = SubtitleReload::Outcome::NoThread;
        started->done.store(true, std::memory_order_release);
    }
    job = std::move(started);
    changed.reset();
}

std::optional<SubtitleReload> SubtitleReloader::poll(Clock::time_point now, bool requested) {
    requestWaiting = requestWaiting || requested;
    if (job) {
        if (!job->done.load(std::memory_order_acquire)) return std::nullopt;
        // A failed reload also becomes the file's known state: the same file
        // is not tried again every second, only once it changes again.
        inUse = job->stamp;
        std::optional<SubtitleReload> finished = std::move(job->result);
        job.reset();
        lastLook = now;
        return finished;
    }
    if (requestWaiting) {
        requestWaiting = false;
        lastLook = now;
        begin(stampFunction(file));
        return std::nullopt;
    }
    if (now < lastLook + kLookInterval) return std::nullopt;
    lastLook = now;
    const FileStamp seen = stampFunction(file);
    if (seen == inUse) {
        changed.reset();
    } else if (changed && *changed == seen) {
        begin(seen);
    } else {
        changed = seen;
    }
    return std::nullopt;
}
