// Mid-function hook builder and the three game patches.
//
// The pause and resume stubs call their entry point with every register and
// flag saved, then redo the two covered host instructions (store the pause
// byte at EDI+8, compare the dword at ESI+0x6C with 0) so their effects reach
// the host. The voice-line stub hands ESI to PushAudioEvent and replaces
// nothing. Every stub returns to site + length with EAX holding that address.

#include "hooks/asm_hooks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "core/audio_system.h"
#include "hooks/code_writer.h"
#include "hooks/globals.h"
#include "hooks/patcher.h"
#include "platform/log.h"

MidHook unpauseHook;
MidHook pauseHook;
MidHook dareHook;

namespace {

using namespace Xbyak::util;

constexpr std::uint8_t kJumpOpcode = 0xE9;
constexpr std::uint8_t kNop = 0x90;
constexpr unsigned kJumpLength = 5;

template <typename Function>
std::uint32_t AddressOf(Function* function) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(function));
}

void EmitPauseStateStub(Xbyak::CodeGenerator& code, const MidHook& site, void (*entry)(),
                        std::uint8_t pausedByte) {
    code.pushad();
    code.pushfd();
    code.mov(eax, AddressOf(entry));
    code.call(eax);
    code.popfd();
    code.popad();
    code.mov(code.byte[edi + 8], pausedByte);
    code.cmp(code.dword[esi + 0x6C], 0);
    code.mov(eax, site.returnAddress);
    code.jmp(eax);
}

void EmitPauseStub(Xbyak::CodeGenerator& code, MidHook& site) {
    EmitPauseStateStub(code, site, &PausedTrue, 1);
}

void EmitResumeStub(Xbyak::CodeGenerator& code, MidHook& site) {
    EmitPauseStateStub(code, site, &PausedFalse, 0);
}

void EmitVoiceLineStub(Xbyak::CodeGenerator& code, MidHook& site) {
    code.pushad();
    code.pushfd();
    code.push(esi);
    code.mov(eax, AddressOf(&PushAudioEvent));
    code.call(eax);
    code.add(esp, 4);
    code.popfd();
    code.popad();
    code.mov(eax, site.returnAddress);
    code.jmp(eax);
}

struct GamePatch {
    const char* name;
    unsigned dx9Address;
    unsigned dx10Address;
    unsigned length;
    void (*emit)(Xbyak::CodeGenerator&, MidHook&);
    MidHook* hook;
};

// A hook that cannot be placed must not unwind into the game's renderer call:
// report it and let the other hooks be placed.
void InstallPatch(const GamePatch& patch) noexcept {
    try {
        *patch.hook =
            Install(HookDef{ResolveAddr(patch.dx9Address, patch.dx10Address), patch.length, patch.emit});
    } catch (const std::exception& error) {
        logMessage("[ASMHooks] %s hook not installed: %s\n", patch.name, error.what());
    } catch (...) {
        logMessage("[ASMHooks] %s hook not installed: unknown error\n", patch.name);
    }
}

}  // namespace

void WriteSitePatch(unsigned address, unsigned length, const void* stub) {
    auto* site = reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(address));
    const std::uint32_t displacement =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(stub)) - (address + kJumpLength);
    std::vector<std::uint8_t> patch(std::max(length, kJumpLength), kNop);
    patch[0] = kJumpOpcode;
    std::memcpy(patch.data() + 1, &displacement, sizeof displacement);

    // Game threads keep running: the jump and its fill go in as one write.
    unsigned written = static_cast<unsigned>(patch.size());
    if (!Unprotect_internal(site, written)) {
        written = kJumpLength;
        if (!Unprotect_internal(site, written)) throw std::runtime_error("can't make the site writable");
    }
    const bool done = WriteCodeWithThreadsStopped(site, patch.data(), written);
    Protect_internal(site, written);
    if (!done) throw std::runtime_error("a thread stays inside the site");
}

MidHook Install(const HookDef& def) {
    return MakeMidHook<const HookCallback&>(def.address, def.length, def.callback);
}

void applyASMPatches() {
    const GamePatch patches[] = {
        {"pause", 0xC77B69, 0xE4BB29, 11, &EmitPauseStub, &unpauseHook},
        {"resume", 0xC774C5, 0xE4B485, 11, &EmitResumeStub, &pauseHook},
        {"voice-line", 0x7E8555, 0xC56625, 5, &EmitVoiceLineStub, &dareHook},
    };
    for (const GamePatch& patch : patches) InstallPatch(patch);
}
