#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/audio_system.h"
#include "game_image.h"
#include "hooks/asm_hooks.h"
#include "hooks/globals.h"
#include "site_caller.h"

namespace {

// The three site addresses of one build, together with the g_version value that selects them.
struct BuildSites {
    int version;
    std::uint32_t pause, resume, voiceLine;
};

constexpr BuildSites kBuilds[] = {
    {0, 0xC77B69, 0xC774C5, 0x7E8555},
    {1, 0xE4BB29, 0xE4B485, 0xC56625},
};

constexpr std::uint8_t kRet = 0xC3;

// Stand-ins for the game's code, each followed by a ret where the site
// resumes: at the pause and resume sites the two instructions the stubs redo,
// padded to eleven bytes; five bytes of no-operation at the voice-line site.
std::vector<std::uint8_t> PauseStateHostCode(std::uint8_t pausedByte) {
    // Eleven covered bytes and then a ret at site+11, where the stub jumps back, so CallSite
    // returns once the site has run; pausedByte is 1 for the pause site and 0 for resume.
    return {0xC6, 0x47, 0x08, pausedByte, 0x83, 0x7E, 0x6C, 0x00, 0x0F, 0x1F, 0x00, kRet};
}
// Five covered bytes, then the ret at site+5 where the voice-line stub resumes.
const std::vector<std::uint8_t> kVoiceLineHostCode = {0x0F, 0x1F, 0x44, 0x00, 0x00, kRet};

// Code addresses are taken as 32-bit words, the width the stubs and jumps embed.
template <typename Function>
std::uint32_t AddressOf(Function* function) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(function));
}

// Little-endian: 0x12345678 appends 78 56 34 12.
void AppendWord(std::vector<std::uint8_t>& code, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) code.push_back(static_cast<std::uint8_t>(word >> shift));
}

// Expected pause or resume stub, byte for byte: entry's address and returnAddress are embedded as
// little-endian words, and the covered host bytes for pausedByte reappear between them, because
// the stub redoes those instructions.
std::vector<std::uint8_t> PauseStateStub(std::uint32_t entry, std::uint8_t pausedByte,
                                         std::uint32_t returnAddress) {
    std::vector<std::uint8_t> code = {0x60, 0x9C, 0xB8};
    AppendWord(code, entry);
    code.insert(code.end(),
                {0xFF, 0xD0, 0x9D, 0x61, 0xC6, 0x47, 0x08, pausedByte, 0x83, 0x7E, 0x6C, 0x00, 0xB8});
    AppendWord(code, returnAddress);
    code.insert(code.end(), {0xFF, 0xE0});
    return code;
}

// Expected voice-line stub: PushAudioEvent's address and returnAddress are embedded as
// little-endian words; the test below shows that running it queues the ESI value.
std::vector<std::uint8_t> VoiceLineStub(std::uint32_t returnAddress) {
    std::vector<std::uint8_t> code = {0x60, 0x9C, 0x56, 0xB8};
    AppendWord(code, AddressOf(&PushAudioEvent));
    code.insert(code.end(), {0xFF, 0xD0, 0x83, 0xC4, 0x04, 0x9D, 0x61, 0xB8});
    AppendWord(code, returnAddress);
    code.insert(code.end(), {0xFF, 0xE0});
    return code;
}

std::vector<std::uint8_t> BytesAt(std::uint32_t address, std::size_t count) {
    return {AtAddress(address), AtAddress(address) + count};
}

// Reports the protection of the page that holds address, as VirtualQuery gives it.
DWORD ProtectionAt(std::uint32_t address) {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(AtAddress(address), &info, sizeof info);
    return info.Protect;
}

// Everything a site hands back to the host, EAX aside.
void ExpectSameHostState(const SiteRegisters& actual, const SiteRegisters& expected) {
    EXPECT_EQ(actual.ebx, expected.ebx);
    EXPECT_EQ(actual.ecx, expected.ecx);
    EXPECT_EQ(actual.edx, expected.edx);
    EXPECT_EQ(actual.esi, expected.esi);
    EXPECT_EQ(actual.edi, expected.edi);
    EXPECT_EQ(actual.ebp, expected.ebp);
    // Only the kStatusFlags bits are compared, so other EFLAGS bits may differ.
    EXPECT_EQ(actual.eflags & kStatusFlags, expected.eflags & kStatusFlags);
    // A stackShift of 0 means the site left the stack as CallSite handed it over.
    EXPECT_EQ(actual.stackShift, 0);
}

