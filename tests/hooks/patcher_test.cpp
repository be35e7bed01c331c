/*
 * Checks that Unprotect_internal and Protect_internal, used on two adjacent pages with different
 * protections, each hand back their own page's protection, and that the bytes written while a page
 * was open stay in place.
 */
#include "hooks/patcher.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr SIZE_T kPage = 4096;

DWORD ProtectionAt(const void* address) {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(address, &info, sizeof info);
    return info.Protect;
}

TEST(CodePatcher, EachBracketRestoresItsOwnRangesProtection) {
    auto* pages = static_cast<std::uint8_t*>(
        VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    std::uint8_t* code = pages;
    std::uint8_t* data = pages + kPage;
    DWORD previous;
    VirtualProtect(code, kPage, PAGE_EXECUTE_READ, &previous);
    VirtualProtect(data, kPage, PAGE_READONLY, &previous);

    // The code page must become writable while keeping execute, as the next check shows.
    ASSERT_TRUE(Unprotect_internal(code + 16, 5));
    EXPECT_EQ(ProtectionAt(code), static_cast<DWORD>(PAGE_EXECUTE_READWRITE));
    code[16] = 0xE9;
    EXPECT_TRUE(Protect_internal(code + 16, 5));

    ASSERT_TRUE(Unprotect_internal(data + 16, 6));
    data[16] = 0x90;
    EXPECT_TRUE(Protect_internal(data + 16, 6));

    // Both pages are checked only after both brackets, so any protection saved by the first
    // bracket and overwritten by the second would show here.
    EXPECT_EQ(ProtectionAt(code), static_cast<DWORD>(PAGE_EXECUTE_READ));
    EXPECT_EQ(ProtectionAt(data), static_cast<DWORD>(PAGE_READONLY));
    EXPECT_EQ(code[16], 0xE9);
    EXPECT_EQ(data[16], 0x90);
    VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace
