// orvanta-check as a program: its output forms, summary and exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../overlay/test_fonts.h"
#include "overlay/line_layout.h"
#include "overlay/paragraph_typesetter.h"
#include "overlay/shaping_font.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "subtitle_checker.h"

namespace {

class CheckerProgram : public testing::Test {
protected:
    // Each test gets its own folder in the temporary directory, named after the test, so tests of
    // this fixture never share files; TearDown deletes the folder and everything in it.
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() /
            ("orvanta_check_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Binary mode writes the bytes exactly, with no line-end translation on Windows. The temporary
    // stream is flushed and closed at the end of the statement, so the file is complete before its
    // path is handed to the checker.
    std::string write(const char* name, const std::string& bytes) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Both streams are emptied first so each assertion sees only this run's output. The arguments
    // are taken by value, so callers can pass a braced list.
    int run(std::vector<std::string> arguments) {
        out.clear();
        err.clear();
        return runCheck(arguments, out, err);
    }

    std::filesystem::path folder;
    std::string out, err;
};

TEST_F(CheckerProgram, ExitStatusFollowsTheWorstFinding) {
    const std::string clean = write("clean.json", "{\"0x1a000001\": \"<duration=2>Hi\"}");
    const std::string warned = write("warned.json", "{\"0x1a000001\": \"<duration=2><i>Hi</i>\"}");
    const std::string broken = write("broken.json", "{\"0x1A000001\": \"<duration=2>Hi\"}");

    EXPECT_EQ(run({clean}), 0);
    EXPECT_EQ(out, clean + ": 1 entry, basic text mode: 0 errors, 0 warnings, 0 notes\n");
    EXPECT_EQ(run({warned}), 0);
    // The same warning becomes an error under --warnings-as-errors. Column 29 is the "<" of "<i>":
    // "{" 1, quote 2, key 3 to 12, quote 13, colon 14, space 15, quote 16, "<duration=2>" 17 to
    // 28.
    EXPECT_EQ(run({"--warnings-as-errors", warned}), 1);
    EXPECT_NE(out.find(warned + ":1:29: error: \"<i>\" is not a tag the plug-in knows: it is drawn as text "
                                "[unknown-tag]\n"),
              std::string::npos)
        << out;
    // Two errors: "<i>" and "</i>" are each an unknown tag.
    EXPECT_NE(out.find("2 errors, 0 warnings"), std::string::npos) << out;
    EXPECT_EQ(run({broken}), 1);
    EXPECT_NE(out.find(broken + ":1:2: error: "), std::string::npos) << out;
    // Findings in text form go to standard output only.
    EXPECT_TRUE(err.empty());
}

// Usage mistakes and files that cannot be read exit with 2 and put a message beginning
// "orvanta-check: " on standard error.
TEST_F(CheckerProgram, UsageAndFileErrorsExitWithTwo) {
    const std::string clean = write("clean.json", "{}");
    // The cases, in order: no arguments, an unknown option, two input files, an unknown format, a
    // display with one number where WIDTHxHEIGHT is used elsewhere, a zero scale, a line count
    // that is not a number, a missing input, a missing heard log, a missing font, and --glyphs
    // without --font.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--no-such-option", clean},
        {clean, clean},
        {"--format=xml", clean},
        {"--display=1920", clean},
        {"--scale=0", clean},
        {"--max-lines=two", clean},
        {(folder / "missing.json").string()},
        {"--heard=" + (folder / "missing.log").string(), clean},
        {"--font=" + (folder / "missing.ttf").string(), clean},
        {"--glyphs", clean},
    };
    for (const std::vector<std::string>& arguments : bad) {
        // An empty argument list has no back() to print, so it is labelled "(none)".
        EXPECT_EQ(run(arguments), 2) << (arguments.empty() ? "(none)" : arguments.back());
        EXPECT_NE(err.find("orvanta-check: "), std::string::npos);
    }
    // --help is no error: status 0, usage on standard output.
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.find("usage: orvanta-check"), std::string::npos);
}

// A default RunResult, with finished false and status -1, is what the watchdog returns for a run
// it stopped waiting for.
struct RunResult {
    bool finished = false;
    int status = -1;
    std::string out, err;
};

// Runs the checker on a thread of its own and gives up waiting after a
// minute: an input that blocks or never ends fails the test instead of
// hanging it.
RunResult runWithWatchdog(std::vector<std::string> arguments) {
    // The thread is detached and can outlive this function after a timeout, so the result and the
    // promise are shared: the thread keeps them alive while it still writes to them.
    auto result = std::make_shared<RunResult>();
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // The arguments move into the lambda so the thread owns its own copy.
    std::thread([arguments = std::move(arguments), result, done] {
        result->status = runCheck(arguments, result->out, result->err);
        done->set_value();
    }).detach();
    // On timeout the thread is left running; the caller only learns that it did not finish.
    if (finished.wait_for(std::chrono::minutes(1)) != std::future_status::ready) return RunResult{};
    // Read only after the future is ready: set_value happens after the thread's writes, so the
    // copy sees the final status and output.
    RunResult copy = *result;
    copy.finished = true;
    return copy;
}

