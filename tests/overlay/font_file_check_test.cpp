// The font file check on DejaVu Sans as shipped and on copies of it cut short
// or damaged in one field each: the intact font passes, every damaged copy is
// refused with a reason that names what is wrong. DejaVu Sans is read from the
// system's font folder (drive Z: under Wine); without it the tests skip.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "overlay/font_file_check.h"

namespace {

#ifdef _WIN32
constexpr const char* kDejaVuSans = "Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#else
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
#endif

// Gives nullopt only when the file cannot be opened; an empty file gives an empty string.
std::optional<std::string> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A font file to damage: big-endian fields, tables found through the directory.
struct FontBytes {
    std::string bytes;

    // Reads a big-endian 16-bit field; e.g. bytes 0x01 0x02 give 0x0102.
    std::uint32_t u16(std::size_t at) const {
        return std::uint32_t(std::uint8_t(bytes[at])) << 8 | std::uint8_t(bytes[at + 1]);
    }
    std::uint32_t u32(std::size_t at) const { return u16(at) << 16 | u16(at + 2); }
    // Stores the low 16 bits of value big-endian; the char casts drop anything higher.
    void set16(std::size_t at, std::uint32_t value) {
        bytes[at] = char(value >> 8);
        bytes[at + 1] = char(value);
    }
    void set32(std::size_t at, std::uint32_t value) {
        set16(at, value >> 16);
        set16(at + 2, value & 0xFFFF);
    }
    // The directory record of a table (font at the start of the file).
    std::size_t record(const char* tag) const {
        // The table count sits at byte 4 of the font header, and the 16-byte directory records
        // start at byte 12; a tag matches on its 4 bytes.
        for (std::size_t i = 0; i < u16(4); ++i)
            if (bytes.compare(12 + 16 * i, 4, tag) == 0) return 12 + 16 * i;
        // After the failure, 0 is returned, so callers go on reading the header as if it were the
        // record.
        ADD_FAILURE() << "no table " << tag;
        return 0;
    }
    // A directory record holds the table's offset at byte 8 and its length at byte 12.
    std::size_t table(const char* tag) const { return u32(record(tag) + 8); }
    // The glyph count is the 16-bit field at byte 4 of maxp.
    std::size_t glyphCount() const { return u16(table("maxp") + 4); }
    // Where glyph `index` starts, and its byte length.
    std::pair<std::size_t, std::size_t> glyph(std::size_t index) const {
        // Byte 50 of head picks the index form: 1 means 32-bit byte offsets, any other value
        // 16-bit entries that hold half the offset, hence the doubling.
        const bool longLoca = u16(table("head") + 50) == 1;
        auto at = [&](std::size_t i) {
            return longLoca ? u32(table("loca") + 4 * i) : 2 * u16(table("loca") + 2 * i);
        };
        // Entry index + 1 ends glyph index; e.g. long entries 100 and 140 give a 40-byte glyph at
        // the glyf table's start + 100.
        return {table("glyf") + at(index), at(index + 1) - at(index)};
    }
    // The first glyph whose contour count matches.
    std::size_t findGlyph(const std::function<bool(int)>& contours) const {
        for (std::size_t i = 0; i < glyphCount(); ++i) {
            const auto [at, size] = glyph(i);
            // Glyphs under 10 bytes cannot hold the contour count and box, so they are skipped;
            // the count is read signed, negative for composites.
            if (size >= 10 && contours(std::int16_t(u16(at)))) return i;
        }
        ADD_FAILURE() << "no such glyph";
        return 0;
    }
    // The character map record of a platform and encoding.
    std::size_t cmapRecord(std::uint32_t platform, std::uint32_t encoding) const {
        // After the 4-byte cmap header come 8-byte records: platform, encoding, then a 32-bit
        // subtable offset counted from the cmap start.
        const std::size_t cmap = table("cmap");
        for (std::size_t i = 0; i < u16(cmap + 2); ++i) {
            const std::size_t at = cmap + 4 + 8 * i;
            if (u16(at) == platform && u16(at + 2) == encoding) return at;
        }
        ADD_FAILURE() << "no character map " << platform << "," << encoding;
        return 0;
    }
};

class FontFileCheck : public testing::Test {
protected:
    void SetUp() override {
        std::optional<std::string> bytes = readFile(kDejaVuSans);
        // GTEST_SKIP in SetUp keeps the test body from running, so no test sees an empty font.
        if (!bytes) GTEST_SKIP() << kDejaVuSans << " is not installed";
        font.bytes = std::move(*bytes);
    }
    FontBytes font;
};

// An empty string is the check's answer for a font with no problem.
TEST_F(FontFileCheck, TheIntactFontPasses) { EXPECT_EQ(fontFileProblem(font.bytes), ""); }

TEST_F(FontFileCheck, CutCopiesAreRefused) {
    struct Cut {
        std::size_t size;
        const char* reason;
    };
    // Each cut keeps a prefix of the intact font, from nothing up to all but its last byte.
    const Cut cuts[] = {
        {0, "the file is empty"},
        {11, "the file is too short to be a font"},
        {40, "its table directory is cut short"},
        {1024, "lies outside the file"},
        {64 * 1024, "lies outside the file"},
        {600 * 1024, "lies outside the file"},
        {font.bytes.size() - 1, "lies outside the file"},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.size);
        // The problem is computed a second time only so a failure prints it.
        EXPECT_NE(fontFileProblem(std::string_view(font.bytes).substr(0, cut.size)).find(cut.reason),
                  std::string::npos)
            << fontFileProblem(std::string_view(font.bytes).substr(0, cut.size));
    }
}

