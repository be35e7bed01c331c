#include "config/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/path_utf8.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::string tempPathFor(const std::string& path) { return path + ".tmp"; }

std::string folderOf(const std::string& path) {
    const std::string folder = utf8FromPath(pathFromUtf8(path).parent_path());
    return folder.empty() ? "." : folder;
}

std::string errnoText(int error) { return error != 0 ? std::strerror(error) : "the disk may be full"; }

// The temporary file cannot be created: usually the folder's fault.
std::string whyNotCreated(const std::string& path, const std::string& temp, int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return "the folder " + folderOf(path) + " is read-only";
        case ENOENT:
            return "the folder " + folderOf(path) + " does not exist";
        default:
            return "cannot write " + temp + ": " + errnoText(error);
    }
}

// Writes the whole temporary file; on failure says why.
bool writeTemp(const std::string& path, const std::string& temp,
               const std::function<void(std::ostream&)>& writeContent, std::string& why, bool& created) {
    std::ofstream out;
    errno = 0;
    openUtf8ForWriting(out, temp);
    created = out.is_open();
    if (!created) {
        why = whyNotCreated(path, temp, errno);
        return false;
    }
    errno = 0;
    writeContent(out);
    out.flush();
    if (out) out.close();
    if (out.fail()) {
        why = "cannot write " + temp + ": " + errnoText(errno);
        return false;
    }
    return true;
}

#ifdef _WIN32
std::string windowsErrorText(DWORD error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length != 0 && text ? std::string(text, length) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}
#endif

// One step that either puts `from` in place of `to` or changes nothing.
bool replaceFile(const std::string& from, const std::string& to, std::string& why) {
#ifdef _WIN32
    if (MoveFileExW(pathFromUtf8(from).c_str(), pathFromUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING))
        return true;
    why = "cannot replace " + to + ": " + windowsErrorText(GetLastError());
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    why = "cannot replace " + to + ": " + errnoText(errno);
#endif
    return false;
}

void removeFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(pathFromUtf8(path), ignored);
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& writeContent,
                         std::string* why) {
    const std::string temp = tempPathFor(path);
    std::string reason;
    bool created = false;
    const bool written =
        writeTemp(path, temp, writeContent, reason, created) && replaceFile(temp, path, reason);
    // A temporary that was never created may be someone else's file.
    if (!written && created) removeFile(temp);
    if (!written && why) *why = reason;
    return written;
}

bool copyFileReplacing(const std::string& from, const std::string& to, std::string* why) {
#ifdef _WIN32
    // libstdc++'s copy_file refuses to replace an existing file on Windows.
    if (CopyFileW(pathFromUtf8(from).c_str(), pathFromUtf8(to).c_str(), FALSE)) return true;
    if (why) *why = windowsErrorText(GetLastError());
    return false;
#else
    std::error_code error;
    std::filesystem::copy_file(pathFromUtf8(from), pathFromUtf8(to),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error && why) *why = error.message();
    return !error;
#endif
}
