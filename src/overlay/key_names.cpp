/*
 * Names a Windows virtual key for the settings window. F1 to F24 are numbered directly. Other keys
 * are mapped to their scan code and named by the keyboard layout, with the extended bit set for
 * keys that share a scan code with the number pad. "Key N" is the answer when neither way gives a
 * name.
 */
#include "overlay/key_names.h"

#include <windows.h>

#include <cstdio>

#include "overlay/text_display.h"

namespace {

// Keys whose scan code is shared with the number pad: the layout names them
// as number-pad keys unless the extended-key bit is set.
bool isExtendedKey(int key) {
    switch (key) {
        case VK_INSERT:
        case VK_DELETE:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
        case VK_DIVIDE:
        case VK_NUMLOCK:
        case VK_RCONTROL:
        case VK_RMENU:
        case VK_LWIN:
        case VK_RWIN:
        case VK_APPS:
        case VK_SNAPSHOT:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string keyName(int key) {
    char buffer[32];
    // The F keys are consecutive codes, so VK_F5 gives "F5".
    if (key >= VK_F1 && key <= VK_F24) {
        std::snprintf(buffer, sizeof buffer, "F%d", key - VK_F1 + 1);
        return buffer;
    }
    const UINT scanCode = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    if (scanCode != 0) {
        // Builds the message lParam that GetKeyNameTextW reads: scan code in bits 16 to 23,
        // extended-key flag in bit 24.
        const LONG lParam = static_cast<LONG>((scanCode << 16) | (isExtendedKey(key) ? 1u << 24 : 0u));
        wchar_t name[64];
        const int length = GetKeyNameTextW(lParam, name, 64);
        if (length > 0) return utf16ToUtf8(std::wstring_view(name, static_cast<std::size_t>(length)));
    }
    // Used when the key has no scan code or the layout has no name for it, for example "Key 200".
    std::snprintf(buffer, sizeof buffer, "Key %d", key);
    return buffer;
}