// Installs the game patches over fresh stand-ins at one build's sites.
class GamePatchesTest : public ::testing::TestWithParam<BuildSites> {
protected:
    void SetUp() override {
        const BuildSites& build = GetParam();
        for (std::uint32_t site : {build.pause, build.resume, build.voiceLine})
            ASSERT_TRUE(InGameCodeArea(site, 12)) << std::hex << site << " lies outside the program's image";
        WriteCode(build.pause, PauseStateHostCode(1));
        WriteCode(build.resume, PauseStateHostCode(0));
        WriteCode(build.voiceLine, kVoiceLineHostCode);
        g_version = build.version;
        applyASMPatches();
        // A null generator means a hook was not built, and every check below would then be
        // meaningless.
        ASSERT_NE(unpauseHook.generator, nullptr);
        ASSERT_NE(pauseHook.generator, nullptr);
        ASSERT_NE(dareHook.generator, nullptr);
    }
    void TearDown() override { g_version = 2; }
};

TEST_P(GamePatchesTest, EachSiteJumpsToItsExactStub) {
    const BuildSites& build = GetParam();
    const struct {
        const char* name;
        const MidHook& hook;
        std::uint32_t site;
        std::uint32_t length;
        std::vector<std::uint8_t> stub;
    } cases[] = {
        {"pause", unpauseHook, build.pause, 11, PauseStateStub(AddressOf(&PausedTrue), 1, build.pause + 11)},
        {"resume", pauseHook, build.resume, 11,
         PauseStateStub(AddressOf(&PausedFalse), 0, build.resume + 11)},
        {"voice line", dareHook, build.voiceLine, 5, VoiceLineStub(build.voiceLine + 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.hook.address, c.site);
        EXPECT_EQ(c.hook.length, c.length);
        EXPECT_EQ(c.hook.returnAddress, c.site + c.length);
        const std::uint8_t* stub = c.hook.generator->getCode();
        EXPECT_EQ(std::vector<std::uint8_t>(stub, stub + c.hook.generator->getSize()), c.stub);

        std::vector<std::uint8_t> site = {0xE9};
        AppendWord(site, AddressOf(stub) - (c.site + 5));
        site.insert(site.end(), c.length - 5, 0x90);
        site.push_back(kRet);
        EXPECT_EQ(BytesAt(c.site, c.length + 1), site);
        // Patching must leave the site's page read-and-execute again.
        EXPECT_EQ(ProtectionAt(c.site), static_cast<DWORD>(PAGE_EXECUTE_READ));
    }
}

TEST_P(GamePatchesTest, VoiceLineSiteQueuesEsiAndChangesOnlyEax) {
    const BuildSites& build = GetParam();
    while (!g_AudioQueue.empty()) g_AudioQueue.pop();

    // 0 and 0xFFFFFFFF test the ends of the id range, and 7 an ordinary value.
    const std::uint32_t ids[] = {0, 7, 0xFFFFFFFF};
    for (std::uint32_t id : ids) {
        SCOPED_TRACE(id);
        // Bit 1 of EFLAGS always reads as 1; the status flags are set for two ids and clear for 7,
        // so both states must come back unchanged.
        const std::uint32_t flags = 0x2 | (id == 7 ? 0 : kStatusFlags);
        const SiteRegisters in{0xA1A1A1A1, 0xB2B2B2B2, 0xC3C3C3C3, 0xD4D4D4D4, id,
                               0xE5E5E5E5, 0xF6F6F6F6, flags,      0};
        SiteRegisters out{};
        CallSite(&in, &out, build.voiceLine);
        // The stub goes back through EAX holding site+5, which is why EAX is left out of
        // ExpectSameHostState.
        EXPECT_EQ(out.eax, build.voiceLine + 5);
        ExpectSameHostState(out, in);
    }
    // The ids must come out in the order the sites ran, and nothing else may be queued.
    for (std::uint32_t id : ids) EXPECT_EQ(g_AudioQueue.pop(), id);
    EXPECT_TRUE(g_AudioQueue.empty());
}

// The patched pause and resume sites must leave the host exactly as its own
// code would (run from a copy elsewhere), EAX aside, and track the pause.
TEST_P(GamePatchesTest, PauseAndResumeSitesActLikeHostCodeAndTrackPause) {
    const BuildSites& build = GetParam();
    // A separate page holds copies of the host code, so the unpatched behaviour can be run as a
    // reference beside the patched site.
    auto* copies =
        static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(copies, nullptr);
    const auto copyBase = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(copies));

    const struct {
        const char* name;
        std::uint32_t site;
        std::uint32_t hostCopy;
        bool paused;
    } sites[] = {
        {"pause", build.pause, copyBase, true},
        {"resume", build.resume, copyBase + 64, false},
    };
    // The two copies sit 64 bytes apart within that page.
    WriteCode(copyBase, PauseStateHostCode(1));
    WriteCode(copyBase + 64, PauseStateHostCode(0));

    std::uint8_t object[16] = {};
    // object and state are handed to the site as the fifth and sixth register values. object[8] is
    // the byte the host code writes, and state[0x6C / 4] is the word it compares with 0. state
    // holds 29 words, so offset 0x6C lies inside it.
    std::uint32_t state[0x70 / 4 + 1] = {};
    for (const auto& s : sites) {
        // Only 0 makes the comparison set ZF; the other values must leave it clear, as checked
        // below.
        for (std::uint32_t value : {0u, 1u, 0x80000000u, 0xFFu}) {
            SCOPED_TRACE(testing::Message() << s.name << " " << std::hex << value);
            state[0x6C / 4] = value;
            const SiteRegisters in{0xA1A1A1A1,
                                   0xB2B2B2B2,
                                   0xC3C3C3C3,
                                   0xD4D4D4D4,
                                   static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(state)),
                                   static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(object)),
                                   0xF6F6F6F6,
                                   0x2 | (value == 1 ? 0 : kStatusFlags),
                                   0};

            // Preset to 0xAA so that a run which fails to write the byte is caught.
            object[8] = 0xAA;
            SiteRegisters host{};
            CallSite(&in, &host, s.hostCopy);
            const std::uint8_t hostByte = object[8];

            object[8] = 0xAA;
            // gamePaused is set to the opposite state first, so the final check proves the site
            // itself changed it.
            if (s.paused)
                PausedFalse();
            else
                PausedTrue();
            SiteRegisters out{};
            CallSite(&in, &out, s.site);

            // The stub returns through EAX holding site+11.
            EXPECT_EQ(out.eax, s.site + 11);
            ExpectSameHostState(out, host);
            EXPECT_EQ((out.eflags & 0x40) != 0, value == 0);  // ZF of the comparison with 0
            EXPECT_EQ(object[8], hostByte);
            EXPECT_EQ(object[8], s.paused ? 1 : 0);
            EXPECT_EQ(gamePaused.load(), s.paused);
        }
    }
    VirtualFree(copies, 0, MEM_RELEASE);
}

INSTANTIATE_TEST_SUITE_P(BothBuilds, GamePatchesTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& buildParam) {
                             // Names the instances after the build each version selects.
                             return buildParam.param.version == 0 ? "Direct3D9" : "Direct3D10";
                         });

TEST(GamePatches, HookThatCannotBePlacedIsReportedAndTheRestAreTried) {
    g_version = 2;  // every site resolves to address 0, which cannot be made writable
    testing::internal::CaptureStdout();
    // Each failure is printed as one line, and applyASMPatches goes on to the next hook instead of
    // throwing.
    EXPECT_NO_THROW(applyASMPatches());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ASMHooks] pause hook not installed: can't make the site writable\n"
              "[ASMHooks] resume hook not installed: can't make the site writable\n"
              "[ASMHooks] voice-line hook not installed: can't make the site writable\n");
}

}  // namespace
