// The plug-in's path without the losses of the ANSI code page.
#include "platform/dll_path.h"

#include <windows.h>

#include <cstring>

namespace {

// The module holding this function's code, found from its address without adding a reference, so
// nothing needs freeing; null when the lookup fails.
HMODULE moduleOfThisCode() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&moduleOfThisCode), &module);
    return module;
}

// The module's ANSI name exactly as the entry point captures it, cut at 259
// characters like the start-up's fixed buffer.
bool isAnsiNameOf(HMODULE module, const char* ansiPath) {
    char name[260] = {};
    GetModuleFileNameA(module, name, sizeof name);
    // An empty name means the lookup failed, which never counts as a match.
    return name[0] != '\0' && std::strcmp(name, ansiPath) == 0;
}

std::wstring wideNameOf(HMODULE module) {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the name was cut, so the buffer doubles, giving
        // up once it holds 32768 or more characters.
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        if (name.size() >= 32768) return {};
        name.resize(name.size() * 2);
    }
}

std::wstring ansiToWide(const char* text) {
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // The first call gives the length with its terminator; 1 or less means an empty or
    // unconvertible name.
    if (length <= 1) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    // Drops the terminator the conversion wrote.
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

}  // namespace

std::wstring pluginPathWide() {
    const HMODULE module = moduleOfThisCode();
    // The wide name is used only when the ANSI one matches, so a module that is not the one
    // dllPath names falls back to dllPath converted.
    if (module != nullptr && isAnsiNameOf(module, dllPath)) {
        std::wstring wide = wideNameOf(module);
        if (!wide.empty()) return wide;
    }
    return ansiToWide(dllPath);
}

std::string wideToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    // The first call sizes the output; a failed conversion gives an empty string.
    if (length <= 0) return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}
