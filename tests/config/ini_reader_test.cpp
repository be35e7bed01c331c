// The INI layer: parsing rules, typed lookups and insertions, the writer, and
// the exact message of every failure.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/ini_reader.h"
#include "test_files.h"

namespace {

// Everything a reader holds, one "[section] name=<value>" line per key in
// sorted order, so a whole parse compares as one string.
std::string dump(const inih::INIReader& ini) {
    std::string out;
    for (const std::string& section : ini.Sections()) {
        const auto keys = ini.Get(section);
        // Copying the keys into a std::map sorts them by name, so the dump does not depend on the
        // order Get returns them in.
        for (const auto& [name, value] : std::map<std::string, std::string>(keys.begin(), keys.end())) {
            out += "[" + section + "] " + name + "=<" + value + ">\n";
        }
    }
    return out;
}

class IniReaderTest : public ::testing::Test {
protected:
    // The dump of the parsed text, or the parse's error message.
    std::string parse(const std::string& text) {
        const std::string path = dir.file("test.ini");
        writeBytes(path, text);
        try {
            // The constructor reads and parses the file and throws std::runtime_error on any
            // failure, so its message becomes the result.
            return dump(inih::INIReader(path));
        } catch (const std::runtime_error& e) {
            return std::string("error: ") + e.what();
        }
    }

    inih::INIReader read(const std::string& text) {
        const std::string path = dir.file("test.ini");
        writeBytes(path, text);
        // Not caught here: a parse error thrown while reading fails the test.
        return inih::INIReader(path);
    }

    TempDir dir;
};

// Returns "no error" when nothing throws, so a missing throw shows as a mismatch against the
// expected message.
template <typename F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    // Any other exception type passes through and fails the test.
    return "no error";
}

struct ParseCase {
    const char* what;
    std::string text;
    std::string expected;
};

TEST_F(IniReaderTest, ParsesLinesByTheRules) {
    // Longer than the 49 bytes a header keeps.
    const std::string name60(60, 'n');
    // An inline ';' comment needs white space before it, so "c=1;c" keeps ";c" while "g = ;c"
    // gives an empty value; '#' starts a comment only at the start of a line. A repeated key is an
    // error unless its earlier value was empty.
    const std::vector<ParseCase> cases = {
        {"comment and blank lines", "; a=1\n# b=2\n\n  \t \n[S]\nk=v\n", "[S] k=<v>\n"},
        {"byte-order mark on the first line", "\xEF\xBB\xBF[S]\nk=v\n", "[S] k=<v>\n"},
        {"byte-order mark on a later line is text", "[S]\n\xEF\xBB\xBFk=v\n", "[S] \xEF\xBB\xBFk=<v>\n"},
        {"inline comments", "[S]\na=1 ;c\nb=1\t; c\nc=1;c\nd=;c\ne=#c\nf=1 #c\ng = ;c\n",
         "[S] a=<1>\n[S] b=<1>\n[S] c=<1;c>\n[S] d=<;c>\n[S] e=<#c>\n[S] f=<1 #c>\n[S] g=<>\n"},
        {"separators and white space", "[S]\n  a  =  one two  \nb:2\nc : x=y:z\nd=\n",
         "[S] a=<one two>\n[S] b=<2>\n[S] c=<x=y:z>\n[S] d=<>\n"},
        {"header forms", "[ S ]\na=1\n[T] trailing words\nb=2\n[U;V]\nc=3\n",
         "[ S ] a=<1>\n[T] b=<2>\n[U;V] c=<3>\n"},
        {"header cut to 49 bytes", "[" + name60 + "]\na=1\n", "[" + name60.substr(0, 49) + "] a=<1>\n"},
        {"keys before any header", "a=1\n[S]\nb=2\n", "[] a=<1>\n[S] b=<2>\n"},
        {"repeated header continues its section", "[S]\na=1\n[T]\nb=2\n[S]\nc=3\n",
         "[S] a=<1>\n[S] c=<3>\n[T] b=<2>\n"},
        {"an empty value may be given again", "[S]\na=\na=2\nb=\n", "[S] a=<2>\n[S] b=<>\n"},
        {"a header without keys makes no section", "[S]\n[T]\na=1\n", "[T] a=<1>\n"},
        {"CR LF line ends", "[S]\r\na=1\r\n", "[S] a=<1>\n"},
        {"names are case-sensitive", "[s]\nA=1\n[S]\na=2\n", "[S] a=<2>\n[s] A=<1>\n"},
        {"line without separator", "[S]\na=1\njunk\nb=2\n", "error: parse error on line no: 3"},
        {"nothing after the first bad line is read", "[S]\nbad\na=1\na=2\n",
         "error: parse error on line no: 2"},
        {"header never closed", "[S\na=1\n", "error: parse error on line no: 1"},
        {"header closed after an inline comment", "[S ;x]\na=1\n", "error: parse error on line no: 1"},
        {"separator after an inline comment", "[S]\na ;b=c\n", "error: parse error on line no: 2"},
        {"duplicate key, also across a repeated header", "[S]\na=1\n[T]\n[S]\na=2\n",
         "error: duplicate key 'a' in section 'S'."},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.expected) << c.what;
}

