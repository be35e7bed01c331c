#include "host_image.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// The image's first code page, where both probe words lie, is filled with this
// array: the linker places the .init input section first in .text, so none of
// the program's own code shares the page with the probe words we overwrite.
__attribute__((section(".init"), used)) const unsigned char firstCodePage[4096] = {0xCC};

// A zero-initialised block big enough that the image spans every code site of
// both builds (0x7E8555 up to 0xE4BB29). Without it those addresses belong to
// Wine's own heaps in a small program and cannot be allocated afterwards.
constexpr std::uint32_t kHostAreaSize = 12u << 20;
alignas(4096) __attribute__((used)) unsigned char hostArea[kHostAreaSize];

constexpr std::uint32_t kFirstCodePage = 0x401000;
constexpr std::uint32_t kHostAreaFirst = 0x7E8000;
constexpr std::uint32_t kHostAreaLast = 0xE4C000;

struct BuildLayout {
    std::uint32_t probeAddress;
    std::uint32_t probeWord;
    SiteAddresses sites;
};

constexpr BuildLayout kDx9{0x401376, 0x42D6, {0xC77B69, 0xC774C5, 0x7E8555}};
constexpr BuildLayout kDx10{0x4013DF, 0x428D, {0xE4BB29, 0xE4B485, 0xC56625}};

// Stand-ins for the game's instructions, each ending on an instruction
// boundary at site + length, followed by a return to the helper.
// Pause:  mov byte [edi+8], 1 ; cmp dword [esi+0x6C], 0 ; nop3 ; ret
// Resume: mov byte [edi+8], 0 ; cmp dword [esi+0x6C], 0 ; nop3 ; ret
// Voice:  nop5 ; ret
constexpr unsigned char kPauseCode[] = {0xC6, 0x47, 0x08, 0x01, 0x83, 0x7E,
                                        0x6C, 0x00, 0x0F, 0x1F, 0x00, 0xC3};
constexpr unsigned char kResumeCode[] = {0xC6, 0x47, 0x08, 0x00, 0x83, 0x7E,
                                         0x6C, 0x00, 0x0F, 0x1F, 0x00, 0xC3};
constexpr unsigned char kVoiceCode[] = {0x0F, 0x1F, 0x44, 0x00, 0x00, 0xC3};

const BuildLayout* layoutOf(Build build) {
    switch (build) {
        case Build::dx9:
            return &kDx9;
        case Build::dx10:
            return &kDx10;
        case Build::none:
            break;
    }
    return nullptr;
}

bool writeProtected(std::uint32_t address, const void* bytes, std::size_t size, DWORD finalProtection) {
    auto* target = reinterpret_cast<void*>(static_cast<std::uintptr_t>(address));
    DWORD old = 0;
    if (!VirtualProtect(target, size, PAGE_READWRITE, &old)) return false;
    std::memcpy(target, bytes, size);
    if (!VirtualProtect(target, size, finalProtection, &old)) return false;
    return FlushInstructionCache(GetCurrentProcess(), target, size) != 0;
}

}  // namespace

SiteAddresses sitesOf(Build build) {
    const BuildLayout* layout = layoutOf(build);
    return layout ? layout->sites : SiteAddresses{0, 0, 0};
}

bool prepareHostImage(Build build, std::string& error) {
    const BuildLayout* layout = layoutOf(build);
    if (!layout) return true;

    const auto pageStart = reinterpret_cast<std::uintptr_t>(firstCodePage);
    if (pageStart != kFirstCodePage) {
        char text[96];
        std::snprintf(text, sizeof text, "first code page at 0x%08x, not 0x%08x", unsigned(pageStart),
                      unsigned(kFirstCodePage));
        error = text;
        return false;
    }
    const auto areaStart = reinterpret_cast<std::uintptr_t>(hostArea);
    if (areaStart > kHostAreaFirst || areaStart + kHostAreaSize < kHostAreaLast) {
        char text[96];
        std::snprintf(text, sizeof text, "image block 0x%08x-0x%08x misses the code sites",
                      unsigned(areaStart), unsigned(areaStart + kHostAreaSize));
        error = text;
        return false;
    }

    const SiteAddresses& s = layout->sites;
    if (!writeProtected(layout->probeAddress, &layout->probeWord, sizeof layout->probeWord,
                        PAGE_EXECUTE_READ) ||
        !writeProtected(s.pause, kPauseCode, sizeof kPauseCode, PAGE_EXECUTE_READ) ||
        !writeProtected(s.resume, kResumeCode, sizeof kResumeCode, PAGE_EXECUTE_READ) ||
        !writeProtected(s.voice, kVoiceCode, sizeof kVoiceCode, PAGE_EXECUTE_READ)) {
        error = "VirtualProtect failed, error " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

bool sitePatched(std::uint32_t site) {
    return *reinterpret_cast<const volatile unsigned char*>(static_cast<std::uintptr_t>(site)) == 0xE9;
}

// demo_pass_site(site, regs): loads the registers and flags from regs, calls
// the site (whose code ends in ret, or jumps back to it once patched), and
// stores the registers and flags as they came back.
extern "C" void demo_pass_site(std::uint32_t site, SiteRegisters* regs);
asm(R"(
    .text
    .globl _demo_pass_site
_demo_pass_site:
    .intel_syntax noprefix
    push ebp
    push ebx
    push esi
    push edi
    mov eax, [esp + 20]
    mov ecx, [esp + 24]
    push ecx
    push eax
    push dword ptr [ecx + 28]
    popfd
    mov eax, [ecx + 0]
    mov ebx, [ecx + 4]
    mov edx, [ecx + 12]
    mov esi, [ecx + 16]
    mov edi, [ecx + 20]
    mov ebp, [ecx + 24]
    mov ecx, [ecx + 8]
    call dword ptr [esp]
    pushfd
    push eax
    mov eax, [esp + 12]
    mov [eax + 4], ebx
    mov [eax + 8], ecx
    mov [eax + 12], edx
    mov [eax + 16], esi
    mov [eax + 20], edi
    mov [eax + 24], ebp
    pop ecx
    mov [eax + 0], ecx
    pop ecx
    mov [eax + 28], ecx
    add esp, 8
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .att_syntax prefix
)");

void passSite(std::uint32_t site, SiteRegisters& regs) { demo_pass_site(site, &regs); }
