// Loading subtitles.json: the file's bytes, the forgiving scanner and the log lines.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "subtitles/subtitle_core.h"

namespace {

using Table = std::map<std::string, std::string>;

// Paths sit under ORVANTA_TEST_DATA_DIR. fixture("") yields the subtitles directory itself, which
// UnreadablePathsFail uses.
std::string fixture(const char* name) { return std::string(ORVANTA_TEST_DATA_DIR) + "/subtitles/" + name; }

// Copying into a std::map gives a key-ordered table that compares and prints the same whatever
// order entries iterates in.
Table sorted(const SubtitleEngine& engine) { return Table(engine.entries.begin(), engine.entries.end()); }

// count is what scan returns. It can exceed the stored entries, because a repeated key is counted
// once per pair but stored once.
struct ScanCase {
    const char* name;
    std::string bytes;
    Table entries;
    std::size_t count;
};

// Worked case, nesting: the value of a is unquoted, so it runs from the brace to the first comma,
// and then c and d are read as plain pairs, three in all. A key with no colon after it, or with
// nothing after it, is neither stored nor counted.
const std::vector<ScanCase> kScanCases = {
    {"two pairs",
     R"({"0x00000001": "one", "0x00000002": "two"})",
     {{"0x00000001", "one"}, {"0x00000002", "two"}},
     2},
    {"same key twice keeps the second value and counts both",
     R"({"0x00000001": "old", "0x00000001": "new"})",
     {{"0x00000001", "new"}},
     2},
    {"empty key is dropped and not counted",
     R"({"": "lost", "0x00000002": "kept"})",
     {{"0x00000002", "kept"}},
     1},
    {"upper-case key is stored as written", R"({"0x1A000123": "x"})", {{"0x1A000123", "x"}}, 1},
    {"escapes", R"({"k": "a\"b\\c\/d\ne\tf\u0041\q"})", {{"k", "a\"b\\c/d\ne\tfAq"}}, 1},
    {"escaped quote and backslash in a key", R"({"a\"\\": "v"})", {{"a\"\\", "v"}}, 1},
    {"control bytes and line ends inside quotes stay", "{\"k\": \"a\r\n\x01z\"}", {{"k", "a\r\n\x01z"}}, 1},
    {"unquoted value runs to the comma, spaces kept",
     "{\"a\": 12 ,\"b\":true}",
     {{"a", "12 "}, {"b", "true"}},
     2},
    {"unquoted value at the end of the text", "\"a\": 12", {{"a", "12"}}, 1},
    {"vertical tab and form feed are white space", "{\"a\":\v\f5}", {{"a", "5"}}, 1},
    {"a no-break space byte is not white space", "{\"a\": \xA0 5}", {{"a", "\xA0 5"}}, 1},
    {"bytes between the quotes and the colon are stepped over", R"({"a" junk : "v"})", {{"a", "v"}}, 1},
    {"nesting is not recognised",
     R"({"a": {"b": "x", "c": "y"}, "d": "z"})",
     {{"a", "{\"b\": \"x\""}, {"c", "y"}, {"d", "z"}},
     3},
    {"array brackets and stray bytes are skipped", "[x; {\"a\":\"v\"}]", {{"a", "v"}}, 1},
    {"only white space and braces", " {\n\t}\r\n ", {}, 0},
    {"cut inside a key loses only that key", R"({"a": "1", "b)", {{"a", "1"}}, 1},
    {"cut inside a value keeps it up to the cut", R"({"a": "1", "b": "par)", {{"a", "1"}, {"b", "par"}}, 2},
    {"a backslash ending the text stands for itself", "{\"a\": \"x\\", {{"a", "x\\"}}, 1},
    {"a key without a colon stops the scan", R"({"a": "1", "b" "c"})", {{"a", "1"}}, 1},
    {"a colon at the very end gives an empty value", R"({"a":)", {{"a", ""}}, 1},
    {"white space after the colon up to the end gives an empty value", "{\"a\": \n ", {{"a", ""}}, 1},
    {"a key at the very end is not stored", R"({"a")", {}, 0},
    {"a quoted value followed by junk skips to the next comma",
     R"({"a": "1" junk "x": "y", "b": "2"})",
     {{"a", "1"}, {"b", "2"}},
     2},
};

