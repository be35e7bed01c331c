// Voice-line identifiers to keys, and which key form a lookup finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "subtitles/subtitle_core.h"

namespace {

// makeKey writes the identifier as 0x and eight lower-case hex digits. makeAltKey gives the same
// key with its top digit replaced by 2, so 0xFFFFFFFF becomes 0x2fffffff. An identifier whose top
// digit is already 2 has one key for both forms.
TEST(SubtitleKeys, OwnAndAlternativeForms) {
    struct Case {
        unsigned int id;
        const char* own;
        const char* alt;
    };
    for (const Case& c : std::vector<Case>{{0x00000000u, "0x00000000", "0x20000000"},
                                           {0x1A000123u, "0x1a000123", "0x2a000123"},
                                           {0x2ABCDEF0u, "0x2abcdef0", "0x2abcdef0"},
                                           {0xFFFFFFFFu, "0xffffffff", "0x2fffffff"},
                                           {0x0000000Fu, "0x0000000f", "0x2000000f"}}) {
        EXPECT_EQ(SubtitleEngine::makeKey(c.id), c.own) << std::hex << c.id;
        EXPECT_EQ(SubtitleEngine::makeAltKey(c.id), c.alt) << std::hex << c.id;
    }
}

// Each case loads entries into the engine's table, looks up id with getRaw, and expects that text,
// or an empty string where no key matched.
struct LookupCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    unsigned int id;
    std::string expected;
};

// With bit 29 clear, as in 0x1A000123, the alternative key 0x2a000123 is tried before the own key.
// With it set, as in 0x3A000123 or 0xFA000123, the own key comes first. A key that is present but
// holds empty text still ends the search.
const std::vector<LookupCase> kLookupCases = {
    {"bit 29 clear: the alternative key first",
     {{"0x1a000123", "own"}, {"0x2a000123", "alt"}},
     0x1A000123u,
     "alt"},
    {"bit 29 clear: the own key second", {{"0x1a000123", "own"}}, 0x1A000123u, "own"},
    {"bit 29 set: the own key first", {{"0x3a000123", "own"}, {"0x2a000123", "alt"}}, 0x3A000123u, "own"},
    {"bit 29 set: the alternative key second", {{"0x2a000123", "alt"}}, 0xFA000123u, "alt"},
    {"top digit 2: a single key", {{"0x2a000123", "only"}}, 0x2A000123u, "only"},
    {"identifier 0: 0x20000000 first", {{"0x00000000", "own"}, {"0x20000000", "alt"}}, 0u, "alt"},
    {"identifier 0: 0x00000000 second", {{"0x00000000", "own"}}, 0u, "own"},
    {"upper-case keys never match", {{"0x1A000123", "upper"}, {"0x2A000123", "upper"}}, 0x1A000123u, ""},
    {"no entry", {{"0x00000001", "other"}}, 0x00000002u, ""},
    {"an empty text under the first key hides the second",
     {{"0x2a000123", ""}, {"0x1a000123", "own"}},
     0x1A000123u,
     ""},
};

// Names each instance by its description in the test output.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class LookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(LookupTest, FindsTheFirstKeyPresent) {
    SubtitleEngine engine;
    for (const auto& [key, text] : GetParam().entries) engine.entries[key] = text;
    EXPECT_EQ(engine.getRaw(GetParam().id), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(SubtitleLookup, LookupTest, testing::ValuesIn(kLookupCases));

}  // namespace
