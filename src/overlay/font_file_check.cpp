// Checks a font file before Dear ImGui's TrueType reader (stb_truetype) sees
// it. The reader trusts every offset and count in the file, so everything it
// follows is checked here against the data:
//  - the header: a TrueType font (version 0x00010000 or 'true'), or the first
//    font of a TrueType collection ('ttcf');
//  - the table directory and every table it lists;
//  - the tables the reader needs: cmap, head, hhea, hmtx, maxp, loca, glyf;
//  - the character map the reader picks (formats 0, 4, 6, 12, 13) and every
//    glyph index it can yield;
//  - loca against glyf, every glyph's outline or component list, and the
//    nesting of composite glyphs.
// Not supported: PostScript outlines ('OTTO', a 'CFF ' table), which the
// reader follows without any bound. Not checked: tables the reader never
// reads for Dear ImGui (kern, GPOS, SVG), beyond lying inside the file.

#include "overlay/font_file_check.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Generous limits that real fonts stay far below; past them the reader would
// recurse, loop or allocate without useful bound.
constexpr int kMaxComponentDepth = 16;
// Every component reference counts, so a component used twice adds its calls twice.
constexpr std::uint32_t kMaxGlyphCalls = 1u << 16;     // component references of one glyph, expanded
constexpr std::uint32_t kMaxGlyphVertices = 1u << 18;  // outline points of one glyph, expanded
// With a line height of 1000 units, a glyph box may be up to 16000 units wide or tall.
constexpr std::int64_t kMaxGlyphExtentInLines = 16;    // glyph box against the font's line height

// Big-endian readers over the font data; u8 to u32 do no bounds check, so every read must lie in a
// range that has() or an earlier check already covered.
struct Bytes {
    std::string_view data;

    bool has(std::uint64_t offset, std::uint64_t size) const {
        // Written so that offset + size cannot overflow: with 100 bytes, offset 96 and size 8, the
        // test is 8 <= 4, which fails.
        return offset <= data.size() && size <= data.size() - offset;
    }
    std::uint8_t u8(std::uint64_t at) const {
        return static_cast<std::uint8_t>(data[static_cast<std::size_t>(at)]);
    }
    std::uint16_t u16(std::uint64_t at) const { return static_cast<std::uint16_t>(u8(at) << 8 | u8(at + 1)); }
    std::int16_t i16(std::uint64_t at) const { return static_cast<std::int16_t>(u16(at)); }
    std::uint32_t u32(std::uint64_t at) const { return std::uint32_t{u16(at)} << 16 | u16(at + 2); }
};

// Packs four characters with the first in the top byte, the same order in which u32 reads a tag
// from the file.
constexpr std::uint32_t tag(const char (&text)[5]) {
    return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16 |
           std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint32_t(std::uint8_t(text[3]));
}

