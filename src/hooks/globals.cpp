// Recognises the host build by two words of the loaded executable.
//
// The probe addresses belong to the game's image; in any other process they may
// be unmapped or unreadable, so each word is read only after VirtualQuery shows
// committed, readable memory under all four of its bytes.

#include "hooks/globals.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

int g_version = 2;

namespace {

constexpr std::uintptr_t kDx9ProbeAddress = 0x401376;
constexpr std::uint32_t kDx9ProbeWord = 0x42D6;
constexpr std::uintptr_t kDx10ProbeAddress = 0x4013DF;
constexpr std::uint32_t kDx10ProbeWord = 0x428D;

bool IsReadableProtection(DWORD protection) {
    if (protection & (PAGE_GUARD | PAGE_NOACCESS)) return false;
    return (protection & (PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                          PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// True when every byte of [address, address + size) can be read without a fault.
bool IsReadableRange(std::uintptr_t address, std::size_t size) {
    const std::uintptr_t end = address + size;
    while (address < end) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) == 0) return false;
        if (info.State != MEM_COMMIT || !IsReadableProtection(info.Protect)) return false;
        address = reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

bool ProbeMatches(std::uintptr_t address, std::uint32_t expected) {
    std::uint32_t word;
    if (!IsReadableRange(address, sizeof word)) return false;
    std::memcpy(&word, reinterpret_cast<const void*>(address), sizeof word);
    return word == expected;
}

}  // namespace

void DetectVersion() {
    if (ProbeMatches(kDx9ProbeAddress, kDx9ProbeWord))
        g_version = 0;
    else if (ProbeMatches(kDx10ProbeAddress, kDx10ProbeWord))
        g_version = 1;
    else
        g_version = 2;
}

unsigned ResolveAddr(unsigned dx9Address, unsigned dx10Address) {
    switch (g_version) {
        case 0:
            return dx9Address;
        case 1:
            return dx10Address;
        default:
            return 0;
    }
}
