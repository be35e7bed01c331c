#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "game_image.h"
#include "hooks/asm_hooks.h"
#include "site_caller.h"

namespace {

constexpr std::uint32_t kPage = 4096;
// With int3 as fill, any run past the intended code traps instead of continuing.
constexpr std::uint8_t kInt3 = 0xCC;
constexpr std::uint8_t kRet = 0xC3;

DWORD ProtectionAt(std::uint32_t address) {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(AtAddress(address), &info, sizeof info);
    return info.Protect;
}

std::vector<std::uint8_t> BytesAt(std::uint32_t address, std::uint32_t count) {
    return {AtAddress(address), AtAddress(address) + count};
}

// memcpy reads the displacement even though it is unaligned at site+1.
std::uint32_t ReadWord(std::uint32_t address) {
    std::uint32_t word;
    std::memcpy(&word, AtAddress(address), sizeof word);
    return word;
}

std::uint32_t StubAddress(const MidHook& hook) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hook.generator->getCode()));
}

// The stub resumes the host by jumping through EAX, so a site run through it hands back EAX as
// returnAddress; the signature lets it serve directly as a HookCallback.
void EmitReturn(Xbyak::CodeGenerator& code, MidHook& site) {
    code.mov(code.eax, site.returnAddress);
    code.jmp(code.eax);
}

// A page of stand-in host code (int3 everywhere) followed by a reserved page,
// where protection cannot be changed.
class MidHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two pages are reserved and only the first is committed, so the second stays reserved and
        // unwritable for the straddling tests.
        region = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE, PAGE_NOACCESS));
        ASSERT_NE(region, nullptr);
        ASSERT_NE(VirtualAlloc(region, kPage, MEM_COMMIT, PAGE_READWRITE), nullptr);
        // Offset 0x100 leaves room for an 11-byte site and its trailing ret well inside the
        // committed page.
        site = Address(0x100);
        ResetHostCode();
    }
    void TearDown() override { VirtualFree(region, 0, MEM_RELEASE); }

    std::uint32_t Address(std::uint32_t offset) const {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(region)) + offset;
    }
    // An offset of 0 means no ret is written. Otherwise, for example with 0x100 + 11, a ret
    // follows an 11-byte site so that CallSite returns.
    void ResetHostCode(std::uint32_t retOffset = 0) {
        std::vector<std::uint8_t> code(kPage, kInt3);
        if (retOffset != 0) code[retOffset] = kRet;
        WriteCode(Address(0), code);
    }

    std::uint8_t* region = nullptr;
    std::uint32_t site = 0;
};

TEST_F(MidHookTest, ShortSiteBuildsNothing) {
    // Lengths below the jump's five bytes give a record with returnAddress site+length but no
    // generator, never call the callback and leave the bytes untouched.
    for (unsigned length : {0u, 4u}) {
        SCOPED_TRACE(length);
        bool called = false;
        MidHook hook = MakeMidHook(site, length, [&](Xbyak::CodeGenerator&, MidHook&) { called = true; });
        EXPECT_EQ(hook.address, site);
        EXPECT_EQ(hook.length, length);
        EXPECT_EQ(hook.returnAddress, site + length);
        EXPECT_EQ(hook.generator, nullptr);
        EXPECT_FALSE(called);
        EXPECT_EQ(BytesAt(site, 8), std::vector<std::uint8_t>(8, kInt3));
    }
}

TEST_F(MidHookTest, SiteJumpsToStubWhichResumesAfterCoveredBytes) {
    for (unsigned length : {5u, 11u}) {
        SCOPED_TRACE(length);
        ResetHostCode(0x100 + length);
        MidHook seen;
        bool seenEmptyBuffer = false;
        // The callback sees a temporary MidHook with address, length and returnAddress filled in,
        // no generator, and an empty buffer. It clears fields after emitting, and the returned
        // hook keeps its own values, so the callback's changes do not carry over.
        MidHook hook = MakeMidHook(site, length, [&](Xbyak::CodeGenerator& code, MidHook& temporary) {
            seen.address = temporary.address;
            seen.length = temporary.length;
            seen.returnAddress = temporary.returnAddress;
            seenEmptyBuffer = code.getSize() == 0 && temporary.generator == nullptr;
            code.mov(code.ebx, 0x5EED1234);
            EmitReturn(code, temporary);
            temporary.address = 0;
            temporary.returnAddress = 0;
        });

        EXPECT_EQ(seen.address, site);
        EXPECT_EQ(seen.length, length);
        EXPECT_EQ(seen.returnAddress, site + length);
        EXPECT_TRUE(seenEmptyBuffer);
        EXPECT_EQ(hook.address, site);
        EXPECT_EQ(hook.returnAddress, site + length);
        ASSERT_NE(hook.generator, nullptr);

        EXPECT_EQ(*AtAddress(site), 0xE9);
        EXPECT_EQ(ReadWord(site + 1), StubAddress(hook) - (site + 5));
        std::vector<std::uint8_t> rest(length - 5, 0x90);
        rest.push_back(kRet);
        // length-5 fill bytes, then the untouched ret at site+length; for length 5 only the ret.
        EXPECT_EQ(BytesAt(site + 5, length - 4), rest);
        EXPECT_EQ(ProtectionAt(site), static_cast<DWORD>(PAGE_EXECUTE_READ));

        // EBX comes back with the stub's value, which shows that control really passed through the
        // stub.
        SiteRegisters in{1, 2, 3, 4, 5, 6, 7, 0x2, 0};
        SiteRegisters out{};
        CallSite(&in, &out, site);
        EXPECT_EQ(out.ebx, 0x5EED1234u);
        EXPECT_EQ(out.eax, site + length);
        EXPECT_EQ(out.stackShift, 0);
    }
}