// Found by argument-dependent lookup, so gtest prints the case's name instead of its bytes in
// failure output.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ScanTest : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, StoresWhatTheRulesYield) {
    SubtitleEngine engine;
    EXPECT_EQ(engine.scan(GetParam().bytes), GetParam().count);
    EXPECT_EQ(sorted(engine), GetParam().entries);
}

// No name generator is given, so the cases are numbered; PrintTo identifies them in failures.
INSTANTIATE_TEST_SUITE_P(Scanner, ScanTest, testing::ValuesIn(kScanCases));

struct EscapeCase {
    const char* written;  // between the value's quotes
    const char* stored;
};

// JSON's escapes, as json.dump writes them; any other backslash sequence keeps
// the byte after the backslash.
const std::vector<EscapeCase> kEscapeCases = {
    {R"(\u0645\u0631)", "\xd9\x85\xd8\xb1"},
    {R"(\u00e9\u20AC)", "\xc3\xa9\xe2\x82\xac"},
    {R"(\ud83d\ude00)", "\xf0\x9f\x98\x80"},
    {R"(\uD83D\uDE00!)", "\xf0\x9f\x98\x80!"},
    {R"(\ud83d)", "\xef\xbf\xbd"},
    {R"(\ud83dx)", "\xef\xbf\xbdx"},
    {R"(\ud83d\u0041)",
     "\xef\xbf\xbd"
     "A"},
    {R"(\ud83d\ud83d\ude00)", "\xef\xbf\xbd\xf0\x9f\x98\x80"},
    {R"(\ude00a)",
     "\xef\xbf\xbd"
     "a"},
    {R"(\u12)", "\xef\xbf\xbd"},
    {R"(\u12G4)", "\xef\xbf\xbdG4"},
    {R"(\u)", "\xef\xbf\xbd"},
    {R"(\b\f\r\t\n)", "\b\f\r\t\n"},
    {R"(\/\\\")", "/\\\""},
    {R"(\q\U0041\x41\')", "qU0041x41'"},
};

// Each escape is wrapped as the sole value of key k in a fresh engine, so nothing else in the text
// can affect the stored bytes.
TEST(SubtitleScan, DecodesJsonEscapes) {
    for (const EscapeCase& c : kEscapeCases) {
        SubtitleEngine engine;
        engine.scan(std::string("{\"k\": \"") + c.written + "\"}");
        EXPECT_EQ(engine.entries["k"], c.stored) << c.written;
    }
}

// The expected string is built with an explicit length of 3, since a zero byte would end a plain C
// string.
TEST(SubtitleScan, EscapedZeroIsKept) {
    SubtitleEngine engine;
    engine.scan(R"({"k": "a\u0000b"})");
    EXPECT_EQ(engine.entries["k"], std::string("a\0b", 3));
}

// The key's escape is decoded before storing, so the entry lands under the same spelling as an
// unescaped key.
TEST(SubtitleScan, EscapesInKeysAreDecodedToo) {
    SubtitleEngine engine;
    engine.scan(R"({"\u0030x1a000123": "x"})");
    EXPECT_EQ(sorted(engine), (Table{{"0x1a000123", "x"}}));
}

TEST(SubtitleScan, WhiteSpaceIsTheCLocaleIsspace) {
    // A byte is white space exactly when it can stand between a colon and an
    // unquoted value without becoming part of it.
    for (int byte = 0; byte < 256; ++byte) {
        // These three bytes end or delimit a value, so putting them after the colon would test the
        // scanner's structure rather than its white space.
        if (byte == '"' || byte == ',' || byte == '}') continue;
        SubtitleEngine engine;
        // No braces are needed: a white-space byte is skipped and the value is exactly v, while
        // any other byte starts the value and makes it longer.
        engine.scan(std::string("\"k\":") + static_cast<char>(byte) + "v");
        const bool skipped = engine.entries["k"] == "v";
        // std::isspace in the program's default C locale is the reference, and there bytes 128 to
        // 255 are never white space.
        EXPECT_EQ(skipped, std::isspace(byte) != 0) << "byte " << byte;
    }
}