// Offset and length as the table directory gives them, measured from the start of the file.
struct Table {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// What the later checks need from the font's fixed tables.
struct Font {
    Bytes file;
    Table cmap, head, hhea, hmtx, maxp, loca, glyf;
    std::uint32_t numGlyphs = 0;
    int lineHeight = 0;  // ascent - descent, font units
    bool longLoca = false;
};

// For messages: bytes outside printable ASCII become '?', and trailing spaces are dropped, so a
// tag padded with a space prints without it.
std::string tableName(std::uint32_t value) {
    std::string name = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((value >> shift) & 0xFF);
        name += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    while (name.size() > 1 && name.back() == ' ') name.pop_back();
    return name + "'";
}

// The offset of the font to read: 0, or the first font of a collection.
std::string findFontStart(const Bytes& file, std::uint32_t& fontStart) {
    // The caller has checked 12 bytes, so this read and the collection's version at 4 are in
    // bounds.
    const std::uint32_t version = file.u32(0);
    fontStart = 0;
    if (version == tag("ttcf")) {
        const std::uint32_t ttcVersion = file.u32(4);
        if (ttcVersion != 0x00010000 && ttcVersion != 0x00020000)
            return "it is a font collection of an unknown version";
        if (!file.has(0, 16)) return "its collection header is cut short";
        // The font count is read as signed, so a count with its top bit set counts as no fonts.
        if (static_cast<std::int32_t>(file.u32(8)) < 1) return "it is a font collection without fonts";
        fontStart = file.u32(12);
        // Only the 12-byte offset table is checked here; readDirectory checks the records that
        // follow it.
        if (!file.has(fontStart, 12)) return "its first font lies outside the file";
    }
    const std::uint32_t sfnt = file.u32(fontStart);
    if (sfnt == 0x00010000 || sfnt == tag("true")) return {};
    if (sfnt == tag("OTTO") || sfnt == tag("typ1"))
        return "it has PostScript outlines, which the subtitle font reader does not support";
    return "it is not a TrueType or OpenType font";
}

// The tables the reader looks up, each the first of its tag in the directory
// as the reader finds it.
std::string readDirectory(Font& font, std::uint32_t fontStart) {
    const Bytes& file = font.file;
    // The table count lies inside the 12 bytes that findFontStart checked.
    const std::uint16_t count = file.u16(fontStart + 4);
    if (count == 0) return "its table directory is empty";
    // Each directory record is 16 bytes: tag, checksum, offset, length.
    if (!file.has(fontStart + 12, std::uint64_t{count} * 16)) return "its table directory is cut short";

    struct Wanted {
        std::uint32_t tag;
        Table* table;
        std::uint32_t minLength;
        bool found = false;
    };
    // Each minimum length covers the fixed fields checkMetrics and checkCharacterMap read: head
    // through offset 50, hhea through 34, maxp through 4, cmap through 2.
    Wanted wanted[] = {{tag("cmap"), &font.cmap, 4},  {tag("head"), &font.head, 54},
                       {tag("hhea"), &font.hhea, 36}, {tag("hmtx"), &font.hmtx, 0},
                       {tag("maxp"), &font.maxp, 6},  {tag("loca"), &font.loca, 0},
                       {tag("glyf"), &font.glyf, 0}};
    bool hasCff = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t record = fontStart + 12 + std::uint64_t{i} * 16;
        const std::uint32_t name = file.u32(record);
        const Table table{file.u32(record + 8), file.u32(record + 12)};
        // Every listed table must lie inside the file, not only the wanted ones.
        if (!file.has(table.offset, table.length))
            return "its " + tableName(name) + " table lies outside the file";
        if (name == tag("CFF ") || name == tag("CFF2")) hasCff = true;
        for (Wanted& w : wanted) {
            // A later record with a tag already found is ignored, so of two cmap records only the
            // first is used.
            if (w.found || w.tag != name) continue;
            w.found = true;
            // The reader takes an offset of 0 for a missing table.
            if (table.offset == 0) return "its " + tableName(name) + " table overlaps the file header";
            if (table.length < w.minLength) return "its " + tableName(name) + " table is too short";
            *w.table = table;
        }
    }
    // Only the first missing table, in the order of the list, is reported; a font with CFF data
    // and no glyf is reported as PostScript.
    for (const Wanted& w : wanted) {
        if (w.found) continue;
        if (w.tag == tag("glyf") && hasCff)
            return "it has PostScript outlines, which the subtitle font reader does not support";
        return "it has no " + tableName(w.tag) + " table";
    }
    return {};
}

std::string checkMetrics(Font& font) {
    const Bytes& file = font.file;
    const std::uint16_t unitsPerEm = file.u16(font.head.offset + 18);
    if (unitsPerEm < 16 || unitsPerEm > 16384) return "its units per em are out of range";
    const std::uint16_t locaFormat = file.u16(font.head.offset + 50);
    if (locaFormat > 1) return "its glyph index format is unknown";
    font.longLoca = locaFormat == 1;

    // Descent is normally negative, so an ascent of 800 and a descent of -200 give a line height
    // of 1000.
    font.lineHeight = file.i16(font.hhea.offset + 4) - file.i16(font.hhea.offset + 6);
    if (font.lineHeight <= 0) return "its ascent is not above its descent";

    font.numGlyphs = file.u16(font.maxp.offset + 4);
    if (font.numGlyphs == 0) return "it has no glyphs";

    const std::uint32_t longMetrics = file.u16(font.hhea.offset + 34);
    if (longMetrics == 0) return "its horizontal metrics are empty";
    // Long metrics take 4 bytes each and the remaining glyphs 2 bytes each: 100 glyphs with 10
    // long metrics need 40 + 180 = 220 bytes. When long metrics outnumber glyphs, the second term
    // is clamped to 0.
    const std::uint64_t metricsSize =
        std::uint64_t{longMetrics} * 4 +
        2 * std::uint64_t(std::max<std::int64_t>(0, std::int64_t{font.numGlyphs} - longMetrics));
    if (font.hmtx.length < metricsSize) return "its horizontal metrics are cut short";

    // loca has one entry more than there are glyphs: 100 glyphs in the short format need 202
    // bytes.
    const std::uint64_t locaSize = (std::uint64_t{font.numGlyphs} + 1) * (font.longLoca ? 4 : 2);
    if (font.loca.length < locaSize) return "its glyph index is cut short";
    return {};
}

