/*
 * Runs code sites through passSite with known register values and prints whether each site handed
 * them back unchanged. siteRegisters builds the input set, passSite runs the site on a copy, and
 * registersKept compares the two. The single passes print one line per frame, while BusySite
 * repeats the voice-line pass on its own thread and prints totals once stopped.
 */
#include "site_passes.h"

#include <windows.h>

#include <cstdio>

namespace {

constexpr std::uint32_t kArithmeticFlags = 0x08D5;  // OF SF ZF AF PF CF
// Passes made as fast as possible after the site was seen patched.
constexpr std::uint64_t kTightPassesAfterPatch = 1000;

}  // namespace

SiteRegisters siteRegisters(std::uint32_t esi, std::uint32_t edi) {
    constexpr std::uint32_t kCarryZeroSign = 0x0001 | 0x0040 | 0x0080;
    // EFLAGS starts with bit 1, which the processor always holds set, plus carry, zero and sign,
    // so a stub that clears any of them shows as changed flags.
    return {0x66666666, 0x11111111, 0x22222222, 0x33333333, esi, edi, 0x55555555, 0x0002 | kCarryZeroSign};
}

bool registersKept(const SiteRegisters& before, const SiteRegisters& after) {
    // EAX is left out because it is the one register the stubs may change; the callers print it
    // instead.
    return before.ebx == after.ebx && before.ecx == after.ecx && before.edx == after.edx &&
           before.esi == after.esi && before.edi == after.edi && before.ebp == after.ebp;
}

void passVoiceSite(int frame, std::uint32_t site, std::uint32_t id) {
    const SiteRegisters before = siteRegisters(id, 0);
    SiteRegisters after = before;
    // Read before the pass, so the line reports whether the site was patched when this pass began.
    const bool patched = sitePatched(site);
    passSite(site, after);
    std::printf("frame %d: voice 0x%08x patched=%d regs=%s flags=%s eax=0x%08x\n", frame, id, patched,
                registersKept(before, after) ? "kept" : "changed",
                (before.eflags & kArithmeticFlags) == (after.eflags & kArithmeticFlags) ? "kept" : "changed",
                after.eax);
}

// The pause and resume code stores into the byte at EDI+8 and compares the
// dword at ESI+0x6C with 0; the flags of that comparison reach the game.
void passPauseSite(int frame, const char* name, std::uint32_t site, std::uint32_t value) {
    // Their addresses are cut to 32 bits for ESI and EDI; the byte at EDI+8 starts at 0xAA so a
    // store there shows in the printed byte, and the dword at ESI+0x6C holds value for the
    // comparison.
    unsigned char ediObject[16] = {};
    std::uint32_t esiObject[32] = {};
    ediObject[8] = 0xAA;
    esiObject[0x6C / 4] = value;
    const SiteRegisters before = siteRegisters(std::uint32_t(reinterpret_cast<std::uintptr_t>(esiObject)),
                                               std::uint32_t(reinterpret_cast<std::uintptr_t>(ediObject)));
    SiteRegisters after = before;
    const bool patched = sitePatched(site);
    passSite(site, after);
    const std::uint32_t f = after.eflags;
    // Bits 6, 7, 0 and 11 of EFLAGS are ZF, SF, CF and OF.
    std::printf("frame %d: %s 0x%08x patched=%d byte=%u zf=%d sf=%d cf=%d of=%d regs=%s eax=0x%08x\n", frame,
                name, value, patched, unsigned(ediObject[8]), (f >> 6) & 1, (f >> 7) & 1, f & 1,
                (f >> 11) & 1, registersKept(before, after) ? "kept" : "changed", after.eax);
}

void BusySite::start(std::uint32_t site) {
    // Reset so a BusySite can run again after stop(); start must not be called while a thread is
    // running, since assigning to a joinable std::thread terminates the program.
    stop_ = false;
    thread_ = std::thread([this, site] { run(site); });
}

void BusySite::run(std::uint32_t site) {
    const SiteRegisters before = siteRegisters(kVoiceLine, 0);
    // Relaxed order is enough: the flag only ends the loop, and the join in stop() makes the
    // counters visible for the print.
    while (!stop_.load(std::memory_order_relaxed)) {
        const bool patched = sitePatched(site);
        SiteRegisters after = before;
        passSite(site, after);
        ++passes_;
        if (!registersKept(before, after)) ++changed_;
        // The counter grows only on patched passes, so the first 1000 patched passes run tight and
        // each later one sleeps about a millisecond; before the patch the loop never sleeps.
        if (patched && ++patchedPasses_ > kTightPassesAfterPatch) Sleep(1);
    }
}

void BusySite::stop() {
    // Returns quietly when start was never called or the thread was already joined.
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
    std::printf("busy site: passes=%llu patched=%llu regs=%s\n", static_cast<unsigned long long>(passes_),
                static_cast<unsigned long long>(patchedPasses_), changed_ == 0 ? "kept" : "changed");
}
