// Reloading subtitles.json: when to look, when to read, and the reading
// itself, which runs on a detached thread that shares one record with the
// render thread. The record outlives whichever side lets go last, and the
// render thread holds its lock only to hand work over, never while the other
// side reads or frees, so neither side waits for the other.

#include "subtitles/subtitle_reloader.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/path_utf8.h"
#include "subtitles/subtitle_core.h"

#ifdef _WIN32
#include <windows.h>
#endif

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

const char* whereItEnds(FileEnd end) {
    switch (end) {
        case FileEnd::InsideString:
            return "it ends inside a string";
        case FileEnd::InsidePair:
            return "it ends inside a pair";
        case FileEnd::BeforeClosingBrace:
            return "it ends before its closing brace";
        case FileEnd::Complete:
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
    engine.scan(bytes, &reload.end);
    if (reload.end != FileEnd::Complete)
        reload.outcome = SubtitleReload::Outcome::Incomplete;
    else if (engine.entries.empty())
        reload.outcome = SubtitleReload::Outcome::NoEntry;
    else
        reload.outcome = SubtitleReload::Outcome::Loaded;
    if (reload.outcome == SubtitleReload::Outcome::Loaded) reload.entries = std::move(engine.entries);
    return reload;
}

std::string reloadFailure(const SubtitleReload& reload) {
    switch (reload.outcome) {
        case SubtitleReload::Outcome::CannotOpen:
            return "the file cannot be opened";
        case SubtitleReload::Outcome::CannotRead:
            return "the file cannot be read";
        case SubtitleReload::Outcome::NoEntry:
            return "the file holds no entry";
        case SubtitleReload::Outcome::Incomplete:
            return std::string("the file is incomplete (") + whereItEnds(reload.end) + ")";
        case SubtitleReload::Outcome::NoThread:
            return "no thread could be started to read it";
        case SubtitleReload::Outcome::Loaded:
            break;
    }
    return {};
}

std::string reloadLogLine(const SubtitleReload& reload, const std::string& path, std::size_t inUse) {
    char line[160];
    if (reload.outcome == SubtitleReload::Outcome::Loaded) {
        std::snprintf(line, sizeof line, ": %zu entries\n", reload.entries.size());
        return "[SubtitleEngine] Reloaded " + path + line;
    }
    std::snprintf(line, sizeof line, "; keeping the %zu entries in use\n", inUse);
    return "[SubtitleEngine] Reload of " + path + " failed: " + reloadFailure(reload) + line;
}

// What the render thread and the reading thread share; the thread keeps its
// own reference, so neither side has to outlive the other.
struct SubtitleReloader::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    ReadFunction read;
    std::string path;
    bool readWanted = false;
    bool done = false;
    bool stop = false;
    SubtitleReload result;
    std::vector<SubtitleTable> retired;
};

// The reading thread: reads when asked, frees retired tables, and ends when
// told to. The lock is never held while reading or freeing.
void SubtitleReloader::readingThread(std::shared_ptr<Shared> shared) {
#ifdef _WIN32
    // The game's threads come first: a reload may take a while longer.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#endif
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock,
                          [&] { return shared->stop || shared->readWanted || !shared->retired.empty(); });
        if (!shared->retired.empty()) {
            std::vector<SubtitleTable> old = std::move(shared->retired);
            shared->retired.clear();
            lock.unlock();
            old.clear();
            lock.lock();
            continue;
        }
        if (shared->stop) return;
        shared->readWanted = false;
        lock.unlock();
        SubtitleReload reload;
        try {
            reload = shared->read(shared->path);
        } catch (...) {
            reload = SubtitleReload{SubtitleReload::Outcome::CannotRead, {}};
        }
        lock.lock();
        shared->result = std::move(reload);
        shared->done = true;
    }
}

SubtitleReloader::SubtitleReloader(std::string path, StampFunction stamp, ReadFunction read)
    : file(std::move(path)), stampFunction(std::move(stamp)), shared(std::make_shared<Shared>()) {
    shared->read = std::move(read);
    shared->path = file;
}

// At process end the thread may already be gone, perhaps holding the lock:
// the stop is sent only if the lock can be had without waiting.
SubtitleReloader::~SubtitleReloader() {
    std::unique_lock<std::mutex> lock(shared->mutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    shared->stop = true;
    lock.unlock();
    shared->wake.notify_one();
}

void SubtitleReloader::watchFrom(Clock::time_point now) {
    inUse = stampFunction(file);
    changed.reset();
    lastLook = now;
    if (threadRunning) return;
    try {
        std::thread(readingThread, shared).detach();
        threadRunning = true;
    } catch (const std::system_error&) {
        // Every reload then says that no thread could read it.
    }
}

void SubtitleReloader::begin(const FileStamp& stamp) {
    readStamp = stamp;
    reading = true;
    changed.reset();
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        if (threadRunning) {
            shared->readWanted = true;
        } else {
            shared->result = SubtitleReload{SubtitleReload::Outcome::NoThread, {}};
            shared->done = true;
        }
    }
    shared->wake.notify_one();
}

void SubtitleReloader::retire(SubtitleTable&& table) {
    if (table.empty()) return;
    if (!threadRunning) {
        SubtitleTable().swap(table);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->retired.push_back(std::move(table));
    }
    shared->wake.notify_one();
}

std::optional<SubtitleReload> SubtitleReloader::poll(Clock::time_point now, bool requested) {
    requestWaiting = requestWaiting || requested;
    if (reading) {
        std::optional<SubtitleReload> finished;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (!shared->done) return std::nullopt;
            shared->done = false;
            finished = std::move(shared->result);
            shared->result = {};
        }
        // A failed reload also becomes the file's known state: the same file
        // is not tried again every second, only once it changes again.
        reading = false;
        inUse = readStamp;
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