// Like every check here, returns an empty string when there is no problem and a message otherwise.
std::string checkGlyphIndex(const Font& font, std::uint32_t glyph, const char* where) {
    if (glyph < font.numGlyphs) return {};
    return std::string("its character map (") + where + ") names glyph " + std::to_string(glyph) + " of " +
           std::to_string(font.numGlyphs);
}

std::string checkFormat4(const Font& font, std::uint64_t at, std::uint64_t end) {
    const Bytes& file = font.file;
    // The 14 bytes run from the format through the rangeShift field at 12.
    if (at + 14 > end) return "its character map is cut short";
    const std::uint32_t segments = file.u16(at + 6) >> 1;
    if (segments == 0) return "its character map has no segments";
    // 14 header bytes, then the end codes, a 2-byte pad, the start codes, the deltas and the range
    // offsets, each 2 bytes per segment: 16 + 8 per segment.
    if (at + 16 + std::uint64_t{segments} * 8 > end) return "its character map is cut short";

    // The reader's binary search steps by the header's own fields; every item
    // it can reach must be a segment.
    std::uint32_t searchRange = file.u16(at + 8) >> 1;
    std::uint32_t entrySelector = file.u16(at + 10);
    std::uint64_t reach = file.u16(at + 12) >> 1;
    // Trace with 8 segments: searchRange 16 halves to 8, entrySelector is 3 and rangeShift 0, so
    // reach is 4 + 2 + 1 = 7, below 8, which passes.
    for (; entrySelector > 0 && searchRange > 0; --entrySelector) reach += (searchRange >>= 1);
    if (reach >= segments) return "its character map search fields point past its segments";

    const std::uint64_t ends = at + 14, starts = at + 16 + 2 * std::uint64_t{segments};
    const std::uint64_t deltas = starts + 2 * std::uint64_t{segments},
                        ranges = deltas + 2 * std::uint64_t{segments};
    std::int64_t previousEnd = -1;
    for (std::uint32_t i = 0; i < segments; ++i) {
        const std::uint32_t first = file.u16(starts + 2 * i), last = file.u16(ends + 2 * i);
        // Segments must ascend strictly, each starting after the previous one ends.
        if (first > last || std::int64_t{first} <= previousEnd)
            return "its character map segments are out of order";
        previousEnd = last;
        const std::uint32_t rangeOffset = file.u16(ranges + 2 * i);
        if (rangeOffset == 0) {
            // The run's glyphs are consecutive from low, so checking the highest suffices. The sum
            // is not masked, so a run that would wrap past 0xFFFF is always rejected: codes 0x41
            // to 0x5A with delta 0xFFE0 give low 0x21 and highest 0x3A.
            const std::uint32_t low = (first + file.u16(deltas + 2 * i)) & 0xFFFF;
            if (std::string problem = checkGlyphIndex(font, low + (last - first), "format 4");
                !problem.empty())
                return problem;
            continue;
        }
        // The range offset counts from the range-offset word itself, and the array holds one glyph
        // index per code of the segment.
        const std::uint64_t array = ranges + 2 * i + rangeOffset;
        if (array + 2 * (std::uint64_t{last - first} + 1) > end)
            return "its character map points outside itself";
        for (std::uint32_t c = 0; c <= last - first; ++c)
            if (std::string problem = checkGlyphIndex(font, file.u16(array + 2 * c), "format 4");
                !problem.empty())
                return problem;
    }
    return {};
}

