// Proves the Win32 API works for real under Wine: generated code is made
// executable with VirtualProtect and called.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

TEST(Win32Smoke, GeneratedCodeRunsAfterVirtualProtect) {
    void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_NE(page, nullptr);
    // mov eax, 0x2A; ret
    const unsigned char code[] = {0xB8, 0x2A, 0x00, 0x00, 0x00, 0xC3};
    std::memcpy(page, code, sizeof code);
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(page, 4096, PAGE_EXECUTE_READ, &old));
    EXPECT_EQ(old, static_cast<DWORD>(PAGE_READWRITE));
    FlushInstructionCache(GetCurrentProcess(), page, sizeof code);
    auto fn = reinterpret_cast<int (*)()>(page);
    EXPECT_EQ(fn(), 42);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(page, &info, sizeof info), 0u);
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
    VirtualFree(page, 0, MEM_RELEASE);
}
