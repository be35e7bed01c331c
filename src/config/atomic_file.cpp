#include "config/atomic_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/path_utf8.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

enum class WriteStatus {
    ok,
    tempNotCreated,
    writeFailed,
    closeFailed,
    replaceFailed,
};

std::string tempPathFor(const std::string& path) { return path + ".tmp"; }

WriteStatus writeTemp(const std::string& temp, const std::function<void(std::ostream&)>& writeContent) {
    std::ofstream out;
    openUtf8ForWriting(out, temp);
    if (!out.is_open()) return WriteStatus::tempNotCreated;
    writeContent(out);
    out.flush();
    if (!out) return WriteStatus::writeFailed;
    out.close();
    if (out.fail()) return WriteStatus::closeFailed;
    return WriteStatus::ok;
}

// One step that either puts `from` in place of `to` or changes nothing.
bool replaceFile(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return MoveFileExW(pathFromUtf8(from).c_str(), pathFromUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

void removeFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(pathFromUtf8(path), ignored);
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::function<void(std::ostream&)>& writeContent) {
    const std::string temp = tempPathFor(path);
    WriteStatus status = writeTemp(temp, writeContent);
    if (status == WriteStatus::ok && !replaceFile(temp, path)) status = WriteStatus::replaceFailed;
    // A temporary that was never created may be someone else's file.
    if (status != WriteStatus::ok && status != WriteStatus::tempNotCreated) removeFile(temp);
    return status == WriteStatus::ok;
}