// Each input ends the checker with its exit status and a reason: no input
// blocks it, runs it for minutes or throws out of it.
TEST_F(CheckerProgram, InputsItCannotOrNeedNotRead) {
    // Three kinds of readable input: an empty file, braces holding no pair, and a clean one-entry
    // file used beside --heard and --font.
    const std::string empty = write("empty.json", "");
    const std::string braces = write("braces.json", "{ {}\n}");
    const std::string clean = write("clean.json", "{\"0x1a000001\": \"<duration=2>Hi\"}");
    const std::filesystem::path large = folder / "large.json";
    const std::filesystem::path largeFont = folder / "large.ttf";
    // Sparse: as large as they say, with no disk space used.
    std::ofstream(large, std::ios::binary).close();
    // 256 × 1024 × 1024 + 1 bytes: one byte over the 256 MB limit the message names.
    std::filesystem::resize_file(large, std::uintmax_t{256} * 1024 * 1024 + 1);
    std::ofstream(largeFont, std::ios::binary).close();
    // One byte over the 64 MB font limit.
    std::filesystem::resize_file(largeFont, std::uintmax_t{64} * 1024 * 1024 + 1);

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string says;  // on standard error, or in the report
    };
    // Status 2 for files refused before reading (wrong type or too large); status 1 for files read
    // that hold no entry, an error finding.
    std::vector<Case> cases = {
        {{folder.string()}, 2, ": not a regular file"},
        {{large.string()}, 2, ": larger than the limit of 256 MB"},
        {{"--heard=" + large.string(), clean}, 2, ": larger than the limit of 256 MB"},
        {{"--font=" + largeFont.string(), clean}, 2, ": larger than the limit of 64 MB"},
        {{empty}, 1, "the file holds no entry"},
        {{braces}, 1, "[no-entry]"},
    };
#ifdef _WIN32
    // Windows device names such as NUL and COM1 are devices whatever folder or extension they
    // carry, so these paths are no regular files.
    cases.push_back({{"Z:\\dev\\zero"}, 2, ": not a regular file"});
    cases.push_back({{(folder / "nul.json").string()}, 2, ": not a regular file"});
    cases.push_back({{"--font=" + (folder / "COM1.ttf").string(), clean}, 2, ": not a regular file"});
#else
    const std::string fifo = (folder / "fifo.json").string();
    // A reader that opened this FIFO would block; the watchdog turns that into a failed case.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // no writer ever opens it
    cases.push_back({{fifo}, 2, ": not a regular file"});
    // /dev/zero is a character device that never reaches end of file, for the subtitle file and
    // for the heard log alike.
    cases.push_back({{"/dev/zero"}, 2, ": not a regular file"});
    cases.push_back({{"--heard=/dev/zero", clean}, 2, ": not a regular file"});
#endif
    for (const Case& c : cases) {
        const RunResult result = runWithWatchdog(c.arguments);
        // ASSERT stops at the first hang: the stuck thread keeps running, and further cases would
        // only add more.
        ASSERT_TRUE(result.finished) << c.arguments.back() << ": still running after a minute";
        EXPECT_EQ(result.status, c.status) << c.arguments.back();
        // File errors are on standard error and findings in the report, so both are searched.
        EXPECT_NE((result.err + result.out).find(c.says), std::string::npos) << c.arguments.back() << "\n"
                                                                             << result.err << result.out;
        if (c.status == 2) {
            // rfind with position 0 is a prefix test: the message must start the error output.
            // Refused files print no report at all.
            EXPECT_EQ(result.err.rfind("orvanta-check: cannot read ", 0), 0u) << result.err;
            EXPECT_EQ(result.out, "");
        }
    }
}

// Column 17 is the first character of the text, "S": the value's quote is column 16. A note leaves
// the exit status at 0.
TEST_F(CheckerProgram, JsonFormatIsAnArrayOfTheSameFindings) {
    const std::string file = write("f.json", "{\"0x1a000001\": \"Say \\\"hi\\\"\\n\"}");
    EXPECT_EQ(run({"--format=json", file}), 0);
    // Backslashes are doubled so the expected string matches the path as the JSON report writes
    // it.
    std::string escapedFile;  // a Windows path's backslashes are escaped in JSON
    for (const char c : file) escapedFile += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_EQ(
        out,
        "[\n  {\"file\": \"" + escapedFile +
            "\", \"line\": 1, \"column\": 17, \"severity\": \"note\", \"message\": \"no duration tag: the "
            "plug-in shows this line for 1.5 s (each segment's wait, or max(1.5 s, characters / 15) for "
            "a segment without one)\", \"rule\": \"no-duration\"}\n]\n");
    const std::string clean = write("clean.json", "{\"0x1a000001\": \"<duration=2>Hi\"}");
    EXPECT_EQ(run({"--format=json", clean}), 0);
    // A file without findings still prints an array: empty, with a line end.
    EXPECT_EQ(out, "[]\n");
}

