// The voice-line log that translators read (and orvanta-check --heard parses).
#include "core/voice_line_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/path_utf8.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(VoiceLineLog, LineFormat) {
    struct Case {
        nanoseconds sinceStart;
        unsigned int id;
        bool hadSubtitle;
        const char* line;
    };
    for (const Case& c : {
             Case{nanoseconds(0), 0x1a000123, true, "0.000 0x1a000123 subtitle\n"},
             Case{nanoseconds(1999999), 0x00000001, false, "0.001 0x00000001 missing\n"},
             Case{milliseconds(83724051), 0xffffffff, true, "83724.051 0xffffffff subtitle\n"},
             Case{nanoseconds(-5), 0xabc, false, "0.000 0x00000abc missing\n"},
         })
        EXPECT_EQ(heardLine(c.sinceStart, c.id, c.hadSubtitle), c.line);
}

// A game may switch to a locale whose decimal separator is a comma.
TEST(VoiceLineLog, LineFormatIgnoresTheLocale) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "German") ||
                          std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    const std::string line = heardLine(milliseconds(1500), 0x10, true);
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma on this system";
    EXPECT_EQ(line, "1.500 0x00000010 subtitle\n");
}

class VoiceLineLogFile : public testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("orvanta-voicelines-" +
                  std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        file = utf8FromPath(folder / "Orvanta-voicelines.log");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string contents() const {
        std::ifstream in(folder / "Orvanta-voicelines.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path folder;
    std::string file;
};

TEST_F(VoiceLineLogFile, AppendsEachLineAtOnceAndKeepsEarlierSessions) {
    std::ofstream(folder / "Orvanta-voicelines.log", std::ios::binary) << "12.000 0x00000001 subtitle\n";
    VoiceLineLog log(file);
    EXPECT_TRUE(log.write(milliseconds(250), 0x2, false));
    EXPECT_EQ(contents(), "12.000 0x00000001 subtitle\n0.250 0x00000002 missing\n") << "flushed per line";
    log.close();
    EXPECT_TRUE(log.write(milliseconds(1250), 0x3, true));
    EXPECT_EQ(contents(),
              "12.000 0x00000001 subtitle\n0.250 0x00000002 missing\n1.250 0x00000003 subtitle\n");
}

// The player is told why, in the C runtime's words, until logging is switched off.
TEST_F(VoiceLineLogFile, SaysWhyALineCouldNotBeWritten) {
    std::filesystem::create_directory(folder / "Orvanta-voicelines.log");
    std::vector<std::string> places = {file};
#ifndef _WIN32
    places.push_back("/dev/full");  // opens, but every write finds the disk full
#endif
    for (const std::string& place : places) {
        VoiceLineLog log(place);
        EXPECT_EQ(log.problem(), "");
        EXPECT_FALSE(log.write(milliseconds(1), 0x1, true)) << place;
        EXPECT_NE(log.problem(), "") << place;
        EXPECT_FALSE(log.write(milliseconds(2), 0x2, true)) << place;
        EXPECT_NE(log.problem(), "") << place;
        log.close();
        EXPECT_EQ(log.problem(), "") << place;
    }
}

TEST_F(VoiceLineLogFile, AFolderThatCannotBeWrittenLosesOnlyTheLog) {
    VoiceLineLog log(utf8FromPath(folder / "no-such-folder" / "Orvanta-voicelines.log"));
    EXPECT_FALSE(log.write(milliseconds(1), 0x1, true));
    EXPECT_FALSE(log.write(milliseconds(2), 0x2, true));
    log.setPath(file);
    EXPECT_TRUE(log.write(milliseconds(3), 0x3, true));
    EXPECT_EQ(contents(), "0.003 0x00000003 subtitle\n");
}

}  // namespace
