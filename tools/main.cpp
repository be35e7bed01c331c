// orvanta-check: the subtitle-file checker's command line (see subtitle_checker.h).

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "subtitle_checker.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

bool standardErrorIsATerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

// Arguments arrive as UTF-16 (any file name works) and are passed on as UTF-8.
int wmain(int argc, wchar_t** argv) {
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(utf16ToUtf8(argv[i]));
#else
int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
#endif
    std::string out, err;
    // The progress line is rewritten in place on standard error, when a person watches it.
    std::size_t progressWidth = 0;
    RenderProgress progress;
    if (standardErrorIsATerminal())
        progress = [&progressWidth](const std::string& line) {
            std::fprintf(stderr, "\r%-*s", static_cast<int>(progressWidth), line.c_str());
            std::fflush(stderr);
            progressWidth = std::max(progressWidth, line.size());
        };
    const int status = runCheck(arguments, out, err, progress);
    if (progressWidth > 0) std::fprintf(stderr, "\r%*s\r", static_cast<int>(progressWidth), "");
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    return status;
}