// With --visual, standard output holds each drawn line as key, tab, text; the "\n" in the first
// entry makes two lines under the same key. The second entry has no duration, so a no-duration
// note shows up on standard error.
TEST_F(CheckerProgram, VisualLinesOnStandardOutputFindingsOnStandardError) {
    const std::string file =
        write("v.json", "{\"0x1a000001\": \"<duration=2>One\\nTwo\", \"0x1a000002\": \"Three\"}");
    EXPECT_EQ(run({"--visual", file}), 0);
    EXPECT_EQ(out, "0x1a000001\tOne\n0x1a000001\tTwo\n0x1a000002\tThree\n");
    EXPECT_NE(err.find("[no-duration]"), std::string::npos) << err;
}

// The expected output is built with the same typesetter: each line typeset as Arabic and laid out
// whole, from 0 to its size, then formatted as glyphs. The three lines are the two on either side
// of the "\n" and the segment after the wait.
TEST_F(CheckerProgram, GlyphsAsHbShapePrintsThemAndHowTheFontJoinsArabic) {
    const std::string naskh = testFontPath(kNaskh), withoutLayout = testFontPath(kNaskhWithoutLayout);
    ShapingFont font;
    std::string problem;
    // The font comes from the setup script; without it the test is skipped, not failed.
    if (!font.load(readWholeFile(naskh), problem))
        GTEST_SKIP() << naskh << " is missing: run scripts/setup.sh";
    // بك 25 on two lines, then a second segment.
    const std::string file =
        write("g.json",
              "{\"orvanta:text-order\": \"unicode\",\n\"0x1a000001\": "
              "\"<duration=4>\\u0628\\u0643 25\\n\\u0644\\u0627<wait=2>\\u0645\\u0646\"}");
    std::string expected;
    for (const char* line : {"\u0628\u0643 25", "\u0644\u0627", "\u0645\u0646"}) {
        const ShapedParagraph paragraph = typesetParagraph(font, line, "ar");
        expected +=
            "0x1a000001\t" + formatGlyphs(layoutLine(paragraph, 0, paragraph.text.size()).glyphs) + "\n";
    }
    // With --glyphs the glyphs go to standard output and the findings, such as the font-shaping
    // note, to standard error.
    EXPECT_EQ(run({"--glyphs", "--font=" + naskh, file}), 0);
    EXPECT_EQ(out, expected);
    EXPECT_NE(
        err.find(naskh + ":1:1: note: the Unicode text mode shapes Arabic script with this font's OpenType "
                         "Arabic tables [font-shaping]"),
        std::string::npos)
        << err;

    // Without --glyphs the findings are on standard output again; a font lacking OpenType Arabic
    // tables gets the presentation-forms note instead.
    EXPECT_EQ(run({"--font=" + withoutLayout, file}), 0);
    EXPECT_NE(
        out.find(withoutLayout + ":1:1: note: this font has no OpenType Arabic tables: the Unicode text "
                                 "mode shapes Arabic script through the presentation forms"),
        std::string::npos)
        << out;
}

TEST_F(CheckerProgram, DamagedFontIsAnErrorAndTheRestIsStillChecked) {
    const std::string file = write("f.json", "{\"0x1a000001\": \"<duration=2>Hi\"}");
    const std::string font = write("subtitles.ttf", "");
    EXPECT_EQ(run({"--font=" + font, file}), 1);
    EXPECT_NE(out.find(font + ":1:1: error: this font cannot be used ("), std::string::npos) << out;
    EXPECT_NE(out.find("[font-file]"), std::string::npos) << out;
}

TEST_F(CheckerProgram, HeardLogFindingsNameTheLogFile) {
    const std::string file = write("f.json", "{\"0x1a000001\": \"<duration=2>Hi\"}");
    // Column 8 is where the voice line's id starts: "12.345" is six characters, then a space.
    const std::string log = write("Orvanta-voicelines.log", "12.345 0x1a000123 missing\n");
    // The missing-subtitle finding is a warning, so the exit status stays 0.
    EXPECT_EQ(run({"--heard=" + log, file}), 0);
    EXPECT_NE(
        out.find(log + ":1:8: warning: voice line 0x1a000123 was heard in the game and has no subtitle"),
        std::string::npos)
        << out;
}

}  // namespace
