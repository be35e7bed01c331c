#pragma once
// Runs a code site the way a game thread passes it: with chosen register and
// flag values, and with a `ret` placed where the site resumes.

#include <cstdint>

struct SiteRegisters {
    std::uint32_t eax, ebx, ecx, edx, esi, edi, ebp, eflags;
    std::int32_t stackShift;  // ESP after the call minus ESP before (output only)
};

// Carry, parity, adjust, zero, sign and overflow.
constexpr std::uint32_t kStatusFlags = 0x8D5;

// Loads `in` (all but stackShift) into the registers and flags, calls `site`,
// and stores the registers and flags found on return in `out`.
extern "C" void CallSite(const SiteRegisters* in, SiteRegisters* out, std::uint32_t site);