TEST_F(FontFileCheck, DamagedFieldsAreRefusedWithTheirReason) {
    struct Damage {
        const char* what;
        std::function<void(FontBytes&)> damage;
        const char* reason;
    };
    // Each case damages one field of a fresh copy and expects its reason as a substring of the
    // check's answer.
    const Damage damages[] = {
        {"not a font", [](FontBytes& f) { f.bytes.replace(0, 4, "GIF8"); },
         "not a TrueType or OpenType font"},
        {"PostScript outlines", [](FontBytes& f) { f.bytes.replace(0, 4, "OTTO"); }, "PostScript outlines"},
        {"table past the end",
         [](FontBytes& f) { f.set32(f.record("name") + 8, std::uint32_t(f.bytes.size())); },
         "its 'name' table lies outside the file"},
        {"table length wraps", [](FontBytes& f) { f.set32(f.record("glyf") + 12, 0xFFFFFFF0u); },
         "its 'glyf' table lies outside the file"},
        {"no glyph table", [](FontBytes& f) { f.bytes.replace(f.record("glyf"), 4, "glyx"); },
         "no 'glyf' table"},
        {"no character map", [](FontBytes& f) { f.bytes.replace(f.record("cmap"), 4, "cmaq"); },
         "no 'cmap' table"},
        {"table at offset 0", [](FontBytes& f) { f.set32(f.record("maxp") + 8, 0); },
         "overlaps the file header"},
        {"short head", [](FontBytes& f) { f.set32(f.record("head") + 12, 50); },
         "its 'head' table is too short"},
        {"more glyphs than the index holds", [](FontBytes& f) { f.set16(f.table("maxp") + 4, 0xFFFF); },
         "cut short"},
        {"fewer glyphs than the map names", [](FontBytes& f) { f.set16(f.table("maxp") + 4, 10); },
         "its character map (format 12) names glyph"},
        {"no horizontal metrics", [](FontBytes& f) { f.set16(f.table("hhea") + 34, 0); },
         "its horizontal metrics are empty"},
        {"metrics cut short", [](FontBytes& f) { f.set32(f.record("hmtx") + 12, 8); },
         "its horizontal metrics are cut short"},
        {"flat line height", [](FontBytes& f) { f.set16(f.table("hhea") + 6, f.u16(f.table("hhea") + 4)); },
         "its ascent is not above its descent"},
        {"unknown index format", [](FontBytes& f) { f.set16(f.table("head") + 50, 2); },
         "glyph index format is unknown"},
        {"index out of order",
         [](FontBytes& f) {
             // DejaVu Sans has a long index: glyph 3's end before its start.
             f.set32(f.table("loca") + 4 * 4, f.u32(f.table("loca") + 4 * 3) - 2);
         },
         "its glyph index is out of order"},
        {"index past the glyph table",
         [](FontBytes& f) { f.set32(f.table("loca") + 4 * f.glyphCount(), 0x7FFFFFF0); },
         "points outside the glyph table"},
        {"contours out of order",
         [](FontBytes& f) {
             // A simple glyph's contour end points start at byte 10, after the count and the box,
             // so at least two contours are needed to set the first end after the second.
             const std::size_t at = f.glyph(f.findGlyph([](int c) { return c >= 2; })).first;
             f.set16(at + 10, f.u16(at + 12) + 1);
         },
         "has its contours out of order"},
        {"outline longer than its glyph",
         [](FontBytes& f) {
             const std::size_t at = f.glyph(f.findGlyph([](int c) { return c > 0; })).first;
             // The last contour end point is at byte 10 + 2 × (contours − 1); e.g. 3 contours put
             // it at byte 14.
             const std::size_t last = at + 10 + 2 * (f.u16(at) - 1);
             f.set16(last, f.u16(last) + 2000);  // many more points than the glyph's bytes hold
         },
         "is cut short"},
        {"glyph box far larger than a line",
         [](FontBytes& f) {
             const std::size_t at = f.glyph(f.findGlyph([](int c) { return c > 0; })).first;
             // xMin at byte 2 becomes −32768 and xMax at byte 6 becomes 32767, a width of 65535
             // font units.
             f.set16(at + 2, 0x8000);
             f.set16(at + 6, 0x7FFF);
         },
         "is far larger than a line"},
        {"composite made of itself",
         [](FontBytes& f) {
             const std::size_t index = f.findGlyph([](int c) { return c < 0; });
             // Byte 12 of a composite glyph, after its header and the first component's flags,
             // names that component's glyph; writing the glyph's own index makes it part of
             // itself.
             f.set16(f.glyph(index).first + 12, std::uint32_t(index));
         },
         "is made of itself"},
        {"Unicode map of an unknown format",
         [](FontBytes& f) {
             const std::size_t cmap = f.table("cmap");
             // The subtable's first field is its format; the map found through record (3, 10) gets
             // format 8.
             f.set16(cmap + f.u32(f.cmapRecord(3, 10) + 4), 8);
         },
         "cannot use (format 8)"},
        {"map subtable outside the map", [](FontBytes& f) { f.set32(f.cmapRecord(3, 10) + 4, 0x00FFFFFF); },
         "its character map lies outside its table"},
        {"format 4 search fields past the segments",
         [](FontBytes& f) {
             f.set16(f.cmapRecord(3, 10) + 2, 99);  // the reader now takes the format 4 map (3, 1)
             // The subtable offset is at byte 4 of the record, counted from the cmap start.
             const std::size_t map = f.table("cmap") + f.u32(f.cmapRecord(3, 1) + 4);
             f.set16(map + 12, 0xFFFE);  // rangeShift
         },
         "search fields point past its segments"},
        {"format 4 array outside the map",
         [](FontBytes& f) {
             f.set16(f.cmapRecord(3, 10) + 2, 99);
             const std::size_t map = f.table("cmap") + f.u32(f.cmapRecord(3, 1) + 4);
             // The field at byte 6 holds twice the segment count.
             const std::size_t segments = f.u16(map + 6) / 2;
             // After the 14-byte header come the end codes, a 2-byte pad, the start codes and the
             // deltas, so the range offsets start at 16 + 6 × segments; e.g. 10 segments put the
             // first at byte 76.
             f.set16(map + 16 + 6 * segments, 0xFFFE);  // idRangeOffset of the first segment
         },
         "its character map points outside itself"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Each case damages its own copy, so no edit carries over into the next case.
        FontBytes damaged = font;
        d.damage(damaged);
        const std::string problem = fontFileProblem(damaged.bytes);
        EXPECT_NE(problem.find(d.reason), std::string::npos) << problem;
    }
}

// A collection holding the font: its table offsets count from the start of
// the file, which now begins with the collection header.
TEST_F(FontFileCheck, TheFirstFontOfACollectionIsChecked) {
    // A 16-byte collection header comes first: tag, version at byte 4, font count at byte 8, first
    // font's offset at byte 12, which points at the font right after it.
    FontBytes collection{std::string("ttcf") + std::string(12, '\0') + font.bytes};
    collection.set32(4, 0x00010000);
    collection.set32(8, 1);
    collection.set32(12, 16);
    for (std::size_t i = 0; i < font.u16(4); ++i) {
        // Directory record i of the moved font starts at 16 + 12 + 16i; its offset field, 8 bytes
        // in, grows by the 16 header bytes.
        const std::size_t offset = 16 + 12 + 16 * i + 8;
        collection.set32(offset, collection.u32(offset) + 16);
    }
    EXPECT_EQ(fontFileProblem(collection.bytes), "");

    // The same collection with the font's offsets left as they were must be refused.
    FontBytes unshifted{std::string("ttcf") + std::string(12, '\0') + font.bytes};
    unshifted.set32(4, 0x00010000);
    unshifted.set32(8, 1);
    unshifted.set32(12, 16);
    EXPECT_NE(fontFileProblem(unshifted.bytes), "") << "table offsets not counted from the file's start";

    // A first font 4 bytes before the end leaves no room for its header.
    collection.set32(12, std::uint32_t(collection.bytes.size()) - 4);
    EXPECT_EQ(fontFileProblem(collection.bytes), "its first font lies outside the file");
    // With a count of 0 the first font's offset is not what is refused.
    collection.set32(8, 0);
    EXPECT_EQ(fontFileProblem(collection.bytes), "it is a font collection without fonts");
}

}  // namespace
