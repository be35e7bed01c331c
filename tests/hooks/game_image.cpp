#include "game_image.h"

#include <cstring>

// The first input section of the code section: a page of data, so that the
// probe addresses 0x401376 and 0x4013DF hold no code of this program.
asm(R"(
    .section .init,"dr"
    .balign 4096
    .globl _probePage
_probePage:
    .fill 4096, 1, 0
    .text
)");

namespace {

// 12 MB of .bss: starts below 0x7E8000 as long as code and data stay under
// ~3.9 MB, and so reaches past 0xE4C000.
constexpr std::size_t kGameCodeAreaSize = 12u << 20;
alignas(4096) unsigned char gameCodeArea[kGameCodeAreaSize] __attribute__((used));

}  // namespace

bool InGameCodeArea(std::uint32_t address, std::uint32_t size) {
    const auto begin = reinterpret_cast<std::uintptr_t>(gameCodeArea);
    return address >= begin && std::uintptr_t{address} + size <= begin + kGameCodeAreaSize;
}

void WriteCode(std::uint32_t address, std::span<const std::uint8_t> bytes, DWORD protection) {
    DWORD previous;
    VirtualProtect(AtAddress(address), bytes.size(), PAGE_READWRITE, &previous);
    std::memcpy(AtAddress(address), bytes.data(), bytes.size());
    VirtualProtect(AtAddress(address), bytes.size(), protection, &previous);
    FlushInstructionCache(GetCurrentProcess(), AtAddress(address), bytes.size());
}