TEST_F(IniReaderTest, LongLinesGrowTheBufferUpToTheCap) {
    // A 199-byte line, 201 with its line feed and the next line's first byte; the second line,
    // 1002 bytes, needs a bigger buffer.
    const std::string fillsFirstBuffer = "a=" + std::string(197, 'x');  // 199 bytes, then the line feed
    EXPECT_EQ(parse("[S]\n" + fillsFirstBuffer + "\nb=" + std::string(1000, 'y') + "\n"),
              "[S] a=<" + std::string(197, 'x') + ">\n[S] b=<" + std::string(1000, 'y') + ">\n");

    // 2500 bytes each: the first 1999 form a line, the rest the next one, and
    // the buffer keeps its grown size for the second long line.
    const std::string first = "a=" + std::string(1997, 'x') + "b=" + std::string(499, 'y');
    const std::string second = "c=" + std::string(1997, 'z') + "d=" + std::string(499, 'w');
    EXPECT_EQ(parse("[S]\n" + first + "\n" + second + "\n"),
              "[S] a=<" + std::string(1997, 'x') + ">\n[S] b=<" + std::string(499, 'y') + ">\n[S] c=<" +
                  std::string(1997, 'z') + ">\n[S] d=<" + std::string(499, 'w') + ">\n");

    // The rest of a cut line is a line of its own, and line numbers count it.
    EXPECT_EQ(parse("a=" + std::string(2498, 'x') + "\n"), "error: parse error on line no: 2");
    EXPECT_EQ(parse(first + "\nbad\n"), "error: parse error on line no: 3");
}

TEST_F(IniReaderTest, MissingFileIsReported) {
    // The constructor throws when the file does not exist.
    EXPECT_EQ(errorOf([&] { inih::INIReader ini(dir.file("absent.ini")); }), "ini file not found.");
}

TEST_F(IniReaderTest, BoolLookupAcceptsTheTableInAnyCase) {
    const std::vector<std::pair<std::string, bool>> valid = {{"1", true},   {"true", true}, {"YES", true},
                                                             {"On", true},  {"0", false},   {"FALSE", false},
                                                             {"nO", false}, {"off", false}};
    const std::vector<std::pair<std::string, std::string>> invalid = {
        {"2", "'2' is not a valid boolean value."},
        {"Maybe", "'maybe' is not a valid boolean value."},
        {"", "'' is not a valid boolean value."},
    };
    std::string text = "[S]\n";
    for (std::size_t i = 0; i < valid.size(); ++i)
        text += "v" + std::to_string(i) + "=" + valid[i].first + "\n";
    for (std::size_t i = 0; i < invalid.size(); ++i)
        text += "i" + std::to_string(i) + "=" + invalid[i].first + "\n";
    const inih::INIReader ini = read(text);

    for (std::size_t i = 0; i < valid.size(); ++i) {
        EXPECT_EQ(ini.Get<bool>("S", "v" + std::to_string(i)), valid[i].second) << valid[i].first;
    }
    for (std::size_t i = 0; i < invalid.size(); ++i) {
        EXPECT_EQ(errorOf([&] { ini.Get<bool>("S", "i" + std::to_string(i)); }), invalid[i].second);
    }
}

TEST_F(IniReaderTest, FloatLookupTakesTheLeadingNumber) {
    // Only the leading number is read: "12.5abc" gives 12.5; 1e40 does not fit in a float and
    // fails like text does.
    const inih::INIReader ini = read("[S]\na=12.5abc\nb=-25\nc=1e3\nd=0.5\nx=abc\ny=\nz=1e40\n");
    EXPECT_EQ(ini.Get<float>("S", "a"), 12.5f);
    EXPECT_EQ(ini.Get<float>("S", "b"), -25.0f);
    EXPECT_EQ(ini.Get<float>("S", "c"), 1000.0f);
    EXPECT_EQ(ini.Get<float>("S", "d"), 0.5f);
    EXPECT_EQ(errorOf([&] { ini.Get<float>("S", "x"); }), "cannot parse value 'abc' to type<T>.");
    EXPECT_EQ(errorOf([&] { ini.Get<float>("S", "y"); }), "cannot parse value '' to type<T>.");
    EXPECT_EQ(errorOf([&] { ini.Get<float>("S", "z"); }), "cannot parse value '1e40' to type<T>.");
}

