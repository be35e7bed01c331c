#pragma once
// Mid-function hooks: a generated stub placed at a host code address, reached
// by a jump written over the host bytes; and the three game patches.

#include <functional>
#include <memory>

#include <xbyak/xbyak.h>

struct MidHook {
    unsigned address = 0;
    unsigned length = 0;
    unsigned returnAddress = 0;
    std::unique_ptr<Xbyak::CodeGenerator> generator;  // owns the stub
};

struct HookDef {
    unsigned address;
    unsigned length;
    std::function<void(Xbyak::CodeGenerator&, MidHook&)> callback;
};

MidHook Install(const HookDef& def);

// Places the pause, resume and voice-line patches for the detected build.
void applyASMPatches();

extern MidHook unpauseHook;
extern MidHook pauseHook;
extern MidHook dareHook;
