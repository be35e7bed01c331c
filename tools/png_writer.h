#pragma once
// Writes 8-bit RGB images as PNG files. Rows are stored unfiltered and
// compressed with fixed-Huffman deflate, coding runs of pixels that repeat the
// pixel to their left as copies: the large flat areas of a rendered frame
// become small without a compression library.

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3, rows top to bottom
};

bool writePng(const std::string& path, const RgbImage& image);

// The PNG file's bytes, for writePng and for checking the encoder.
std::vector<std::uint8_t> encodePng(const RgbImage& image);
