/*
 * Tests that DetectVersion sets g_version from two 32-bit words at fixed offsets of the probe
 * page, and that ResolveAddr picks the address that matches g_version. The fixture writes the
 * words under a chosen page protection through WriteCode, and after each test it leaves a zeroed,
 * read-and-execute page and g_version 2.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game_image.h"
#include "hooks/globals.h"

namespace {

// Offsets within the page at kProbePageAddress; the trailing comments give the absolute addresses
// that DetectVersion reads.
constexpr std::uint32_t kDx9ProbeOffset = 0x376;   // 0x401376
constexpr std::uint32_t kDx10ProbeOffset = 0x3DF;  // 0x4013DF
constexpr std::uint32_t kDx9Word = 0x42D6;
constexpr std::uint32_t kDx10Word = 0x428D;

class BuildProbeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The offsets reach the probed addresses only if probePage was linked at
        // kProbePageAddress, so every test stops here otherwise.
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(probePage), kProbePageAddress)
            << "the probe page must be the first page of the code section";
    }
    void TearDown() override {
        SetProbeWords(0, 0, PAGE_EXECUTE_READ);
        g_version = 2;
    }

    static void SetProbeWords(std::uint32_t dx9Word, std::uint32_t dx10Word, DWORD protection) {
        // The whole page is rewritten from zeros, so no word from an earlier case survives into
        // the next.
        std::vector<std::uint8_t> page(sizeof probePage, 0);
        std::memcpy(&page[kDx9ProbeOffset], &dx9Word, 4);
        std::memcpy(&page[kDx10ProbeOffset], &dx10Word, 4);
        WriteCode(kProbePageAddress, page, protection);
    }
};

// From the cases: the result is 0 when the first word matches, whatever the second holds, and 1
// when only the second matches. Swapped words and words that match only in their low 16 bits give
// 2. A read-only page still reads, while no-access and guard pages give 2.
TEST_F(BuildProbeTest, RecognisesBuildOnlyFromReadableProbeWords) {
    const struct {
        std::uint32_t dx9Word, dx10Word;
        DWORD protection;
        int expected;
    } cases[] = {
        {kDx9Word, 0, PAGE_EXECUTE_READ, 0},
        {0, kDx10Word, PAGE_EXECUTE_READ, 1},
        {kDx9Word, kDx10Word, PAGE_EXECUTE_READ, 0},
        {0, 0, PAGE_EXECUTE_READ, 2},
        {kDx10Word, kDx9Word, PAGE_EXECUTE_READ, 2},
        {kDx9Word + 0x10000, kDx10Word + 0x10000, PAGE_EXECUTE_READ, 2},
        {0, kDx10Word, PAGE_READONLY, 1},
        {kDx9Word, kDx10Word, PAGE_NOACCESS, 2},
        {kDx9Word, kDx10Word, PAGE_READONLY | PAGE_GUARD, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.dx9Word << " " << c.dx10Word << " " << c.protection);
        SetProbeWords(c.dx9Word, c.dx10Word, c.protection);
        // Each case starts from the same g_version, so the result depends only on the words and
        // protection just written.
        g_version = 2;
        DetectVersion();
        EXPECT_EQ(g_version, c.expected);
    }
}

TEST(ResolveAddr, PicksTheAddressOfTheDetectedBuild) {
    const struct {
        int version;
        unsigned expected;
    } cases[] = {{0, 0xC77B69}, {1, 0xE4BB29}, {2, 0}};
    for (const auto& c : cases) {
        g_version = c.version;
        EXPECT_EQ(ResolveAddr(0xC77B69, 0xE4BB29), c.expected) << c.version;
    }
    // Put back to 2, the value the fixtures' TearDown also leaves.
    g_version = 2;
}

}  // namespace