TEST(SubtitleLoad, TwoPairsFromAFile) {
    SubtitleEngine engine;
    // load writes one log line to standard output, captured here so it can be compared exactly.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(engine.load(fixture("two_pairs.json")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[SubtitleEngine] LOAD complete: 2 entries\n");
    EXPECT_EQ(sorted(engine), (Table{{"0x1a000123", "<duration=4>Hello there.<wait=1.5>Follow me."},
                                     {"0x2a000124", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"}}));
}

TEST(SubtitleLoad, ByteOrderMarkChangesNothing) {
    SubtitleEngine plain, marked;
    testing::internal::CaptureStdout();
    plain.load(fixture("two_pairs.json"));
    marked.load(fixture("bom.json"));
    // The log lines are captured and discarded so that only the tables are compared.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sorted(marked), sorted(plain));
}

TEST(SubtitleLoad, LineEndsAreReadAsRawBytes) {
    // An unquoted value keeps its line end, CR and LF alike.
    SubtitleEngine engine;
    testing::internal::CaptureStdout();
    engine.load(fixture("number_crlf.json"));
    testing::internal::GetCapturedStdout();
    // The unquoted value keeps both the CR and the LF after 42, with neither dropped nor merged.
    EXPECT_EQ(sorted(engine), (Table{{"0x00000001", "42\r\n"}}));
}

TEST(SubtitleLoad, CommentLineIsTakenAsAKey) {
    // The comment's quoted word takes the next pair's value; that pair loses its key.
    SubtitleEngine engine;
    testing::internal::CaptureStdout();
    engine.load(fixture("comment_line.json"));
    // The count matches the two stored entries; the pair whose key was lost adds nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[SubtitleEngine] LOAD complete: 2 entries\n");
    EXPECT_EQ(sorted(engine), (Table{{"note", "first"}, {"0x00000002", "second"}}));
}

TEST(SubtitleLoad, CutFiles) {
    SubtitleEngine inValue, inKey;
    testing::internal::CaptureStdout();
    inValue.load(fixture("cut_in_value.json"));
    inKey.load(fixture("cut_in_key.json"));
    // Both loads share one capture, so their two log lines appear in load order.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[SubtitleEngine] LOAD complete: 2 entries\n[SubtitleEngine] LOAD complete: 1 entries\n");
    // The cut value keeps its text up to the end of the file, while the pair cut inside its key is
    // dropped entirely.
    EXPECT_EQ(sorted(inValue), (Table{{"0x00000001", "one"}, {"0x00000002", "cut he"}}));
    EXPECT_EQ(sorted(inKey), (Table{{"0x00000001", "one"}}));
}

TEST(SubtitleLoad, EmptyFileLoadsNothing) {
    SubtitleEngine engine;
    testing::internal::CaptureStdout();
    // An empty file is still a successful load and logs a count of 0.
    EXPECT_TRUE(engine.load(fixture("empty.json")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[SubtitleEngine] LOAD complete: 0 entries\n");
    EXPECT_TRUE(engine.entries.empty());
}

TEST(SubtitleLoad, AddsToTheTableWithoutEmptyingIt) {
    SubtitleEngine engine;
    engine.entries["0x1a000123"] = "replaced";
    engine.entries["kept"] = "as it was";
    testing::internal::CaptureStdout();
    engine.load(fixture("two_pairs.json"));
    testing::internal::GetCapturedStdout();
    // Three entries: the file's two keys, one of which overwrites the value replaced, plus kept,
    // which the file does not name.
    EXPECT_EQ(engine.entries.size(), 3u);
    EXPECT_EQ(engine.entries["kept"], "as it was");
    EXPECT_EQ(engine.entries["0x1a000123"], "<duration=4>Hello there.<wait=1.5>Follow me.");
}

TEST(SubtitleLoad, UnreadablePathsFail) {
    // A directory opens for reading on some systems; it fails all the same.
    for (const std::string& path : {fixture("missing.json"), std::string(), fixture("")}) {
        SubtitleEngine engine;
        engine.entries["kept"] = "x";
        testing::internal::CaptureStdout();
        EXPECT_FALSE(engine.load(path)) << path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[SubtitleEngine] FAILED to open file: " + path + "\n");
        // A failed load logs the path and leaves entries as they were.
        EXPECT_EQ(sorted(engine), (Table{{"kept", "x"}}));
    }
}

}  // namespace