// Each case makes Install throw, through an exception in the callback, an empty callback or a stub
// too big to build, and the site must keep all eleven int3 bytes.
TEST_F(MidHookTest, FailedBuildLeavesSiteUnchanged) {
    const struct {
        const char* name;
        HookCallback callback;
    } cases[] = {
        {"callback throws",
         [](Xbyak::CodeGenerator& code, MidHook&) {
             code.nop();
             throw std::runtime_error("emit failed");
         }},
        {"empty callback", HookCallback{}},
        {"stub too big",
         [](Xbyak::CodeGenerator& code, MidHook&) {
             for (int i = 0; i < 5000; ++i) code.nop();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(Install(HookDef{site, 11, c.callback}));
        EXPECT_EQ(BytesAt(site, 11), std::vector<std::uint8_t>(11, kInt3));
    }
}

TEST_F(MidHookTest, SiteThatCannotBeMadeWritableIsNotWritten) {
    // The jump's five bytes run into the reserved page.
    const std::uint32_t straddling = Address(kPage - 3);
    // Three bytes lie in the committed page and two in the reserved one, so the whole jump cannot
    // be made writable.
    EXPECT_THROW(MakeMidHook(straddling, 5, EmitReturn), std::runtime_error);
    EXPECT_EQ(BytesAt(straddling, 3), std::vector<std::uint8_t>(3, kInt3));
    // Even the committed part keeps its protection, so nothing is changed before the failure.
    EXPECT_EQ(ProtectionAt(straddling), static_cast<DWORD>(PAGE_EXECUTE_READ));

    // A site wholly inside the reserved page fails the same way.
    EXPECT_THROW(MakeMidHook(Address(kPage + 16), 11, EmitReturn), std::runtime_error);
}

TEST_F(MidHookTest, JumpStaysWhenOnlyTheFillCannotBeWritten) {
    // The five jump bytes end exactly at the page boundary and the six fill bytes fall in the
    // reserved page. The hook is still built, so an unwritable fill is tolerated once the jump is
    // written.
    const std::uint32_t nearEnd = Address(kPage - 5);
    MidHook hook;
    ASSERT_NO_THROW(hook = MakeMidHook(nearEnd, 11, EmitReturn));
    ASSERT_NE(hook.generator, nullptr);
    EXPECT_EQ(*AtAddress(nearEnd), 0xE9);
    EXPECT_EQ(ReadWord(nearEnd + 1), StubAddress(hook) - (nearEnd + 5));
}

// Game threads keep passing a site while it is patched: a thread that stands
// inside its covered bytes would resume in the middle of the new jump, so the
// patch waits for it, and gives up (site untouched) while it stays there.
TEST_F(MidHookTest, PatchGoesInOnlyWhileNoThreadStandsInsideTheSite) {
    // site+1: cmp byte [held], 0 / site+8: jne site+1 / site+10: nop / site+11: ret
    static volatile std::uint8_t held = 1;
    // The loop reads held through its absolute address, which is embedded in the instruction
    // below.
    const auto heldAddress = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&held));
    std::vector<std::uint8_t> code = {0x90, 0x80, 0x3D};
    for (int shift = 0; shift < 32; shift += 8)
        code.push_back(static_cast<std::uint8_t>(heldAddress >> shift));
    code.insert(code.end(), {0x00, 0x75, 0xF7, 0x90, kRet});
    std::vector<std::uint8_t> page(kPage, kInt3);
    std::copy(code.begin(), code.end(), page.begin() + 0x100);
    WriteCode(Address(0), page);
    const auto enter = [](std::uint32_t address) { reinterpret_cast<void (*)()>(address)(); };

    std::atomic<bool> started{false};
    std::thread inside([&] {
        started = true;
        // The thread enters at site+1, inside the covered bytes, and spins there until held is 0.
        enter(site + 1);
    });
    while (!started) Sleep(1);
    Sleep(100);  // by now it spins inside the site
    // While that thread stays inside, the patch gives up, and every byte of the site, including
    // the loop, stays as it was.
    EXPECT_THROW(MakeMidHook(site, 11, EmitReturn), std::runtime_error);
    EXPECT_EQ(BytesAt(site, code.size()), code);
    // Releasing the thread lets it reach the ret and finish, so no thread is inside before the
    // second attempt.
    held = 0;
    inside.join();

    // Static, so the captureless callback can name it and the address that the stub increments
    // stays valid.
    static std::atomic<int> stubCalls{0};
    std::atomic<bool> stop{false};
    // This thread always enters at the site's first byte and so is never left inside the covered
    // bytes, which lets the patch go in while it keeps running.
    std::thread passing([&] {
        while (!stop) enter(site);
    });
    MidHook hook = MakeMidHook(site, 11, [](Xbyak::CodeGenerator& stub, MidHook& temporary) {
        stub.inc(stub.dword[reinterpret_cast<std::size_t>(&stubCalls)]);
        EmitReturn(stub, temporary);
    });
    ASSERT_NE(hook.generator, nullptr);
    while (stubCalls < 1000) Sleep(1);
    stop = true;
    passing.join();
    EXPECT_EQ(*AtAddress(site), 0xE9);
}

}  // namespace