// The character map the reader uses: the last Unicode one in the list.
std::string checkCharacterMap(const Font& font) {
    const Bytes& file = font.file;
    // Offsets are summed in 64 bits, so the table's end cannot wrap.
    const std::uint64_t cmap = font.cmap.offset, end = cmap + font.cmap.length;
    const std::uint16_t count = file.u16(cmap + 2);
    if (cmap + 4 + std::uint64_t{count} * 8 > end) return "its character map list is cut short";
    std::optional<std::uint64_t> chosen;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t record = cmap + 4 + std::uint64_t{i} * 8;
        const std::uint16_t platform = file.u16(record), encoding = file.u16(record + 2);
        // Later matches overwrite earlier ones, so the last Unicode entry wins: platform 0 with
        // any encoding, or platform 3 with encoding 1 or 10.
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10)))
            chosen = (cmap + file.u32(record + 4)) & 0xFFFFFFFFu;  // the reader's 32-bit sum
    }
    if (!chosen) return "it has no Unicode character map";
    const std::uint64_t at = *chosen;
    // An offset that wrapped below the table, or leaves no room for the format and length fields,
    // is rejected.
    if (at < cmap || at + 4 > end) return "its character map lies outside its table";

    const std::uint16_t format = file.u16(at);
    switch (format) {
        case 0: {
            const std::uint32_t length = file.u16(at + 2);
            // The 6-byte header is format, length and language; a length of 6 or less leaves no
            // glyph bytes to check.
            if (length <= 6) return {};
            if (at + length > end) return "its character map is cut short";
            for (std::uint64_t i = at + 6; i < at + length; ++i)
                if (std::string problem = checkGlyphIndex(font, file.u8(i), "format 0"); !problem.empty())
                    return problem;
            return {};
        }
        case 6: {
            // Format 6 holds first code at 6, entry count at 8, and then one glyph index per
            // entry.
            if (at + 10 > end) return "its character map is cut short";
            const std::uint32_t entries = file.u16(at + 8);
            if (at + 10 + 2 * std::uint64_t{entries} > end) return "its character map is cut short";
            for (std::uint32_t i = 0; i < entries; ++i)
                if (std::string problem = checkGlyphIndex(font, file.u16(at + 10 + 2 * i), "format 6");
                    !problem.empty())
                    return problem;
            return {};
        }
        case 4:
            return checkFormat4(font, at, end);
        case 12:
        case 13: {
            // 16 header bytes with the group count at 12, then 12 bytes per group: first code,
            // last code, glyph.
            if (at + 16 > end) return "its character map is cut short";
            const std::uint32_t groups = file.u32(at + 12);
            if (at + 16 + std::uint64_t{groups} * 12 > end) return "its character map is cut short";
            for (std::uint32_t i = 0; i < groups; ++i) {
                const std::uint64_t group = at + 16 + std::uint64_t{i} * 12;
                const std::uint32_t first = file.u32(group), last = file.u32(group + 4),
                                    glyph = file.u32(group + 8);
                if (first > last) return "its character map groups are malformed";
                // In format 12 the glyph rises across the group: glyph 10 for codes 0x20 to 0x7E
                // reaches 10 + 94 = 104. In format 13 every code of the group maps to the same
                // glyph. The sum is taken in 64 bits and clamped only for the message.
                const std::uint64_t highest = format == 12 ? std::uint64_t{glyph} + (last - first) : glyph;
                if (highest >= font.numGlyphs)
                    return checkGlyphIndex(
                        font, static_cast<std::uint32_t>(std::min<std::uint64_t>(highest, 0xFFFFFFFFu)),
                        format == 12 ? "format 12" : "format 13");
            }
            return {};
        }
        default:
            return "its character map is of a kind the subtitle font reader cannot use (format " +
                   std::to_string(format) + ")";
    }
}

// checkGlyphs fills one node per glyph with its own counts and component list; checkComponents
// then folds the components' counts into each node. calls starts at 1 for the glyph itself.
struct GlyphNode {
    std::uint32_t vertices = 0;        // outline points the reader allocates, components expanded
    std::uint32_t calls = 1;           // glyphs the reader visits, components expanded
    int depth = 0;                     // component nesting below this glyph
    std::vector<std::uint16_t> parts;  // component glyphs
    enum class State : std::uint8_t { Unvisited, Visiting, Done } state = State::Unvisited;
};

std::string glyphProblem(std::uint32_t glyph, const char* what) {
    return "its glyph " + std::to_string(glyph) + " " + what;
}