TEST_F(IniReaderTest, LookupsReportMissingSectionAndKey) {
    // The value is trimmed and its inline comment dropped, giving "text".
    const inih::INIReader ini = read("[S]\na= text ; note\n");
    EXPECT_EQ(ini.Get<std::string>("S", "a"), "text");
    EXPECT_EQ(errorOf([&] { ini.Get("T"); }), "section 'T' not found.");
    EXPECT_EQ(errorOf([&] { ini.Get<float>("T", "a"); }), "section 'T' not found.");
    // Key lookups are case-sensitive: "A" does not find "a".
    EXPECT_EQ(errorOf([&] { ini.Get<bool>("S", "A"); }), "key 'A' not found in section 'S'.");
    EXPECT_EQ(errorOf([&] { ini.Get<std::string>("S", "b"); }), "key 'b' not found in section 'S'.");
}

TEST(IniReaderInsert, FormatsLikePercentG) {
    // Six significant digits as with %g: 1.2345678 becomes 1.23457 and 1000000 becomes 1e+06,
    // while 123456 still fits in six digits.
    const std::vector<std::pair<float, std::string>> floats = {
        {960.0f, "960"},       {-25.0f, "-25"},         {0.5f, "0.5"},         {0.0f, "0"},
        {0.1f, "0.1"},         {1.2345678f, "1.23457"}, {123456.0f, "123456"}, {-0.000125f, "-0.000125"},
        {1000000.0f, "1e+06"},
    };
    inih::INIReader ini;
    for (std::size_t i = 0; i < floats.size(); ++i)
        ini.InsertEntry<float>("S", std::to_string(i), floats[i].first);
    // Booleans are stored as 1 and 0.
    ini.InsertEntry<bool>("S", "yes", true);
    ini.InsertEntry<bool>("S", "no", false);

    for (std::size_t i = 0; i < floats.size(); ++i) {
        EXPECT_EQ(ini.Get<std::string>("S", std::to_string(i)), floats[i].second);
    }
    EXPECT_EQ(ini.Get<std::string>("S", "yes"), "1");
    EXPECT_EQ(ini.Get<std::string>("S", "no"), "0");
}

TEST_F(IniReaderTest, InsertRefusesAKeyThatHasAValue) {
    inih::INIReader ini = read("[S]\nempty=\nfull=7\n");
    // A key with an empty value may be filled once; after that it counts as having a value.
    ini.InsertEntry<float>("S", "empty", 2.0f);
    EXPECT_EQ(ini.Get<std::string>("S", "empty"), "2");
    EXPECT_EQ(errorOf([&] { ini.InsertEntry<bool>("S", "full", true); }),
              "duplicate key 'full' in section 'S'.");
    EXPECT_EQ(errorOf([&] { ini.InsertEntry<float>("S", "empty", 3.0f); }),
              "duplicate key 'empty' in section 'S'.");
    // The refused inserts changed nothing.
    EXPECT_EQ(dump(ini), "[S] empty=<2>\n[S] full=<7>\n");
}

TEST_F(IniReaderTest, WriterSortsSectionsAndKeysByteWise) {
    inih::INIReader ini;
    ini.InsertEntry<bool>("b", "k", true);
    ini.InsertEntry<bool>("S", "b", true);
    ini.InsertEntry<float>("S", "a", 0.5f);
    ini.InsertEntry<bool>("B", "k", false);

    std::ostringstream stream;
    ini.Write(stream);
    // Byte-wise order puts uppercase names before lowercase ones, so "B" and "S" come before "b";
    // a stream gets plain line feeds.
    EXPECT_EQ(stream.str(), "[B]\nk=0\n[S]\na=0.5\nb=1\n[b]\nk=1\n");

    const std::string path = dir.file("out.ini");
    ini.SaveToFile(path);
    const std::string eol = kEol;
    // A file gets kEol after every line instead.
    EXPECT_EQ(readBytes(path), "[B]" + eol + "k=0" + eol + "[S]" + eol + "a=0.5" + eol + "b=1" + eol + "[b]" +
                                   eol + "k=1" + eol);
}

TEST_F(IniReaderTest, WriterReportsAnUnopenableFile) {
    // An empty name gives the folder's own path, which cannot be opened as a file.
    const std::string path = dir.file("");  // the folder itself
    EXPECT_EQ(errorOf([&] { inih::INIReader().SaveToFile(path); }), "cannot open output file: " + path);
}

}  // namespace
