/*
 * Reads an input file whole after checking, on the opened file itself, that it is a regular file
 * no larger than a limit, with one readFile for Windows and one for POSIX. Each opens the file,
 * checks its type and size, then gives readUpTo a small read callback that returns bytes read, 0
 * at the end or -1 after setting `problem`. readUpTo fills the measured size and keeps reading
 * past it so a file that grew is still read whole, but stops at the limit. readInputFile clears
 * `problem` first, so it stays empty on success.
 */
#include "input_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <cwctype>
#include <exception>

#include "platform/path_utf8.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

constexpr const char* kNotRegular = "not a regular file";
// Each read call asks for at most 1 MiB, which also keeps the DWORD count passed to ReadFile
// small.
constexpr std::size_t kChunk = 1 << 20;

std::string tooLarge(std::size_t limit) { return "larger than the limit of " + megabytes(limit); }

// Reads through `readSome` (returns the bytes read, 0 at the end, -1 on an
// error) up to the end: `expected` bytes, or more if the file grew since it
// was measured, but never more than `limit`.
template <typename ReadSome>
bool readUpTo(std::size_t expected, std::size_t limit, std::string& bytes, std::string& problem,
              ReadSome readSome) {
    // Sizing the buffer to the measured size first lets the usual file be read into place without
    // reallocating.
    bytes.resize(expected);
    std::size_t filled = 0;
    while (filled < expected) {
        const long long got = readSome(bytes.data() + filled, std::min(kChunk, expected - filled));
        if (got < 0) return false;
        // The file shrank since it was measured: what was read is kept.
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    // A short read already hit the end, so there is no growth to look for.
    if (filled < expected) return true;
    char chunk[65536];
    for (;;) {
        const long long got = readSome(chunk, sizeof chunk);
        if (got < 0) return false;
        if (got == 0) return true;
        // Written as limit minus size so the sum cannot overflow; the size never exceeds the limit
        // here. With a 256 MB limit and a file of exactly 256 MB, any further byte fails.
        if (static_cast<std::size_t>(got) > limit - bytes.size()) {
            problem = tooLarge(limit);
            return false;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

#ifdef _WIN32

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name a device whatever follows a dot
// ("nul.json") and whatever the case.
bool isReservedDeviceName(const std::wstring& path) {
    // ':' counts as a separator too, so a drive-relative "C:nul" is caught.
    const std::size_t slash = path.find_last_of(L"\\/:");
    std::wstring name = path.substr(slash == std::wstring::npos ? 0 : slash + 1);
    // Everything from the first dot is cut and trailing spaces are dropped: "Com3 .txt" becomes
    // "Com3 ", then "Com3", then "COM3".
    name = name.substr(0, name.find(L'.'));
    while (!name.empty() && name.back() == L' ') name.pop_back();
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    if (name == L"CON" || name == L"PRN" || name == L"AUX" || name == L"NUL") return true;
    return name.size() == 4 && (name.compare(0, 3, L"COM") == 0 || name.compare(0, 3, L"LPT") == 0) &&
           name[3] >= L'1' && name[3] <= L'9';
}

// Trailing newlines and the final period are trimmed so the text fits inside the checker's
// messages; "error N" stands in when the system has no text.
std::string systemMessage(DWORD error) {
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        error, 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(error) : message;
}

bool readFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& problem) {
    std::wstring wide;
    try {
        wide = pathFromUtf8(path).wstring();
    } catch (const std::exception&) {
        problem = "the name is not UTF-8";
        return false;
    }
    // A folder is refused here with "not a regular file" rather than the reason CreateFileW would
    // give; a missing file falls through to CreateFileW for the system's reason.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (isReservedDeviceName(wide) ||
        (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
        problem = kNotRegular;
        return false;
    }
    // These share flags let a file another program holds open for writing or deleting still be
    // read.
    HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        problem = systemMessage(GetLastError());
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = false;
    // Pipes and character devices are not FILE_TYPE_DISK, so they are refused before any read that
    // could block or never end.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        problem = kNotRegular;
    } else if (!GetFileSizeEx(file, &size)) {
        problem = systemMessage(GetLastError());
    } else if (static_cast<std::uint64_t>(size.QuadPart) > limit) {
        problem = tooLarge(limit);
    } else {
        ok = readUpTo(static_cast<std::size_t>(size.QuadPart), limit, bytes, problem,
                      [&](char* into, std::size_t room) -> long long {
                          DWORD got = 0;
                          // `room` is at most kChunk or 65536, so the DWORD cast keeps it whole.
                          if (!ReadFile(file, into, static_cast<DWORD>(room), &got, nullptr)) {
                              problem = systemMessage(GetLastError());
                              return -1;
                          }
                          return got;
                      });
    }
    CloseHandle(file);
    return ok;
}

#else

bool readFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& problem) {
    // Not blocking: opening a FIFO that has no writer would wait for one.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        problem = std::strerror(errno);
        return false;
    }
    // fstat on the open descriptor checks the file actually being read, not whatever the path
    // names later.
    struct stat status {};
    bool ok = false;
    if (fstat(file, &status) != 0) {
        problem = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        problem = kNotRegular;
    } else if (static_cast<std::uintmax_t>(status.st_size) > limit) {
        problem = tooLarge(limit);
    } else {
        ok = readUpTo(static_cast<std::size_t>(status.st_size), limit, bytes, problem,
                      [&](char* into, std::size_t room) -> long long {
                          ssize_t got;
                          // A read interrupted by a signal is retried rather than reported as an
                          // error.
                          do got = read(file, into, room);
                          while (got < 0 && errno == EINTR);
                          if (got < 0) problem = std::strerror(errno);
                          return got;
                      });
    }
    close(file);
    return ok;
}

#endif

}  // namespace

// Whole mebibytes, rounded down: 256 * 1024 * 1024 gives "256 MB", anything under 1 MiB "0 MB".
std::string megabytes(std::size_t bytes) { return std::to_string(bytes / (1024 * 1024)) + " MB"; }

bool readInputFile(const std::string& path, std::size_t limit, std::string& bytes, std::string& problem) {
    problem.clear();
    return readFile(path, limit, bytes, problem);
}