// One simple glyph's outline, read as the reader reads it, inside [at, end).
std::string checkSimpleGlyph(const Bytes& file, std::uint32_t glyph, std::uint64_t at, std::uint64_t end,
                             int contours, GlyphNode& node) {
    // Skips the 10-byte glyph header: the contour count and four box coordinates.
    std::uint64_t pos = at + 10;
    // The end point of each contour, 2 bytes apiece, plus the 2-byte instruction length.
    if (pos + 2 * std::uint64_t(contours) + 2 > end) return glyphProblem(glyph, "is cut short");
    std::int32_t previous = -1, secondLast = -1;
    for (int j = 0; j < contours; ++j) {
        const std::int32_t last = file.u16(pos + 2 * std::uint64_t(j));
        // End points must rise strictly; previous ends as the last end point and secondLast as the
        // one before it.
        if (last <= previous) return glyphProblem(glyph, "has its contours out of order");
        secondLast = previous;
        previous = last;
    }
    // Contours ending at points 3 and 7 make 8 points.
    const std::uint32_t points = std::uint32_t(previous) + 1;
    pos += 2 * std::uint64_t(contours);
    // The instruction bytes are not bounded here; the end checks in the flag loop catch an
    // overrun.
    pos += 2 + std::uint64_t{file.u16(pos)};  // instructions

    std::uint64_t coordinateBytes = 0;
    std::uint8_t flags = 0;
    for (std::uint32_t done = 0; done < points;) {
        if (pos >= end) return glyphProblem(glyph, "is cut short");
        flags = file.u8(pos++);
        std::uint32_t run = 1;
        if (flags & 8) {
            if (pos >= end) return glyphProblem(glyph, "is cut short");
            run += file.u8(pos++);
        }
        // Bit 8 repeats a flag for the next count points; the run is clamped so a repeat past the
        // last point does not add coordinates that are never read.
        run = std::min(run, points - done);
        done += run;
        // x takes 1 byte with bit 2, none with bit 16 (same as before), else 2; y likewise with
        // bits 4 and 32. Three points flagged 2 take 3 bytes of x and 6 of y.
        coordinateBytes += run * std::uint64_t((flags & 2) ? 1 : (flags & 16) ? 0 : 2);
        coordinateBytes += run * std::uint64_t((flags & 4) ? 1 : (flags & 32) ? 0 : 2);
    }
    if (pos + coordinateBytes > end) return glyphProblem(glyph, "is cut short");
    // A last contour of one off-curve point makes the reader look one point
    // past the outline.
    if (secondLast == previous - 1 && !(flags & 1))
        return glyphProblem(glyph, "ends in a lone off-curve point");

    // Two extra points per contour: 8 points in 2 contours count as 12.
    node.vertices = points + 2 * std::uint32_t(contours);
    return {};
}

// One composite glyph's component list, read as the reader reads it.
std::string checkCompositeGlyph(const Font& font, std::uint32_t glyph, std::uint64_t at, std::uint64_t end,
                                GlyphNode& node) {
    const Bytes& file = font.file;
    std::uint64_t pos = at + 10;
    for (bool more = true; more;) {
        if (pos + 4 > end) return glyphProblem(glyph, "is cut short");
        const std::uint16_t flags = file.u16(pos);
        const std::uint16_t part = file.u16(pos + 2);
        pos += 4;
        // Arguments are skipped only with bit 2 set: 4 bytes with bit 1, else 2.
        if (flags & 2) pos += (flags & 1) ? 4 : 2;
        // A scale takes one 2-byte value with bit 8, two with bit 64, four with bit 128.
        if (flags & (1 << 3))
            pos += 2;
        else if (flags & (1 << 6))
            pos += 4;
        else if (flags & (1 << 7))
            pos += 8;
        // Each component advances at least 4 bytes and must end inside the glyph, so the loop
        // ends.
        if (pos > end) return glyphProblem(glyph, "is cut short");
        // The reader draws nothing for a component beyond the glyph count.
        if (part < font.numGlyphs) node.parts.push_back(part);
        // Bit 32 marks that another component follows.
        more = flags & (1 << 5);
    }
    return {};
}

