#pragma once
// Reads a PNG (a game screenshot to draw subtitles over) into 8-bit RGB, and
// scales an image to a display's size.

#include <string>
#include <string_view>

#include "png_writer.h"

// False with the reason when `bytes` are not a PNG image that can be read.
bool decodePng(std::string_view bytes, RgbImage& image, std::string& problem);

// `image` resampled bilinearly to `width` x `height`.
RgbImage scaledImage(const RgbImage& image, int width, int height);
