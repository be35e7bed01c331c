#pragma once
// Gives a test program the game's image layout: linked at 0x400000 without
// dynamic base (see game_image.cmake), its first code page at 0x401000 is a
// zero-filled data block where the build probe words go, and a large
// zero-initialised area covers the game's code sites, where stand-in
// instruction sequences can be written and run.

#include <windows.h>

#include <cstdint>
#include <span>

constexpr std::uint32_t kProbePageAddress = 0x401000;

extern "C" unsigned char probePage[4096];

// Whether [address, address + size) lies inside the zero-initialised area.
bool InGameCodeArea(std::uint32_t address, std::uint32_t size);

// Copies `bytes` to `address` and leaves its pages with `protection`
// (read-and-execute by default).
void WriteCode(std::uint32_t address, std::span<const std::uint8_t> bytes,
               DWORD protection = PAGE_EXECUTE_READ);

inline std::uint8_t* AtAddress(std::uint32_t address) {
    return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
}