std::string checkGlyphs(const Font& font, std::vector<GlyphNode>& nodes) {
    const Bytes& file = font.file;
    const std::uint64_t loca = font.loca.offset, glyf = font.glyf.offset;
    // The short format stores half the byte offset: an entry of 0x0100 means byte 512 of glyf.
    auto location = [&](std::uint32_t i) -> std::uint64_t {
        return font.longLoca ? file.u32(loca + 4 * std::uint64_t{i})
                             : 2 * std::uint64_t{file.u16(loca + 2 * std::uint64_t{i})};
    };
    nodes.assign(font.numGlyphs, {});
    std::uint64_t start = location(0);
    for (std::uint32_t glyph = 0; glyph < font.numGlyphs; ++glyph) {
        const std::uint64_t next = location(glyph + 1);
        // Offsets must not fall; equal neighbours give an empty glyph, which reads nothing and
        // keeps zero counts.
        if (next < start) return "its glyph index is out of order";
        if (next > font.glyf.length) return "its glyph index points outside the glyph table";
        if (next > start) {
            const std::uint64_t at = glyf + start, end = glyf + next;
            // Every glyph with data must hold at least its 10-byte header.
            if (next - start < 10) return glyphProblem(glyph, "is cut short");
            const int contours = file.i16(at);
            // The box is xMin, yMin, xMax, yMax at offsets 2 to 8.
            const std::int64_t width = std::int64_t{file.i16(at + 6)} - file.i16(at + 2);
            const std::int64_t height = std::int64_t{file.i16(at + 8)} - file.i16(at + 4);
            if (width < 0 || height < 0) return glyphProblem(glyph, "has a reversed box");
            const std::int64_t limit = kMaxGlyphExtentInLines * font.lineHeight;
            if (width > limit || height > limit) return glyphProblem(glyph, "is far larger than a line");
            std::string problem;
            // A glyph with zero contours has only its header, and no outline is read.
            if (contours > 0)
                problem = checkSimpleGlyph(file, glyph, at, end, contours, nodes[glyph]);
            else if (contours < 0)
                problem = checkCompositeGlyph(font, glyph, at, end, nodes[glyph]);
            if (!problem.empty()) return problem;
        }
        start = next;
    }
    return {};
}

// Composite glyphs drawn through their components: no cycle, bounded depth
// and bounded size once expanded.
std::string checkComponents(std::vector<GlyphNode>& nodes) {
    using State = GlyphNode::State;
    // An iterative depth-first walk, so nesting costs no recursion. Glyphs on the stack are
    // Visiting, so meeting one again is a cycle, while Done glyphs already hold their expanded
    // counts and are reused without another walk.
    struct Frame {
        std::uint32_t glyph;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    for (std::uint32_t root = 0; root < nodes.size(); ++root) {
        if (nodes[root].state != State::Unvisited) continue;
        stack.push_back({root});
        nodes[root].state = State::Visiting;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            GlyphNode& node = nodes[frame.glyph];
            if (frame.next < node.parts.size()) {
                const std::uint16_t part = node.parts[frame.next++];
                if (nodes[part].state == State::Visiting) return glyphProblem(part, "is made of itself");
                if (nodes[part].state == State::Unvisited) {
                    // Descent stops once more than kMaxComponentDepth glyphs are on the stack, and
                    // the root glyph is reported.
                    if (stack.size() > kMaxComponentDepth)
                        return glyphProblem(root, "nests components too deeply");
                    nodes[part].state = State::Visiting;
                    stack.push_back({part});
                }
                continue;
            }
            // All components are Done here. Sums saturate one past each limit, so they cannot
            // overflow and still fail the test below: a glyph that uses a 100-point component
            // twice reaches 200.
            for (const std::uint16_t part : node.parts) {
                const GlyphNode& child = nodes[part];
                node.vertices = std::min(node.vertices + child.vertices, kMaxGlyphVertices + 1);
                node.calls = std::min(node.calls + child.calls, kMaxGlyphCalls + 1);
                node.depth = std::max(node.depth, child.depth + 1);
            }
            if (node.depth > kMaxComponentDepth)
                return glyphProblem(frame.glyph, "nests components too deeply");
            if (node.vertices > kMaxGlyphVertices || node.calls > kMaxGlyphCalls)
                return glyphProblem(frame.glyph, "expands to too many points");
            node.state = State::Done;
            stack.pop_back();
        }
    }
    return {};
}

}  // namespace

// Returns an empty string for a usable font, else the first problem found. The order matters: each
// step relies on bounds or values set by the ones before it, such as the table lengths, the glyph
// count, the loca format and the line height.
std::string fontFileProblem(std::string_view bytes) {
    if (bytes.empty()) return "the file is empty";
    Font font;
    font.file.data = bytes;
    // Twelve bytes cover the font's version and table count, and a collection's tag, version and
    // font count.
    if (!font.file.has(0, 12)) return "the file is too short to be a font";

    std::uint32_t fontStart = 0;
    if (std::string problem = findFontStart(font.file, fontStart); !problem.empty()) return problem;
    if (std::string problem = readDirectory(font, fontStart); !problem.empty()) return problem;
    if (std::string problem = checkMetrics(font); !problem.empty()) return problem;
    if (std::string problem = checkCharacterMap(font); !problem.empty()) return problem;
    std::vector<GlyphNode> nodes;
    if (std::string problem = checkGlyphs(font, nodes); !problem.empty()) return problem;
    return checkComponents(nodes);
}
