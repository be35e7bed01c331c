/*
 * Encodes an RgbImage into PNG bytes and writes them to a file. encodePng puts filter byte 0
 * before each row and hands the whole buffer to zlibCompress. It then wraps the result in the
 * signature and the IHDR, IDAT and IEND chunks, and crc32 takes each chunk's CRC over its type and
 * body. zlibCompress emits one fixed-Huffman deflate block through a single BitWriter, which keeps
 * a partly filled last byte between calls; literalOrLength and repeatPreviousPixel write into that
 * same bit stream. The Adler-32 of the uncompressed bytes follows, byte-aligned.
 */
#include "png_writer.h"

#include <array>
#include <cstdio>

namespace {

// Appends bits to a byte vector it does not own; used_ counts the bits already filled in the
// vector's last byte, and 0 means the next bit starts a new byte.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    // Deflate packs values least significant bit first.
    void bits(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            // A fresh byte is pushed as zero, so bits never written stay 0; this also pads the
            // final byte of the deflate stream.
            if (used_ == 0) out_.push_back(0);
            if ((value >> i) & 1u) out_.back() = std::uint8_t(out_.back() | (1u << used_));
            used_ = (used_ + 1) % 8;
        }
    }

    // Huffman codes go most significant bit first.
    void code(std::uint32_t code, int length) {
        std::uint32_t reversed = 0;
        // Reverses the low length bits: code 0b110 of length 3 becomes 0b011, and bits() then
        // emits 1, 1, 0 in that order.
        for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
        bits(reversed, length);
    }

private:
    std::vector<std::uint8_t>& out_;
    int used_ = 0;
};

// The fixed literal/length code of deflate.
void literalOrLength(BitWriter& w, int value) {
    // These are the four ranges of the fixed code: 0..143 as 8 bits from 0x30, 144..255 as 9 bits
    // from 0x190, 256..279 as 7 bits from 0, and 280..287 as 8 bits from 0xC0.
    if (value < 144) return w.code(std::uint32_t(0x30 + value), 8);
    if (value < 256) return w.code(std::uint32_t(0x190 + value - 144), 9);
    if (value < 280) return w.code(std::uint32_t(value - 256), 7);
    w.code(std::uint32_t(0xC0 + value - 280), 8);
}

constexpr std::array<int, 29> kLengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// A copy of the pixel just before: length 3..258 at distance 3.
void repeatPreviousPixel(BitWriter& w, int length) {
    // Length 258 has its own code 285 with no extra bits. Below that, the search picks the largest
    // base not above length among the first 28. For 20 this is base 19 at index 12, so code 269
    // with extra value 1 in 2 bits.
    int index = 28;
    if (length < 258) {
        index = 0;
        while (index + 1 < 28 && kLengthBase[index + 1] <= length) ++index;
    }
    literalOrLength(w, 257 + index);
    w.bits(std::uint32_t(length - kLengthBase[index]), kLengthExtra[index]);
    w.code(2, 5);  // distance code 2: distance 3
}

std::vector<std::uint8_t> zlibCompress(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out{0x78, 0x01};
    BitWriter w(out);
    w.bits(1, 1);  // last block
    w.bits(1, 2);  // fixed Huffman codes
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t run = 0;
        // Each byte is compared with the one three bytes back, one RGB pixel earlier. A copy may
        // overlap itself, so a longer run repeats that pixel over and over, capped at 258, the
        // longest deflate length.
        if (i >= 3) {
            while (run < 258 && i + run < data.size() && data[i + run] == data[i + run - 3]) ++run;
        }
        // Runs of 0 to 2 bytes cannot be copies, since deflate lengths start at 3, so they go out
        // as literals one byte at a time.
        if (run >= 3) {
            repeatPreviousPixel(w, int(run));
            i += run;
        } else {
            literalOrLength(w, data[i]);
            ++i;
        }
    }
    // End-of-block code 256; the byte it ends in is padded with zeros, so the checksum below
    // starts on a byte boundary.
    literalOrLength(w, 256);

    // Adler-32 of the uncompressed bytes, reduced at each step so a and b stay below 65521 + 255
    // and never overflow.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    const std::uint32_t adler = (b << 16) | a;
    // zlib stores the checksum most significant byte first.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(adler >> shift));
    return out;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
    // The table is built once, on the first call. crc is inverted on entry and on exit, so passing
    // a previous result as crc continues that checksum over more bytes.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// Writes length, type, body and CRC. typeAt marks where the type starts, because the CRC covers
// type and body but not the length.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& body) {
    putBigEndian(out, std::uint32_t(body.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putBigEndian(out, crc32(out.data() + typeAt, out.size() - typeAt));
}

}  // namespace

std::vector<std::uint8_t> encodePng(const RgbImage& image) {
    // Assumes pixels holds at least width * height * 3 bytes; each stored row takes stride + 1
    // bytes with its filter byte.
    const std::size_t stride = std::size_t(image.width) * 3;
    std::vector<std::uint8_t> rows;  // each row behind its filter-type byte
    rows.reserve((stride + 1) * std::size_t(image.height));
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.pixels.data() + stride * std::size_t(y);
        rows.push_back(0);  // no filter: plain rows are quick to read back
        rows.insert(rows.end(), row, row + stride);
    }

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian(header, std::uint32_t(image.width));
    putBigEndian(header, std::uint32_t(image.height));
    header.insert(header.end(),
                  {8, 2, 0, 0, 0});  // 8 bits per sample, RGB, deflate, adaptive filters, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibCompress(rows));
    chunk(png, "IEND", {});
    return png;
}

// The image is encoded before the file is opened, so an open failure is found only after the
// encoding work is done.
bool writePng(const std::string& path, const RgbImage& image) {
    const std::vector<std::uint8_t> bytes = encodePng(image);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is evaluated first, so the file is closed even after a short write; the result is
    // false if either the write or the close failed.
    return std::fclose(file) == 0 && written;
}
