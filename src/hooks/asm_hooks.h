#pragma once
// Mid-function hooks: a generated stub placed at a host code address, reached
// by a jump written over the host bytes; and the three game patches.
//
// A hook covers `length` host bytes with a near jump (E9 rel32) and fills the
// rest with 0x90. The stub, emitted by the caller's callback into the hook's
// own Xbyak buffer, must do the work of the covered bytes where needed and
// jump back to `returnAddress` itself. Sites are never restored.

#include <functional>
#include <memory>
#include <utility>

#include <xbyak/xbyak.h>

struct MidHook {
    unsigned address = 0;
    unsigned length = 0;
    unsigned returnAddress = 0;
    std::unique_ptr<Xbyak::CodeGenerator> generator;  // owns the stub
};

using HookCallback = std::function<void(Xbyak::CodeGenerator&, MidHook&)>;

struct HookDef {
    unsigned address;
    unsigned length;
    HookCallback callback;
};

// Writes the jump to `stub` and the no-operation fill over the site in one
// write, with the game's other threads stopped outside the site (see
// code_writer.h). When the fill's bytes cannot be made writable the jump goes
// in alone: the stub resumes the host after the covered bytes anyway. Throws
// std::runtime_error and writes nothing when the jump's bytes cannot be made
// writable or a thread stays inside the site.
void WriteSitePatch(unsigned address, unsigned length, const void* stub);

// Builds the stub with `callback` and patches the site. A length of 4 or less
// builds nothing and leaves the site alone. Failures (the assembler's
// Xbyak::Error, a throwing or empty callback, a site that cannot be made
// writable) throw, with the stub released and the site untouched.
template <typename Callback>
MidHook MakeMidHook(unsigned address, unsigned length, Callback callback) {
    MidHook hook{address, length, address + length, nullptr};
    if (length <= 4) return hook;

    auto generator = std::make_unique<Xbyak::CodeGenerator>();
    MidHook site{address, length, hook.returnAddress, nullptr};
    callback(*generator, site);
    WriteSitePatch(address, length, generator->getCode());
    hook.generator = std::move(generator);
    return hook;
}

MidHook Install(const HookDef& def);

// Places the pause, resume and voice-line patches for the detected build. A
// hook that cannot be placed is reported on standard output and skipped;
// nothing throws out of here.
void applyASMPatches();

extern MidHook unpauseHook;  // the pause site's hook
extern MidHook pauseHook;    // the resume site's hook
extern MidHook dareHook;     // the voice-line site's hook
